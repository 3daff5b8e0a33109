// The Content-Type scan of header lines and the parameter scan of header values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mail/BkMail.h"

namespace {

// Checks how BkMail reads header text at two levels. The table of cases feeds a whole header line
// to OnHeaderLine and compares the type, subtype and boundary that the mail then holds. The
// NextParameter tests call the scan of name=value pairs directly and pin down what it does to its
// position, name and value arguments, also when it finds no parameter. Some results of the table
// follow from those of the scan, such as a blank before the equals sign staying in the name.
struct ContentTypeCase {
    const char* name;
    std::string line;
    std::string type;
    std::string subtype;
    std::string boundary;  // "old" when the line leaves the boundary as it was
};

class ContentTypeScan : public ::testing::TestWithParam<ContentTypeCase> {};

// All three values start as "old", so a case can tell a value that was left alone ("old") from one
// that was set to nothing (""). A line that is no Content-Type must leave all three.
TEST_P(ContentTypeScan, SetsTypeSubtypeAndBoundary) {
    const ContentTypeCase& c = GetParam();
    BkMail mail;
    mail.Multipart().SetContentType("old");
    mail.Multipart().SetContentSubtype("old");
    mail.Multipart().SetBoundary("old");
    mail.OnHeaderLine(c.line);
    EXPECT_EQ(mail.ContentType(), c.type);
    EXPECT_EQ(mail.ContentSubtype(), c.subtype);
    EXPECT_EQ(mail.Boundary(), c.boundary);
}

// Several cases fix results that are easy to change by accident. A type without a slash is used as
// subtype too, so "text" gives text and text. An empty value after the colon clears type and
// subtype but keeps the boundary. In "boundary = abc" the name read is "boundary " with its blank,
// which does not match. ScanStopsAtNul passes the length 31, which counts the NUL and the y after
// it; without it the string would end before the NUL and the case would test nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, ContentTypeScan,
    ::testing::Values(
        ContentTypeCase{"QuotedBoundary",
                        "Content-Type: multipart/signed; boundary=\"=-=sig=-=\"; micalg=pgp-sha256",
                        "multipart", "signed", "=-=sig=-="},
        ContentTypeCase{"FoldedAfterSemicolon", "Content-Type: text/plain;\r\n\tcharset=us-ascii", "text", "plain",
                        "old"},
        ContentTypeCase{"FoldedBoundary", "Content-Type: multipart/mixed;\r\n boundary=abc", "multipart", "mixed",
                        "abc"},
        ContentTypeCase{"FoldedRightAfterTheColon",
                        "Content-Type:\r\n multipart/signed; boundary=\"s\"; micalg=pgp-sha256", "multipart",
                        "signed", "s"},
        ContentTypeCase{"FoldedTwiceBeforeTheType", "Content-Type: \r\n\t\r\n text/plain", "text", "plain", "old"},
        ContentTypeCase{"NoSubtype", "Content-Type: text", "text", "text", "old"},
        ContentTypeCase{"NothingAfterColon", "Content-Type:", "", "", "old"},
        ContentTypeCase{"OnlyBlanksAfterColon", "Content-Type:  \t", "", "", "old"},
        ContentTypeCase{"BlanksAroundEquals", "Content-Type: multipart/mixed; boundary = abc", "multipart", "mixed",
                        "old"},
        ContentTypeCase{"CapitalParameterName", "Content-Type: multipart/mixed; BOUNDARY=abc", "multipart", "mixed",
                        "abc"},
        ContentTypeCase{"QuotedValueKeepsSemicolonsAndBlanks", "Content-Type: multipart/mixed; boundary=\"a; b c\"",
                        "multipart", "mixed", "a; b c"},
        ContentTypeCase{"UnterminatedQuote", "Content-Type: multipart/mixed; boundary=\"abc; x=y", "multipart",
                        "mixed", "abc; x=y"},
        ContentTypeCase{"TwoBoundariesTheSecondWins", "Content-Type: multipart/mixed; boundary=a; boundary=b",
                        "multipart", "mixed", "b"},
        ContentTypeCase{"SmallLetterNameWordsAsWritten", "content-type: Multipart/Signed; boundary=x", "Multipart",
                        "Signed", "x"},
        ContentTypeCase{"BlankBeforeColonIsNoContentType", "Content-Type : text/plain", "old", "old", "old"},
        ContentTypeCase{"BlankBeforeNameIsNoContentType", " Content-Type: text/plain", "old", "old", "old"},
        ContentTypeCase{"OtherField", "Content-Transfer-Encoding: 7bit", "old", "old", "old"},
        ContentTypeCase{"ScanStopsAtNul", std::string("Content-Type: a/b; boundary=x\0y", 31), "a", "b", "x"},
        ContentTypeCase{"EmptyBoundaryValueIsNoParameter", "Content-Type: multipart/mixed; boundary=", "multipart",
                        "mixed", "old"}),
    [](const auto& info) { return info.param.name; });

// Collects pairs until the scan returns false. Each successful call moves pos past what it has
// read, which is why the loop has no step of its own; name and value are reused and copied into
// the result.
std::vector<std::pair<std::string, std::string>> parametersOf(const std::string& text) {
    const BkMail mail;
    std::vector<std::pair<std::string, std::string>> found;
    std::string name;
    std::string value;
    for (auto pos = text.cbegin(); mail.NextParameter(pos, text.cend(), name, value);) found.emplace_back(name, value);
    return found;
}

// Separators, folds included, are skipped before a name. A blank before the equals sign stays in
// the name ("a "), while one after it is dropped. A quoted empty value still counts as a
// parameter, and a last word without an equals sign, like b in "a=1;b", is left out.
TEST(NextParameter, ReadsNameValuePairs) {
    using P = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(parametersOf("a=1; b=\"2 3\";\r\n\tc=4"), (P{{"a", "1"}, {"b", "2 3"}, {"c", "4"}}));
    EXPECT_EQ(parametersOf("a =1"), (P{{"a ", "1"}}));
    EXPECT_EQ(parametersOf("a= 1"), (P{{"a", "1"}}));
    EXPECT_EQ(parametersOf("plain"), P{});
    EXPECT_EQ(parametersOf("a=\"\"; b=2"), (P{{"a", ""}, {"b", "2"}}));
    EXPECT_EQ(parametersOf("a=1;b"), (P{{"a", "1"}}));
}

// The markers n and v show that a failed scan writes to neither argument, and pos still stands at
// the start, so a caller can go on from there.
TEST(NextParameter, LeavesPositionAndValueAloneWithoutEquals) {
    const BkMail mail;
    const std::string text = "no parameter";
    auto pos = text.cbegin();
    std::string name = "n";
    std::string value = "v";
    EXPECT_FALSE(mail.NextParameter(pos, text.cend(), name, value));
    EXPECT_EQ(pos, text.cbegin());
    EXPECT_EQ(name, "n");
    EXPECT_EQ(value, "v");
}

// Unlike text without an equals sign, this fails after the name has been stored: "; key=  "
// returns false with name "key" and value still "v". A caller must therefore go by the return
// value and not by whether name has changed.
TEST(NextParameter, NameIsSetWhenNothingFollowsTheEquals) {
    const BkMail mail;
    const std::string text = "; key=  ";
    auto pos = text.cbegin();
    std::string name;
    std::string value = "v";
    EXPECT_FALSE(mail.NextParameter(pos, text.cend(), name, value));
    EXPECT_EQ(name, "key");
    EXPECT_EQ(value, "v");
}

}  // namespace
