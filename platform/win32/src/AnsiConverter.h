// Turns UTF-8 text into an ANSI code page (1252 or 932) as the 8-bit Win32 calls hand it out:
// a character the code page lacks becomes '?', and text cut to a byte limit never ends in half a
// double-byte character.
#pragma once

#include <windows.h>
#include <iconv.h>

#include <memory>
#include <string>
#include <string_view>

namespace win32 {

class AnsiConverter final {
public:
    explicit AnsiConverter(UINT codePage);
    std::string convert(std::string_view utf8, size_t limit = std::string::npos) const;

private:
    struct Close {
        void operator()(iconv_t descriptor) const { ::iconv_close(descriptor); }
    };
    std::unique_ptr<std::remove_pointer_t<iconv_t>, Close> m_descriptor;

    std::string character(std::string_view utf8) const;
};

}  // namespace win32
