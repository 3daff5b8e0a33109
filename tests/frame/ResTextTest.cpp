// Loading strings of any length: the loader grows its buffer by 256 while a string may have
// been cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/ResText.h"

namespace {

// Behaves as LoadStringA: copies what fits with a NUL and returns the count copied.
struct FakeTable {
    // The loader is handed over as a bare function pointer with no context argument, so the
    // strings and the recorded sizes have to be static. They persist between tests, and each test
    // sets what it relies on.
    static inline std::map<UINT, std::string> strings;
    static inline std::vector<int> sizes;

    static int WINAPI Load(HINSTANCE, UINT id, LPSTR buffer, int size) {
        sizes.push_back(size);
        const auto found = strings.find(id);
        const std::string text = found == strings.end() ? "" : found->second;
        // One byte is held back for the NUL, so a buffer of 256 takes at most 255 characters.
        const int copied = std::min(static_cast<int>(text.size()), size - 1);
        std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
        buffer[copied] = '\0';
        return copied;
    }
};

// The sizes are the buffer sizes the loader is expected to ask for, in order.
struct LengthCase {
    std::size_t length;
    std::vector<int> sizes;
};

class ResTextLength : public testing::TestWithParam<LengthCase> {};

// A count of size - 1 can mean an exact fit or a cut string, so the loader has to try again with a
// larger buffer; a smaller count ends the loading.
TEST_P(ResTextLength, GrowsWhileTheBufferIsFull) {
    const std::string text(GetParam().length, 'x');
    FakeTable::strings = {{7, text}};
    FakeTable::sizes.clear();
    ResText loaded(nullptr, &FakeTable::Load);
    EXPECT_EQ(loaded.Load(7).Text(), text);
    EXPECT_EQ(FakeTable::sizes, GetParam().sizes);
}

// The lengths sit around the limits: 254 is below 255 and needs one call, 255 fills the first
// buffer and needs a second, and 511 fills both 256 and 512 and settles at 768.
INSTANTIATE_TEST_SUITE_P(Lengths, ResTextLength,
                         testing::Values(LengthCase{0, {256}}, LengthCase{254, {256}}, LengthCase{255, {256, 512}},
                                         LengthCase{300, {256, 512}}, LengthCase{511, {256, 512, 768}}),
                         [](const testing::TestParamInfo<LengthCase>& info) {
                             return "Length" + std::to_string(info.param.length);
                         });

// The missing id comes after two successful loads, so an empty text proves that the earlier one
// was cleared.
TEST(ResText, EachLoadReplacesTheTextAndAMissingIdEmptiesIt) {
    FakeTable::strings = {{1, "first"}, {2, "second"}};
    ResText loaded(nullptr, &FakeTable::Load);
    EXPECT_EQ(loaded.Load(1).Text(), "first");
    EXPECT_EQ(loaded.Load(2).Text(), "second");
    EXPECT_EQ(loaded.Load(99).Text(), "");
}

}  // namespace
