// The host's converters: ISO-2022-JP both ways, RFC 2047 words, address lists, transfer encodings.
#include <gtest/gtest.h>

#include "TestText.h"
#include "TextConverters.h"

namespace b2host {
namespace {

using test::inCharset;

TEST(TextConverters, Iso2022JpRoundTripWithCp932) {
    const TextConverters converters("CP932");
    const std::string sjis = inCharset("日本語のテキスト、全角カナとASCII.\r\n", "CP932");
    // The last argument gives the direction: true converts from the ANSI code page given to the
    // constructor into the named charset, false converts back.
    const auto jis = converters.convert(sjis, "ISO-2022-JP", true);
    ASSERT_TRUE(jis);
    // ESC $ B switches to the two-byte Japanese set, so finding it proves the text was encoded and
    // not passed through.
    EXPECT_NE(jis->find("\x1b$B"), std::string::npos);
    // ISO-2022-JP is a 7-bit code. The loop variable is unsigned because with a signed char a byte
    // such as 0x93 would be negative and pass the check.
    for (unsigned char c : *jis) EXPECT_LT(c, 0x80);
    EXPECT_EQ(converters.convert(*jis, "ISO-2022-JP", false), sjis);
    EXPECT_EQ(converters.convert("plain ascii", "iso-2022-jp", true), "plain ascii");
}

TEST(TextConverters, InvalidInputGivesNoText) {
    const TextConverters converters("CP932");
    EXPECT_FALSE(converters.convert("\xff\xfe broken", "ISO-2022-JP", false));
    EXPECT_FALSE(converters.convert("text", "NO-SUCH-CHARSET", true));
    // Half-width katakana has no ISO-2022-JP form.
    EXPECT_FALSE(converters.convert(inCharset("ｶﾅ", "CP932"), "ISO-2022-JP", true));
}

TEST(TextConverters, Utf8FromTheAnsiCodePage) {
    // Byte 0x80 is the euro sign in CP1252 but a control character in ISO-8859-1, so this case
    // tells the two apart.
    EXPECT_EQ(TextConverters("CP1252").convert("caf\xe9 \x80", "UTF-8", true), "café €");
    EXPECT_EQ(TextConverters("CP932").convert(inCharset("署名", "CP932"), "UTF-8", true), "署名");
}

TEST(TextConverters, DecodesRfc2047WordsIntoTheAnsiCodePage) {
    struct Case {
        const char* ansi;
        const char* value;
        // A std::string, since inCharset returns a temporary that a const char* would outlive.
        std::string expected;
    };
    // White space between two adjacent encoded words is dropped, and the blank in the second case
    // comes from the "_" of the Q encoding. Characters the ANSI code page lacks become question
    // marks and do not fail the whole header.
    const Case cases[] = {
        {"CP1252", "=?iso-8859-1?q?caf=E9?= ok", "caf\xe9 ok"},
        {"CP1252", "=?UTF-8?B?Q2Fmw6k=?= =?UTF-8?Q?_cr=C3=A8me?=", "Caf\xe9 cr\xe8me"},
        {"CP1252", "no words here", "no words here"},
        {"CP932", "=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", inCharset("日本語", "CP932")},
        {"CP1252", "=?UTF-8?B?5pel5pys?=", "??"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextConverters(c.ansi).decodeHeader(c.value), c.expected) << c.value;
}

TEST(TextConverters, SerializesAddressListsWithQuotedCommasCommentsAndGroups) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // Commas inside quotes or comments separate nothing, a group gives its members without its
    // name, and an empty group gives an empty list.
    const Case cases[] = {
        {"\"Doe, John\" <john@example.org> (work, home), jane@example.org", "john@example.org,jane@example.org"},
        {"(leading comment) Bob <bob@example.net>", "bob@example.net"},
        {"Team: a@example.org, \"B; C\" <b@example.org>;, last@example.org",
         "a@example.org,b@example.org,last@example.org"},
        {"=?UTF-8?Q?J=C3=BCrgen?= <juergen@example.de>", "juergen@example.de"},
        {"", ""},
        {"undisclosed-recipients:;", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextConverters::serializeRecipients(c.value), c.expected) << c.value;
}

TEST(TextConverters, TransferEncodingsRoundTrip) {
    const char raw[] = "\x00\x01\xff line\r\nnext=\r\n";
    // The length is passed because raw starts with a NUL byte; the 1 taken off is the literal's
    // terminator.
    const std::string bytes(raw, sizeof raw - 1);
    EXPECT_EQ(TextConverters::base64Decode(TextConverters::base64Encode(bytes)), bytes);
    // The first 8 bytes end just before the CR LF, which the encoder would write as a bare LF.
    const std::string noBreaks(raw, 8);
    EXPECT_EQ(TextConverters::quotedPrintableDecode(TextConverters::quotedPrintableEncode(noBreaks)), noBreaks);
    // A line break is a hard break of the text, not data.
    EXPECT_EQ(TextConverters::quotedPrintableEncode("caf\xe9 \r\nx=y\n"), "caf=E9=20\nx=3Dy\n");
    // Even a single short line of output ends with a line feed.
    EXPECT_EQ(TextConverters::base64Encode("abc"), "YWJj\n");
    EXPECT_FALSE(TextConverters::base64Decode("not*base64"));
}

}  // namespace
}  // namespace b2host
