// Room backed ahead of writing.
#include "PrefaultedRoom.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "PageAdvice.h"

namespace b2host {

namespace {

// Below this a second thread saves less than a millisecond.
constexpr std::size_t kLargeRoom = std::size_t{8} << 20;

}  // namespace

void PrefaultedRoom::faultIn(std::string& text, std::size_t size) {
    size = std::min(size, text.capacity());
    if (size < kLargeRoom) return;
    char* const room = text.data();
    char* const half = room + size / 2;
    std::thread second;
    try {
        second = std::thread(PageAdvice::Back, half, room + size);
    } catch (const std::system_error&) {
        // No thread to spare: one does all of it.
        PageAdvice::Back(half, room + size);
    }
    PageAdvice::Back(room, half);
    if (second.joinable()) second.join();
}

}  // namespace b2host
