// UTF-8 to the ANSI code page through iconv, one character at a time so that each one that
// cannot be written becomes '?', as WideCharToMultiByte's default character.
#include "AnsiConverter.h"

#include <algorithm>
#include <stdexcept>

namespace win32 {

namespace {

size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;  // a stray byte: one character that cannot be written
}

}  // namespace

AnsiConverter::AnsiConverter(UINT codePage) {
    const char* name = codePage == 932 ? "CP932" : "CP1252";
    const iconv_t descriptor = ::iconv_open(name, "UTF-8");
    if (descriptor == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no iconv for ") + name);
    m_descriptor.reset(descriptor);
}

std::string AnsiConverter::character(std::string_view utf8) const {
    char in[4];
    char out[8];
    utf8.copy(in, sizeof in);
    char* inAt = in;
    char* outAt = out;
    size_t inLeft = utf8.size();
    size_t outLeft = sizeof out;
    const size_t done = ::iconv(m_descriptor.get(), &inAt, &inLeft, &outAt, &outLeft);
    ::iconv(m_descriptor.get(), nullptr, nullptr, nullptr, nullptr);
    if (done == static_cast<size_t>(-1) || inLeft != 0) return "?";
    return std::string(out, static_cast<size_t>(outAt - out));
}

std::string AnsiConverter::convert(std::string_view utf8, size_t limit) const {
    std::string ansi;
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = std::min(utf8Length(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
        const std::string piece = length == 1 && static_cast<unsigned char>(utf8[at]) < 0x80
                                      ? std::string(1, utf8[at])
                                      : character(utf8.substr(at, length));
        if (ansi.size() + piece.size() > limit) break;
        ansi += piece;
        at += length;
    }
    return ansi;
}

}  // namespace win32

