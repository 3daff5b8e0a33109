// The lines a LineReader delivers for every kind of line break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/LineReader.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (LineReader current(text), end; current != end; ++current) lines.push_back(*current);
    return lines;
}

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, AreThePiecesBetweenBreaks) {
    EXPECT_EQ(linesOf(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, Lines,
    ::testing::Values(LinesCase{"Empty", "", {}},
                      LinesCase{"OnlyCrLf", "\r\n", {""}},
                      LinesCase{"NoBreak", "abc", {"abc"}},
                      LinesCase{"HeaderBlankBody", "H: v\r\n\r\nbody\r\n", {"H: v", "", "body", ""}},
                      LinesCase{"NoFinalBreak", "a\r\nb", {"a", "b"}},
                      LinesCase{"LoneCr", "a\rb\r", {"a", "b", ""}},
                      LinesCase{"LoneLf", "a\nb\n", {"a", "b", ""}},
                      LinesCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      LinesCase{"CrCrLfIsTwoBreaks", "a\r\r\nb", {"a", "", "b"}},
                      LinesCase{"LeadingBreakDropped", "\r\nfirst\r\n", {"first", ""}},
                      LinesCase{"OnlyTheFirstLeadingBreakDropped", "\n\nx", {"", "x"}},
                      LinesCase{"TwoBreaks", "\r\n\r\n", {"", ""}},
                      LinesCase{"NulInsideALine", std::string("a\0b\r\n", 5), {std::string("a\0b", 3), ""}}),
    [](const auto& info) { return info.param.name; });

TEST(LineReader, EmptyTextEqualsTheEndReaderAtOnce) {
    EXPECT_EQ(LineReader(""), LineReader());
}

TEST(LineReader, FinalEmptyLineIsDeliveredBeforeTheEnd) {
    LineReader current("a\r\n");
    const LineReader end;
    ++current;
    ASSERT_NE(current, end);
    EXPECT_EQ(*current, "");
    ++current;
    EXPECT_EQ(current, end);
    ++current;
    EXPECT_EQ(current, end);
}

TEST(LineReader, LineLongerThanItsRoomIsWhole) {
    const std::string longLine(200000, 'x');
    EXPECT_EQ(linesOf(longLine + "\r\nshort"), (std::vector<std::string>{longLine, "short"}));
}

}  // namespace
