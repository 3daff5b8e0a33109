// A mail as GMime reads it, for the host's own MIME work: the text the user sees in a message
// view or composer, replacing that text, and the 7-bit re-encoding before signing.
#pragma once

#include <gmime/gmime.h>

#include <optional>
#include <string>
#include <string_view>

#include "GObjectPtr.h"

namespace b2host {

class MimeDocument final {
public:
    // How much of a mail the document reads. One that only answers what a reader sees (hasText,
    // text, textInSource, charset) may read a multipart mail only as far as its text part; one
    // that is changed or written again reads it whole.
    enum class Extent { Whole, AsFarAsTheText };

    // Reads source in place: it must stay unchanged for as long as the document lives.
    explicit MimeDocument(std::string_view source, Extent extent = Extent::Whole);

    // The part a reader sees as the mail's text: the first text/plain part, else the first
    // text part; none when the mail has no text part.
    struct Text {
        std::string bytes;    // decoded from the transfer encoding, lines ending in CR LF
        std::string charset;  // as the part declares it; "" when it declares none
    };
    bool hasText() const { return m_textPart != nullptr; }
    Text text() const;
    // The text part's content where it lies in the source, when its transfer encoding leaves it
    // as it is (7bit, 8bit, binary, none): the bytes text() decodes, before their line ends are
    // made CR LF. None when the part is encoded or does not lie in the source.
    std::optional<std::string_view> textInSource() const;
    // Replaces the text part's content (bytes in charset()), encoding it as the part declares or,
    // when that cannot carry the bytes, as quoted-printable. A mail without a text part becomes a
    // text/plain mail with these bytes.
    void setText(std::string_view bytes);
    std::string charset() const;

    // Every part whose transfer encoding is 8bit or binary becomes quoted-printable (text types)
    // or base64 (other types), containers marked so becoming 7bit. Returns whether anything changed.
    bool reencodeToSevenBit();

    // The mail as text, lines ending in CR LF. setText, reencodeToSevenBit and toString need the
    // whole mail: on a document read only as far as its text they throw std::logic_error.
    std::string toString() const;

private:
    static GObjectPtr<GMimeMessage> parse(GMimeStream* stream);
    GObjectPtr<GMimeMessage> parseSinglePartFromHead() const;
    GObjectPtr<GMimeMessage> parseAsFarAsTheText() const;
    bool closedWithin(GMimePart* part, std::size_t length) const;
    void requireWhole() const;
    static GMimePart* textPartOf(GMimeMessage* message);

    std::string_view m_source;
    GObjectPtr<GMimeStream> m_stream;
    GObjectPtr<GMimeMessage> m_message;
    GMimePart* m_textPart = nullptr;  // borrowed from m_message
    bool m_endsWithLineBreak = false;
    bool m_whole = true;
};

}  // namespace b2host
