// A composer's message: the text shown of its source, and replacing the source by a text that may
// be its own.
#include <gtest/gtest.h>

#include "ComposerMessage.h"
#include "TextConverters.h"
#include "mail/LineEnds.h"

namespace b2host {
namespace {

const std::string kSinglePart =
    "From: a@example.org\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nHello Bob\r\nbye\r\n";

TEST(ComposerMessage, ASinglePartTextIsShownFromTheSourceItself) {
    const TextConverters converters("CP1252");
    ComposerMessage message(converters, kSinglePart);
    const char* shown = message.text();
    EXPECT_STREQ(shown, "Hello Bob\r\nbye\r\n");
    EXPECT_EQ(shown, message.source() + kSinglePart.size() - 16);
}

// Texts that must be changed to be shown are not taken from the source.
TEST(ComposerMessage, TextThatIsChangedToBeShownIsItsOwnCopy) {
    const TextConverters converters("CP1252");
    const struct {
        std::string mail;
        std::string shown;
    } cases[] = {
        {"Content-Type: text/plain\r\n\r\nlone\nLF", "lone\r\nLF"},
        {"Content-Type: text/plain; charset=utf-8\r\n\r\ncaf\xc3\xa9\r\n", "caf\xe9\r\n"},
        {"Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\na=3Db\r\n", "a=b\r\n"},
    };
    for (const auto& c : cases) {
        ComposerMessage message(converters, c.mail);
        const std::string source = message.source();
        const char* shown = message.text();
        EXPECT_STREQ(shown, c.shown.c_str()) << c.mail;
        EXPECT_TRUE(shown < message.source() || shown > message.source() + source.size()) << c.mail;
    }
}

// A large text is looked at in stretches: a lone line end or a byte outside ASCII anywhere, also
// where one stretch ends and the next begins, still makes it a copy, shown as the text reads.
TEST(ComposerMessage, ALargeTextWithOneByteToChangeAnywhereIsItsOwnCopy) {
    const TextConverters converters("CP1252");
    const std::string head = "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
    std::string lines;
    while (lines.size() < 300 * 1024) lines += "line of text, ending as mail lines end\r\n";
    ComposerMessage clean(converters, head + lines);
    EXPECT_EQ(clean.text(), clean.source() + head.size());
    for (std::size_t stretchEnd = 64 * 1024; stretchEnd < lines.size(); stretchEnd += 64 * 1024) {
        const std::size_t lineEnd = lines.find("\r\n", stretchEnd);
        for (std::size_t at = lineEnd - 2; at <= lineEnd + 3; ++at) {
            for (const char fault : {'\n', '\r', '\x80'}) {
                if (lines[at] == fault) continue;
                std::string text = lines;
                text[at] = fault;
                ComposerMessage message(converters, head + text);
                const char* shown = message.text();
                EXPECT_NE(shown, message.source() + head.size()) << at << " " << int(fault);
                EXPECT_TRUE(shown == converters.toAnsiLossy(WithCrLfLineEnds(text), "us-ascii")) << at << " " << int(fault);
            }
        }
    }
}

// The plug-in may hand back what the host gave it: the source, a part of it, or the shown text.
TEST(ComposerMessage, SourceCanBeReplacedByItsOwnTextOrAPartOfIt) {
    const TextConverters converters("CP1252");
    ComposerMessage message(converters, kSinglePart);
    message.setSource(message.source());
    EXPECT_EQ(message.sourceCopy(), kSinglePart);
    message.setSource(message.source() + 5);
    EXPECT_EQ(message.sourceCopy(), kSinglePart.substr(5));

    ComposerMessage lf(converters, "Content-Type: text/plain\r\n\r\nlone\nLF");
    lf.setSource(lf.text());
    EXPECT_EQ(lf.sourceCopy(), "lone\r\nLF");
    EXPECT_STREQ(lf.text(), "");
}

TEST(ComposerMessage, ShownTextFollowsTheNewSource) {
    const TextConverters converters("CP1252");
    ComposerMessage message(converters, kSinglePart);
    EXPECT_STREQ(message.text(), "Hello Bob\r\nbye\r\n");
    message.setSource("Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\naGk=\r\n");
    EXPECT_STREQ(message.text(), "hi");
    EXPECT_EQ(message.charset(), "");
    const std::string longer = kSinglePart + std::string(100000, 'x');
    message.setSource(longer);
    EXPECT_EQ(message.sourceCopy(), longer);
    EXPECT_EQ(std::string(message.text()).size(), 16u + 100000u);
}

}  // namespace
}  // namespace b2host
