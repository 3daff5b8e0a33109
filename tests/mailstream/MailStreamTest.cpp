// The host mail stream: reading a host's source into a mail and writing a new source back, and the
// extraction of a mail from any stream.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "FakeHost.h"
#include "mail/BkMail.h"
#include "mail/b2mailstream.h"

namespace {

// Runs mails through b2mailstream and through the extraction operator on ordinary streams. The
// first tests put sources into the fake host, by mail id or composer window, and check what an
// input stream reads and what flush hands back from an output stream. The later ones feed the
// extraction from string streams and a hand-made buffer, and check the mail together with the
// stream's state bits. Order counts: a source must be in the host before the stream is
// constructed, and written text reaches the host only at flush.
const std::string kMessage =
    "From: alice@example.org\r\nTo: bob@example.org\r\nSubject: hi\r\n"
    "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nhello\r\n--b--\r\n";

class MailStream : public ::testing::Test {
protected:
    fakehost::State& m_host = fakehost::Install();
};

TEST_F(MailStream, ComposerStreamReadsTheWholeMessage) {
    const HWND composer = fakehost::MakeComposer(kMessage);
    b2mailstream stream(composer, std::ios::in);
    BkMail mail;
    stream >> mail;
    // Extraction reads up to the end, so eofbit is set on success too; failbit is what tells a
    // failed read from a good one.
    EXPECT_TRUE(stream.eof());
    EXPECT_FALSE(stream.fail());
    EXPECT_EQ(mail.ToString(), kMessage);
    EXPECT_EQ(mail.GetHeader("Subject"), "hi");
    ASSERT_NE(mail.FirstPart(), nullptr);
}

TEST_F(MailStream, MessageStreamReadsTheStoredSource) {
    m_host.sources["42"] = kMessage;
    b2mailstream stream(std::string("42"), std::ios::in);
    BkMail mail;
    stream >> mail;
    EXPECT_EQ(mail.ToString(), kMessage);
}

TEST_F(MailStream, UnknownMailReadsAsEmptyAndFails) {
    b2mailstream stream(std::string("no such mail"), std::ios::in);
    BkMail mail;
    // The mail is filled first, so that the checks below show extraction clearing the old headers,
    // body and parts even when it finds nothing to read.
    mail.Parse("Old: field\r\n\r\nold body", "");
    stream >> mail;
    EXPECT_TRUE(stream.fail());
    EXPECT_TRUE(mail.Headers()->empty());
    EXPECT_TRUE(mail.BodyLines()->empty());
    EXPECT_EQ(mail.FirstPart(), nullptr);
}

TEST_F(MailStream, ComposerWithoutSourceReadsAsEmpty) {
    const HWND composer = fakehost::MakeComposer("");
    // Erasing the entry leaves a window handle for which the host holds no source, rather than a
    // source that is an empty string.
    m_host.composers.erase(composer);
    b2mailstream stream(composer, std::ios::in);
    BkMail mail;
    stream >> mail;
    EXPECT_TRUE(stream.fail());
    EXPECT_EQ(mail.ToString(), "");
}

// The new source is shorter than the old one, so writing over the old text in place would leave
// its tail behind.
TEST_F(MailStream, ShorterSourceWrittenAndFlushedReplacesAll) {
    m_host.sources["7"] = kMessage;
    b2mailstream stream(std::string("7"), std::ios::out);
    stream << "New: 1\r\n\r\nx";
    stream.flush();
    EXPECT_EQ(m_host.sources["7"], "New: 1\r\n\r\nx");
}

TEST_F(MailStream, ComposerSourceWrittenAndFlushedReplacesAll) {
    const HWND composer = fakehost::MakeComposer(kMessage);
    b2mailstream stream(composer, std::ios::out);
    stream << "A: b\r\n";
    stream.flush();
    EXPECT_EQ(m_host.composers[composer].source, "A: b\r\n");
}

// The inner scope ends the stream before the checks: neither writing nor destruction may hand the
// text to the host.
TEST_F(MailStream, WritingWithoutFlushLeavesTheHostUnchanged) {
    m_host.sources["7"] = kMessage;
    {
        b2mailstream stream(std::string("7"), std::ios::out);
        stream << "New: 1\r\n";
    }
    EXPECT_EQ(m_host.sources["7"], kMessage);
    EXPECT_TRUE(m_host.setSources.empty());
}

// A flush keeps the buffered text, so the second one hands over the whole source again and not
// just what was added since the first.
TEST_F(MailStream, FlushingTwiceHandsTheWholeTextTwice) {
    b2mailstream stream(std::string("TEMP"), std::ios::out);
    stream << "A: 1\r\n";
    stream.flush();
    stream.flush();
    EXPECT_EQ(m_host.setSources, (std::vector<std::string>{"A: 1\r\n", "A: 1\r\n"}));
    EXPECT_FALSE(stream.fail());
}

TEST_F(MailStream, SourceIsFetchedOnceWhenTheStreamIsMade) {
    m_host.sources["7"] = "First: 1\r\n";
    b2mailstream stream(std::string("7"), std::ios::in);
    m_host.sources["7"] = "Second: 2\r\n";
    BkMail mail;
    stream >> mail;
    EXPECT_EQ(mail.GetHeader("First"), "1");
}

// There is no field for eofbit, because it is expected in each case, whether the extraction fails
// or not.
struct ExtractionCase {
    const char* name;
    std::string text;
    std::string mail;  // the mail's text form afterwards
    bool fails;
};

class Extraction : public ::testing::TestWithParam<ExtractionCase> {};

TEST_P(Extraction, ReadsTheRestOfTheStreamAsOneMail) {
    std::istringstream in(GetParam().text);
    BkMail mail;
    in >> mail;
    EXPECT_EQ(mail.ToString(), GetParam().mail);
    EXPECT_EQ(in.fail(), GetParam().fails);
    EXPECT_TRUE(in.eof());
}

// Leading white space is skipped before the mail begins: the last case loses the six characters
// before "A". Input of nothing but white space is therefore used up and fails just like empty
// input.
INSTANTIATE_TEST_SUITE_P(
    Streams, Extraction,
    ::testing::Values(ExtractionCase{"Mail", "A: 1\r\n\r\nbody\r\n", "A: 1\r\n\r\nbody\r\n", false},
                      ExtractionCase{"Empty", "", "", true},
                      ExtractionCase{"OnlyCrLf", "\r\n", "", true},
                      ExtractionCase{"OnlyWhiteSpace", " \t\r\n\v\f", "", true},
                      ExtractionCase{"LeadingWhiteSpaceDropped", "\r\n\r\n  A: 1\r\n\r\nx", "A: 1\r\n\r\nx", false}),
    [](const auto& info) { return info.param.name; });

TEST(Extraction, KeepsLeadingWhiteSpaceWhenTheStreamSkipsNone) {
    std::istringstream in(" A: 1\r\n\r\nx");
    BkMail mail;
    in >> std::noskipws >> mail;
    EXPECT_EQ(*mail.Headers(), (BkMail::Lines{" A: 1"}));
}

// With eofbit already set the stream is not good, so extraction sets failbit and leaves "A: 1"
// unread, yet the mail still loses its old header.
TEST(Extraction, StreamNotInAGoodStateIsNotRead) {
    std::istringstream in("A: 1\r\n");
    in.setstate(std::ios::eofbit);
    BkMail mail;
    mail.Parse("Old: 1\r\n", "");
    in >> mail;
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(mail.Headers()->empty());
}

// A width of 3 would cut the text to "A: " if it limited the read; the value "1" shows that it
// does not.
TEST(Extraction, ResetsTheFieldWidth) {
    std::istringstream in("A: 1\r\n");
    in.width(3);
    BkMail mail;
    in >> mail;
    EXPECT_EQ(in.width(), 0);
    EXPECT_EQ(mail.GetHeader("A"), "1");
}

// A buffer that hands out one character at a time, and can fail after some of them.
class Trickle final : public std::streambuf {
public:
    explicit Trickle(std::string text, std::size_t failAfter = std::string::npos)
        : m_text(std::move(text)), m_failAfter(failAfter) {}

protected:
    // Each call offers a get area of one character, so the reader has to come back for every next
    // one. The failure is tested before the end, so a failAfter equal to the text's length throws
    // instead of ending the input. With the default, npos, that position is never reached.
    int_type underflow() override {
        if (m_next == m_failAfter) throw std::runtime_error("source broke");
        if (m_next == m_text.size()) return traits_type::eof();
        m_char = m_text[m_next++];
        setg(&m_char, &m_char, &m_char + 1);
        return traits_type::to_int_type(m_char);
    }

private:
    std::string m_text;
    std::size_t m_failAfter;
    std::size_t m_next = 0;
    char m_char = 0;
};

TEST(Extraction, SameMailWhenTheStreamGivesOneCharacterAtATime) {
    Trickle trickle(kMessage);
    std::istream in(&trickle);
    BkMail mail;
    in >> mail;
    EXPECT_EQ(mail.ToString(), kMessage);
    EXPECT_TRUE(in.eof());
}

TEST(Extraction, BufferFailingWhileReadingKeepsWhatWasReadAndMarksTheStreamBad) {
    // "A: 1\r\n" is six characters long, so the buffer throws just before "B". The stream's
    // exception mask is empty, so the exception shows up as badbit and does not leave the
    // extraction.
    Trickle trickle("A: 1\r\nB: 2\r\n", 6);
    std::istream in(&trickle);
    BkMail mail;
    EXPECT_NO_THROW(in >> mail);
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(*mail.Headers(), (BkMail::Lines{"A: 1"}));
}

}  // namespace
