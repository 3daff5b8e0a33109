// Trees far deeper and longer than mails are: released, searched and written without running out
// of stack, and nesting in a text beyond the split limit still reads back to the same bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mail/BkMail.h"

namespace {

constexpr int kSiblings = 100000;
// This must stay above BkMail::kMaxNesting, or the test of nesting beyond the limit would no
// longer reach it.
constexpr int kLevels = 10000;

// The closing "=" keeps one boundary from being the beginning of another. A line that merely
// begins with a boundary's delimiter counts as its line, so "--=10" would also match level 1,
// whereas "--=10=" does not begin with "--=1=".
std::string boundaryOf(int level) {
    return std::string("=").append(std::to_string(level)) + "=";
}

std::unique_ptr<BkMail> longTree() {
    auto mail = std::make_unique<BkMail>();
    mail->SetHeader("Content-Type", "multipart/mixed; boundary=b");
    BkMail* last = mail->AppendPart(new BkMail);
    // Each new part is hung on the last one directly, so the chain is built without going through
    // it again for every part. The loop starts at 1 because AppendPart has made the first.
    for (int i = 1; i < kSiblings; ++i) last = last->SetNextPart(new BkMail);
    return mail;
}

std::unique_ptr<BkMail> deepTree() {
    auto mail = std::make_unique<BkMail>();
    BkMail* level = mail.get();
    for (int i = 0; i < kLevels; ++i) {
        level->SetHeader("Content-Type", "multipart/mixed; boundary=" + boundaryOf(i));
        // The new part gets its Content-Type only on the next turn, so the innermost one has none.
        // With the root this makes kLevels + 1 mails.
        level = level->AppendPart(new BkMail);
        level->AppendBody("x");
    }
    return mail;
}

std::string nestedText(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "Content-Type: multipart/mixed; boundary=\"" + boundaryOf(i) + "\"\r\n\r\n--" + boundaryOf(i) + "\r\n";
    text += "\r\ninnermost";
    // The closing lines run from the innermost level out. Each break stands before its line, so
    // for two levels the text ends in "\r\n--=1=--\r\n--=0=--" and the last CR LF is added once at
    // the end.
    for (int i = levels - 1; i >= 0; --i) text += "\r\n--" + boundaryOf(i) + "--";
    return text + "\r\n";
}

int depthOf(const BkMail& mail) {
    int depth = 0;
    for (const BkMail* part = mail.FirstPart(); part != nullptr; part = part->FirstPart()) ++depth;
    return depth;
}

TEST(LargeTree, LongSiblingChainIsReleased) {
    // There is nothing to compare: the test passes if the release returns, which it would not with
    // one stack frame for each sibling.
    longTree().reset();
}

TEST(LargeTree, DeepChainIsReleased) {
    deepTree().reset();
}

TEST(LargeTree, ReplacingALongChainReleasesIt) {
    auto mail = longTree();
    mail->SetFirstPart(new BkMail);
    EXPECT_EQ(mail->FirstPart()->NextPart(), nullptr);
}

TEST(LargeTree, LongChainIsSearchedAndWritten) {
    auto mail = longTree();
    // The search also finds the mail it starts from, hence one more than the siblings.
    EXPECT_EQ(mail->FoundPartsEnd() - mail->FindParts("", "", BkMail::WalkAll), kSiblings + 1);
    const std::string text = mail->ToString();
    BkMail again;
    again.Parse(text, "");
    EXPECT_EQ(again.ToString(), text);
    EXPECT_EQ(again.FoundPartsEnd() - again.FindParts("", "", BkMail::WalkAll), kSiblings + 1);
}

TEST(LargeTree, DeepTreeIsSearchedAndWritten) {
    auto mail = deepTree();
    EXPECT_EQ(mail->FoundPartsEnd() - mail->FindParts("", "", BkMail::WalkAll), kLevels + 1);
    const std::string text = mail->ToString();
    EXPECT_TRUE(text.ends_with("\r\n--" + boundaryOf(0) + "--\r\n"));
    BkMail again;
    again.Parse(text, "");
    // Only the text is compared, because reading splits no deeper than the limit and the second
    // tree is therefore shallower than the first.
    EXPECT_EQ(again.ToString(), text);
}

TEST(LargeTree, NestingBeyondTheLimitIsKeptAsBodyLinesAndReadsBackTheSame) {
    const std::string text = nestedText(kLevels);
    BkMail mail;
    mail.Parse(text, "");
    EXPECT_EQ(depthOf(mail), static_cast<int>(BkMail::kMaxNesting));
    // The levels left unsplit are body lines of the deepest part, so their delimiters are written
    // back as plain text.
    EXPECT_EQ(mail.ToString(), text);
}

TEST(LargeTree, NestingUpToTheLimitIsSplit) {
    const std::string text = nestedText(BkMail::kMaxNesting);
    BkMail mail;
    mail.Parse(text, "");
    EXPECT_EQ(depthOf(mail), static_cast<int>(BkMail::kMaxNesting));
    EXPECT_EQ(mail.ToString(), text);
}

TEST(LargeTree, PrependingToALargeBodyKeepsTheOrder) {
    BkMail mail;
    std::string text;
    for (int i = 0; i < kSiblings; ++i) text += std::to_string(i) + "\r\n";
    mail.AppendBody(text);
    mail.PrependBody("first\r\nsecond");
    // The text ends in a break and so gives kSiblings + 1 lines, the last one empty, and the
    // prepended text gives two more.
    ASSERT_EQ(mail.BodyLines()->size(), static_cast<std::size_t>(kSiblings) + 3);
    EXPECT_EQ((*mail.BodyLines())[0], "first");
    EXPECT_EQ((*mail.BodyLines())[2], "0");
}

}  // namespace
