// The shown text has CR LF line ends whatever the part's content has: a text that has them
// already is taken as it is, any other is rewritten. The content travels in base64 here, so that
// the bytes GMime decodes are exactly the case's.
#include <gtest/gtest.h>

#include "MimeDocument.h"
#include "TextConverters.h"

namespace b2host {
namespace {

TEST(ShownTextLineEnds, AreCrLfWhateverTheContentHas) {
    const struct {
        std::string content;
        std::string shown;
    } cases[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"", ""},
        {"no break", "no break"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"\na", "\r\na"},
        {"a\rb", "a\r\nb"},
        {"a\r", "a\r\n"},
        {"a\r\r\nb", "a\r\n\r\nb"},
        {"a\r\n\nb", "a\r\n\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"},
    };
    for (const auto& c : cases) {
        const std::string mail = "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                 TextConverters::base64Encode(c.content);
        EXPECT_EQ(MimeDocument(mail).text().bytes, c.shown) << testing::PrintToString(c.content);
    }
}

}  // namespace
}  // namespace b2host
