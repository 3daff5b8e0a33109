// A decode's output room backed ahead of its writing, on a thread of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/LimitedSink.h"
#include "engine/RoomAhead.h"

namespace pgpsdk::engine {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The output is what was written, byte for byte, in small writes as the library makes them:
// within its room, and when a write grows the room (which moves it) part way.
TEST(RoomAhead, TheOutputIsWhatWasWrittenAlsoWhenItsRoomGrows) {
    std::vector<std::uint8_t> piece(32 * 1024 + 3);
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>(i * 7);
    for (const std::size_t total : {72 * kMiB, 88 * kMiB}) {
        SCOPED_TRACE(total);
        SecureBytes output;
        output.reserve(80 * kMiB);
        RoomAhead ahead(output);
        LimitedSink sink{&output, std::numeric_limits<std::size_t>::max()};
        sink.ahead = &ahead;
        while (sink.written + piece.size() <= total) {
            ASSERT_EQ(sink.take(piece.data(), piece.size()), LimitedSink::Write::Taken);
        }
        ahead.stop();
        ASSERT_EQ(output.size(), sink.written);
        bool same = true;
        for (std::size_t at = 0; at < output.size(); ++at) same = same && output.data()[at] == piece[at % piece.size()];
        EXPECT_TRUE(same);
    }
}

}  // namespace
}  // namespace pgpsdk::engine
