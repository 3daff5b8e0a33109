// Room for large texts, in huge pages where the system gives them.
#include "mail/TextRoom.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Beyond this much room, huge pages cost more than they save in a process that has just started:
// so many of them are seldom at hand already backed, and each is then found and backed afresh as
// it is first touched, slower per byte than the faults of small pages (a 128 MiB mail's jobs took
// 12 to 15 % longer in huge pages, and varied more). Below it they are found at once.
constexpr std::size_t kMaxHugeRoom = std::size_t{128} << 20;

}  // namespace

void ReserveText(std::string& text, std::size_t size) {
    text.reserve(size);
#ifdef MADV_HUGEPAGE
    if (size < 2 * kHugePage || size > kMaxHugeRoom) return;
    // Only the whole huge pages inside the room: the advice must not reach memory around it.
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    // Only advice: where it is not taken, the room is there all the same.
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}
