// Charset conversion through iconv, with an optional replacement for bytes that cannot be taken.
#include "Iconv.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace b2host {

namespace {
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// The name in capitals without '-' and '_'.
std::string spelled(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != '-' && c != '_') out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return out;
}

// A byte outside ASCII, or ESC, SO or SI, which switch ISO-2022-JP to another character set.
bool isNonAscii(unsigned char byte) {
    return byte >= 0x80 || byte == 0x1b || byte == 0x0e || byte == 0x0f;
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

bool hasZeroByte(std::uint64_t word) {
    return ((word - kOnes) & ~word & kHighBits) != 0;
}

// Eight bytes at a time, as one word: a large text is scanned at the speed of memory. SO and SI
// differ in the lowest bit only.
bool hasNonAscii(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if ((word & kHighBits) != 0 || hasZeroByte(word ^ (kOnes * 0x1b)) ||
            hasZeroByte((word ^ (kOnes * 0x0e)) & ~kOnes))
            return true;
    }
    for (; at < text.size(); ++at)
        if (isNonAscii(bytes[at])) return true;
    return false;
}

std::string normalised(std::string_view name) {
    const std::string out = spelled(name);
    if (out == "WINDOWS31J" || out == "SHIFTJIS" || out == "SJIS" || out == "MSKANJI") return "CP932";
    if (out == "WINDOWS1252") return "CP1252";
    if (out == "USASCII" || out == "ASCII") return "ASCII";
    return out;
}
}  // namespace

Iconv::Iconv(const std::string& toCharset, const std::string& fromCharset)
    : m_cd(::iconv_open(toCharset.c_str(), fromCharset.c_str())) {
    if (m_cd == kNoDescriptor) throw std::runtime_error("no conversion from " + fromCharset + " to " + toCharset);
}

Iconv::~Iconv() { ::iconv_close(m_cd); }

bool Iconv::sameCharset(std::string_view a, std::string_view b) { return normalised(a) == normalised(b); }

bool Iconv::readsAsAscii(std::string_view text, std::string_view charset) {
    // Shift_JIS is not among them: iconv reads its 0x5C as the yen sign and 0x7E as an overline.
    const std::string name = spelled(charset);
    const bool asciiFamily = name == "ASCII" || name == "USASCII" || name == "UTF8" || name == "CP932" ||
                             name == "WINDOWS31J" || name == "EUCJP" || name == "ISO2022JP" ||
                             name.starts_with("ISO8859") || name.starts_with("CP125") || name.starts_with("WINDOWS125");
    return asciiFamily && !hasNonAscii(text);
}

std::optional<std::string> Iconv::convert(std::string_view text) { return run(text, OnBadInput::Fail, 0); }

std::string Iconv::convertLossy(std::string_view text, char replacement) {
    return *run(text, OnBadInput::Replace, replacement);
}

std::optional<std::string> Iconv::run(std::string_view text, OnBadInput onBad, char replacement) {
    ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char chunk[4096];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = chunk;
        size_t outLeft = sizeof chunk;
        const size_t rc = ::iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(chunk, static_cast<size_t>(outPtr - chunk));
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        if (onBad == OnBadInput::Fail) return std::nullopt;
        // EILSEQ, or EINVAL for a sequence cut short: one replacement for the byte, then go on.
        out += replacement;
        ++in;
        --inLeft;
    }
    // With no input left, iconv writes what returns a stateful encoding to its initial state.
    for (;;) {
        char* outPtr = chunk;
        size_t outLeft = sizeof chunk;
        const size_t rc = ::iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(chunk, static_cast<size_t>(outPtr - chunk));
        if (rc != static_cast<size_t>(-1) || errno != E2BIG) break;
    }
    return out;
}

}  // namespace b2host
