// The host's text converters: charsets to and from the ANSI code page, RFC 2047 header words,
// address lists and transfer encodings. Each returns nullopt when the text cannot be converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace b2host {

class TextConverters final {
public:
    // ansiCharset: the iconv name of the ANSI code page ("CP1252", "CP932").
    explicit TextConverters(std::string ansiCharset);

    const std::string& ansiCharset() const { return m_ansi; }

    // toCharset true: from the ANSI code page into charset; false: from charset into it.
    std::optional<std::string> convert(std::string_view text, const std::string& charset, bool toCharset) const;
    // Whether text in charset reads the same in the ANSI code page, so that toAnsiLossy hands it back.
    bool readsAsAnsi(std::string_view text, const std::string& charset) const;
    // Into the ANSI code page, characters without an equivalent approximated or given as '?'.
    // Text that needs no conversion is handed back as it came, not copied.
    std::string toAnsiLossy(std::string text, const std::string& charset) const;
    // From the ANSI code page into charset; the text unchanged when charset is empty or unknown.
    std::string fromAnsiLossy(std::string_view text, const std::string& charset) const;

    // An RFC 2047 header value decoded, in the ANSI code page.
    std::string decodeHeader(std::string_view value) const;
    // The value (in the ANSI code page) as RFC 2047 words of charset (GMime's choice when empty).
    std::string encodeHeader(std::string_view value, const std::string& charset) const;
    // The charset of the value's first RFC 2047 word; "" when it has none.
    static std::string headerCharset(std::string_view value);
    // The addresses of an RFC 5322 address list (groups flattened), separated by ",".
    static std::string serializeRecipients(std::string_view value);

    static std::string base64Encode(std::string_view bytes);
    static std::optional<std::string> base64Decode(std::string_view text);
    static std::string quotedPrintableEncode(std::string_view bytes);
    static std::string quotedPrintableDecode(std::string_view text);

private:
    std::string m_ansi;
};

}  // namespace b2host
