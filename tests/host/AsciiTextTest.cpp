// Plain ASCII text is taken over by the host's converters as it stands: the result must be
// exactly what iconv makes of it, in both code pages and for every charset taken that way.
#include <gtest/gtest.h>

#include "Iconv.h"
#include "TextConverters.h"

namespace b2host {
namespace {

TEST(AsciiText, ReadsTheSameAsIconvMakesIt) {
    const std::string ascii = "Dear Bob,\r\n\ttabs, \\ and ~ and {braces} [brackets] 'quotes' \"too\"\r\n\x7f\x01";
    for (const char* ansi : {"CP1252", "CP932"}) {
        const TextConverters converters(ansi);
        for (const char* charset : {"us-ascii", "UTF-8", "ISO-8859-1", "iso-8859-15", "windows-1252", "CP1250",
                                    "Windows-31J", "EUC-JP", "ISO-2022-JP"}) {
            SCOPED_TRACE(std::string(ansi) + " " + charset);
            ASSERT_TRUE(Iconv::readsAsAscii(ascii, charset));
            EXPECT_EQ(converters.toAnsiLossy(ascii, charset), Iconv(std::string(ansi) + "//TRANSLIT", charset).convertLossy(ascii));
            EXPECT_EQ(converters.fromAnsiLossy(ascii, charset), Iconv(std::string(charset) + "//TRANSLIT", ansi).convertLossy(ascii));
        }
    }
}

TEST(AsciiText, EightBitTextEscapesAndOtherCharsetsAreConverted) {
    const struct {
        const char* text;
        const char* charset;
    } cases[] = {
        {"Gr\xc3\xbc\xc3\x9f" "e", "UTF-8"},
        {"\x1b$B%\\%V\x1b(B", "ISO-2022-JP"},  // escapes switch the character set
        {"a\x0e" "b\x0f", "ISO-2022-JP"},
        {"a \\ b", "Shift_JIS"},  // its 0x5C is the yen sign
        {"plain", "UTF-16LE"},
        {"plain", "EBCDIC-US"},
    };
    for (const auto& c : cases) EXPECT_FALSE(Iconv::readsAsAscii(c.text, c.charset)) << c.charset;
    const TextConverters japanese("CP932");
    EXPECT_EQ(japanese.toAnsiLossy("\x1b$B%\\%V\x1b(B", "ISO-2022-JP"), "\x83\x7b\x83\x75");
}

}  // namespace
}  // namespace b2host
