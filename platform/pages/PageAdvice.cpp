// Advice on the pages of large buffers.
#include "PageAdvice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Beyond this much room, huge pages cost more than they save in a process that has just started:
// so many of them are seldom at hand already backed, and each is then found and backed afresh as
// it is first touched, slower per byte than the faults of small pages (a 128 MiB mail's jobs took
// 12 to 15 % longer in huge pages, and varied more). Below it they are found at once.
constexpr std::size_t kMaxHugeRoom = std::size_t{128} << 20;

// The advice for the whole pages of page bytes inside [begin, end), if there are any.
void adviseWholePages(const void* begin, const void* end, std::uintptr_t page, int advice) noexcept {
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}

}  // namespace

void PageAdvice::HugePages(void* room, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
    if (size < 2 * kHugePage || size > kMaxHugeRoom) return;
    adviseWholePages(room, static_cast<char*>(room) + size, kHugePage, MADV_HUGEPAGE);
#else
    (void)room;
    (void)size;
#endif
}

void PageAdvice::Back(const void* begin, const void* end) noexcept {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    adviseWholePages(begin, end, page, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)end;
#endif
}
