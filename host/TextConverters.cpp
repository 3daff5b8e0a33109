// Converters behind the host's BKA_ charset, header and encoding functions: iconv for charsets,
// GMime for RFC 2047, RFC 5322 address lists and the transfer encodings.
#include "TextConverters.h"

#include <gmime/gmime.h>

#include <stdexcept>

#include "GObjectPtr.h"
#include "Iconv.h"

namespace b2host {

namespace {

// Flattens groups by recursion: members go into the same out as everything else, so a group of two
// followed by one mailbox gives three addresses joined by two commas. Display names and group
// names are dropped.
void appendAddresses(InternetAddressList* list, std::string& out) {
    const int count = ::internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = ::internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            appendAddresses(::internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
            continue;
        }
        const char* addrSpec = ::internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        // Skipped before the comma is written, so a mailbox without an address leaves no empty
        // entry in the list.
        if (addrSpec == nullptr || *addrSpec == '\0') continue;
        if (!out.empty()) out += ',';
        out += addrSpec;
    }
}

// GMime's quoted-printable encoder starts from state -1, every other coder from 0.
template <class Step>
std::string runEncoder(std::string_view in, size_t outSize, Step step, int state = 0) {
    // outSize must be an upper bound on what step writes, since step gets no limit of its own; the
    // count it returns then cuts the string to its real length. state and save start fresh on each
    // call, so in has to be the whole input.
    std::string out(outSize, '\0');
    guint32 save = 0;
    out.resize(step(reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                    reinterpret_cast<unsigned char*>(out.data()), &state, &save));
    return out;
}

}  // namespace

TextConverters::TextConverters(std::string ansiCharset) : m_ansi(std::move(ansiCharset)) {}

std::optional<std::string> TextConverters::convert(std::string_view text, const std::string& charset,
                                                   bool toCharset) const {
    try {
        // Iconv takes the target first, then the source. An unknown charset or text that cannot be
        // converted gives nullopt here, where the lossy methods hand the text back unchanged.
        Iconv iconv(toCharset ? charset : m_ansi, toCharset ? m_ansi : charset);
        return iconv.convert(text);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// ASCII text, the bulk of large mails, is taken as it stands: iconv would only copy it, slowly.
bool TextConverters::readsAsAnsi(std::string_view text, const std::string& charset) const {
    // The bytes may stay as they are only if both sides agree on them: the text has to be plain
    // ASCII in its own charset, and the ANSI charset has to read ASCII the same way. No declared
    // charset counts as ANSI.
    return charset.empty() || Iconv::sameCharset(charset, m_ansi) ||
           (Iconv::readsAsAscii(text, charset) && Iconv::readsAsAscii("", m_ansi));
}

std::string TextConverters::toAnsiLossy(std::string text, const std::string& charset) const {
    if (readsAsAnsi(text, charset)) return text;
    try {
        // With //TRANSLIT iconv replaces a character the target lacks by a similar one where it
        // knows one.
        Iconv iconv(m_ansi + "//TRANSLIT", charset);
        return iconv.convertLossy(text);
    } catch (const std::runtime_error&) {
        return text;
    }
}

std::string TextConverters::fromAnsiLossy(std::string_view text, const std::string& charset) const {
    if (charset.empty() || Iconv::sameCharset(charset, m_ansi)) return std::string(text);
    // The mirror of readsAsAnsi: here the text is in the ANSI charset and the target must agree on
    // ASCII.
    if (Iconv::readsAsAscii(text, m_ansi) && Iconv::readsAsAscii("", charset)) return std::string(text);
    try {
        Iconv iconv(charset + "//TRANSLIT", m_ansi);
        return iconv.convertLossy(text);
    } catch (const std::runtime_error&) {
        return std::string(text);
    }
}

std::string TextConverters::decodeHeader(std::string_view value) const {
    initGMime();
    // GMime reads up to a terminating null, which a string_view need not have.
    const std::string copy(value);
    GCharPtr decoded(::g_mime_utils_header_decode_text(nullptr, copy.c_str()));
    return toAnsiLossy(decoded ? decoded.get() : "", "UTF-8");
}

std::string TextConverters::encodeHeader(std::string_view value, const std::string& charset) const {
    initGMime();
    // GMime expects UTF-8, so the ANSI value is converted first; if that fails, its bytes go in as
    // they are.
    const std::string utf8 = convert(value, "UTF-8", true).value_or(std::string(value));
    // A null charset leaves the choice to GMime.
    GCharPtr encoded(::g_mime_utils_header_encode_text(nullptr, utf8.c_str(), charset.empty() ? nullptr : charset.c_str()));
    return encoded ? encoded.get() : "";
}

// Looks at the first "=?" only: "=?iso-8859-1*en?Q?a?=" has its next "?" at 15, which yields
// "iso-8859-1*en" and, cut at the "*", "iso-8859-1".
std::string TextConverters::headerCharset(std::string_view value) {
    const size_t start = value.find("=?");
    if (start == std::string_view::npos) return "";
    const size_t end = value.find('?', start + 2);
    if (end == std::string_view::npos) return "";
    std::string charset(value.substr(start + 2, end - start - 2));
    // RFC 2231 adds a language after "*".
    return charset.substr(0, charset.find('*'));
}

std::string TextConverters::serializeRecipients(std::string_view value) {
    initGMime();
    const std::string copy(value);
    std::string out;
    GObjectPtr<InternetAddressList> list(::internet_address_list_parse(nullptr, copy.c_str()));
    if (list) appendAddresses(list.get(), out);
    return out;
}

std::string TextConverters::base64Encode(std::string_view bytes) {
    // The closing form of the encoder also writes out the last incomplete group of three bytes,
    // with its padding.
    return runEncoder(bytes, GMIME_BASE64_ENCODE_LEN(bytes.size()), ::g_mime_encoding_base64_encode_close);
}

std::optional<std::string> TextConverters::base64Decode(std::string_view text) {
    // GMime's decoder skips characters outside the alphabet, so they are refused beforehand; white
    // space passes because encoded text is broken into lines.
    for (char c : text) {
        const bool inAlphabet = g_ascii_isalnum(c) || c == '+' || c == '/' || c == '=';
        if (!inAlphabet && !g_ascii_isspace(c)) return std::nullopt;
    }
    // Four characters give at most three bytes, so the input's size is room enough.
    return runEncoder(text, text.size(), ::g_mime_encoding_base64_decode_step);
}

std::string TextConverters::quotedPrintableEncode(std::string_view bytes) {
    return runEncoder(bytes, GMIME_QP_ENCODE_LEN(bytes.size()), ::g_mime_encoding_quoted_encode_close,
                      -1);
}

std::string TextConverters::quotedPrintableDecode(std::string_view text) {
    // Decoding only shrinks the text: "=3D" becomes one byte and a soft line break none.
    return runEncoder(text, text.size(), ::g_mime_encoding_quoted_decode_step);
}

}  // namespace b2host
