// Room backed ahead of writing.
#include <gtest/gtest.h>

#include <string>

#include "PrefaultedRoom.h"
#include "mail/TextRoom.h"

namespace b2host {
namespace {

// Backing is no writing: a text already in the room (here a mail's source whose room is to take
// its result) stays as it was and where it was, also when more than the room is asked for, and
// the room then takes a text of its full size in place.
TEST(PrefaultedRoom, LeavesWhatTheRoomHoldsAsItWas) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    std::string text;
    ReserveText(text, 24 * kMiB);
    for (std::size_t i = 0; i < 10 * kMiB; ++i) text.push_back(static_cast<char>('a' + i % 23));
    const std::string before = text;
    const char* room = text.data();
    for (const std::size_t size : {16 * kMiB, text.capacity() + 8 * kMiB}) {
        PrefaultedRoom::faultIn(text, size);
        EXPECT_EQ(text, before);
    }
    text.assign(text.capacity(), 'r');
    EXPECT_EQ(text.data(), room);
    std::string none;
    PrefaultedRoom::faultIn(none, 64 * kMiB);
    EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace b2host
