// One iconv conversion descriptor, owned: the host's charset conversions go through it.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace b2host {

class Iconv final {
public:
    // Throws std::runtime_error when iconv knows no conversion between the two charsets.
    Iconv(const std::string& toCharset, const std::string& fromCharset);
    ~Iconv();
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The whole text converted; nullopt when some of it is invalid or has no equivalent.
    std::optional<std::string> convert(std::string_view text);
    // The whole text converted, each byte that cannot be converted given as replacement.
    std::string convertLossy(std::string_view text, char replacement = '?');

    // Both charsets name the same encoding (so converting would change nothing).
    static bool sameCharset(std::string_view a, std::string_view b);
    // The text is plain ASCII (no escape or shift byte either) and the charset one that writes
    // ASCII as ASCII: the text reads the same in it.
    static bool readsAsAscii(std::string_view text, std::string_view charset);

private:
    enum class OnBadInput { Fail, Replace };
    std::optional<std::string> run(std::string_view text, OnBadInput onBad, char replacement);

    iconv_t m_cd;
};

}  // namespace b2host
