// Room backed ahead of writing.
#include "PrefaultedRoom.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>

namespace b2host {

namespace {

// Below this a second thread saves less than a millisecond.
constexpr std::size_t kLargeRoom = std::size_t{8} << 20;

// Backs the whole pages of the range as a write would, without writing: what they hold stays.
// Only advice: where the system does not take it, the writing backs the pages as before.
void populate(char* begin, char* end) noexcept {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)end;
#endif
}

}  // namespace

void PrefaultedRoom::faultIn(std::string& text, std::size_t size) {
    size = std::min(size, text.capacity());
    if (size < kLargeRoom) return;
    char* const room = text.data();
    char* const half = room + size / 2;
    std::thread second;
    try {
        second = std::thread(populate, half, room + size);
    } catch (const std::system_error&) {
        // No thread to spare: one does all of it.
        populate(half, room + size);
    }
    populate(room, half);
    if (second.joinable()) second.join();
}

}  // namespace b2host
