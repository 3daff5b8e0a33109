// The lines a LineReader delivers for every kind of line break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/LineReader.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    // A reader made without a text serves as the end mark, so the loop runs until the current
    // reader equals it.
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

// CR LF is one break, while any other CR or LF is a break by itself. One break at the very start
// is dropped, and a text that ends in a break delivers a last empty line: "\r\n" loses its leading
// break and gives one empty line, "\r\n\r\n" gives two. The lengths passed with the NUL text are
// needed because a plain literal would end at the NUL.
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
    // The empty line after the final break is a position of its own, so a loop that stopped at the
    // last break would miss it.
    ASSERT_NE(current, end);
    EXPECT_EQ(*current, "");
    ++current;
    EXPECT_EQ(current, end);
    // Stepping on from the end is allowed and stays there.
    ++current;
    EXPECT_EQ(current, end);
}

TEST(LineReader, LineLongerThanItsRoomIsWhole) {
    const std::string longLine(200000, 'x');
    EXPECT_EQ(linesOf(longLine + "\r\nshort"), (std::vector<std::string>{longLine, "short"}));
}

struct SkipCase {
    const char* name;
    std::string text;
    bool onlyCrLf;
};

class SkipToDashes : public ::testing::TestWithParam<SkipCase> {};

// Skipping lands where stepping line by line to the first line that begins with "--" lands, with
// the same line, and tells whether a lone CR or LF was passed on the way.
TEST_P(SkipToDashes, LandsWhereSteppingLands) {
    const SkipCase& c = GetParam();
    const LineReader end;
    // Plain stepping is the measure here: it finds the line without the block reading that the
    // skip uses.
    LineReader stepped(c.text);
    while (stepped != end && !stepped->starts_with("--")) ++stepped;
    LineReader skipped(c.text);
    // The result speaks of the breaks passed, not of whether such a line was found: "abc" has none
    // and still gives true.
    EXPECT_EQ(skipped.SkipToLineStartingWith("--"), c.onlyCrLf);
    EXPECT_EQ(skipped, stepped);
    // This is also compared when both readers are at the end, where the line is empty.
    EXPECT_EQ(*skipped, *stepped);
    EXPECT_EQ(skipped.Offset(), stepped.Offset());
}

// Texts longer than 64 characters are read in blocks of 64: lines and breaks across them.
std::string padded(std::size_t width, const std::string& tail) {
    return std::string(width, 'x') + tail;
}

// The widths place a break or the dashes at the edge of the first block, characters 0 to 63. After
// 61 x the CR LF takes 61 and 62, so the first dash is the last character of the block and the
// second opens the next one. After 62 x both dashes lie in the next block. After 63 x the CR is
// the last character and its LF the first of the next block, which must still count as one break.
// After 64 x a lone LF opens the second block, and the x before it shows that it is lone.
INSTANTIATE_TEST_SUITE_P(
    Texts, SkipToDashes,
    ::testing::Values(SkipCase{"StaysOnALineThatBegins", "--a\r\nb", true},
                      SkipCase{"PassesOtherLines", "a\r\nb-\r\n- -\r\n--c\r\nd", true},
                      SkipCase{"DashesInsideALineDoNotCount", "a--b\r\n--c", true},
                      SkipCase{"LoneLfPassed", "a\nb\r\n--c", false},
                      SkipCase{"LoneCrRightBeforeTheLine", "a\r--c", false},
                      SkipCase{"LfCrBreaks", "a\n\r--c", false},
                      SkipCase{"OnlyCrLfToTheEnd", "a\r\nb\r\n", true},
                      SkipCase{"NoBreakAtAll", "abc", true},
                      SkipCase{"LoneCrEndsTheText", "a\r", false},
                      SkipCase{"LoneLfEndsTheText", "a\r\nb\n", false},
                      SkipCase{"LeadingBreakDropped", "\r\n--a", true},
                      SkipCase{"EmptyLinesOnly", "\r\n\r\n\r\n", true},
                      SkipCase{"LongLines", padded(100, "\r\n") + padded(100, "\r\n--z\r\n"), true},
                      SkipCase{"LoneLfFarIn", padded(100, "\r\n") + padded(100, "\n--z"), false},
                      SkipCase{"LineAtTheSixtyFifthCharacter", padded(62, "\r\n--z"), true},
                      SkipCase{"LineAtTheSixtyFourthCharacter", padded(61, "\r\n--z"), true},
                      SkipCase{"CrLfAcrossTwoBlocks", padded(63, "\r\n") + padded(70, "\r\n--z"), true},
                      SkipCase{"LoneCrAtTheEndOfABlock", padded(63, "\r") + padded(70, "\r\n--z"), false},
                      SkipCase{"LoneLfAtTheStartOfABlock", padded(64, "\n") + padded(70, "\r\n--z"), false},
                      SkipCase{"DashAfterABlockEndingInLf", padded(62, "\r\n") + "-x" + padded(70, "\r\n--z"),
                               true}),
    [](const auto& info) { return info.param.name; });

TEST(LineReader, SkipFromTheFinalEmptyLineReachesTheEnd) {
    LineReader current("a\r\n");
    ++current;
    // The empty line does not begin with the dashes, so the skip leaves it for the end, and no
    // lone break is passed on the way.
    EXPECT_TRUE(current.SkipToLineStartingWith("--"));
    EXPECT_EQ(current, LineReader());
    EXPECT_EQ(*current, "");
}

}  // namespace
