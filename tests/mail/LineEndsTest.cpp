// Line ends made CR LF: every lone CR and lone LF, wherever it stands, and nothing else; and
// the test of whether a text has only CR LF line ends.
#include <gtest/gtest.h>

#include <string>

#include "mail/LineEnds.h"

namespace {

TEST(LineEnds, LoneBreaksBecomeCrLfAndTheRestStays) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"no break", "no break"},
        {"\r", "\r\n"},
        {"\n", "\r\n"},
        {"\r\n", "\r\n"},
        {"two\r\nlines\r\n", "two\r\nlines\r\n"},
        {"\r\n\r", "\r\n\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"\r\r\n\n", "\r\n\r\n\r\n"},
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
        {"ends in CR\r", "ends in CR\r\n"},
        {"\nstarts with LF", "\r\nstarts with LF"},
        {std::string("nul\0\n", 5), std::string("nul\0\r\n", 6)},
        {std::string(5000, 'x') + "\n" + std::string(5000, 'y') + "\r", std::string(5000, 'x') + "\r\n" + std::string(5000, 'y') + "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithCrLfLineEnds(c.text), c.expected) << testing::PrintToString(c.text);
        // A text has only CR LF line ends exactly when the conversion leaves it as it is.
        EXPECT_EQ(HasOnlyCrLfLineEnds(c.text), c.text == c.expected) << testing::PrintToString(c.text);
    }
}

}  // namespace
