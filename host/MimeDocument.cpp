// The host's MIME work on a whole mail, through GMime.
#include "MimeDocument.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "mail/AsciiCase.h"
#include "mail/LineEnds.h"
#include "mail/TextRoom.h"

namespace b2host {

namespace {

// The same test as the plug-in's: a value that begins with "8bit" or "binary" counts.
bool declaresEightBit(GMimeObject* object) {
    const char* value = ::g_mime_object_get_header(object, "Content-Transfer-Encoding");
    if (value == nullptr) return false;
    // Only leading blanks are skipped and the rest is compared as a prefix, so " 8bit; x" counts
    // as well.
    std::string_view v(value);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return ascii::StartsWithNoCase(v, "8bit") || ascii::StartsWithNoCase(v, "binary");
}

// GMime writes its own line breaks (CR LF with the DOS newline format), so content goes in with LF.
std::string withLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a CR on its own stays
        // in the content.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// Tells whether bytes cannot travel as plain 7-bit text: a byte of 0x80 or above, a NUL, or a line
// longer than the 998 characters mail allows without its line break. A line of 998 passes, one of
// 999 does not.
bool needsEncoding(std::string_view bytes) {
    size_t lineLength = 0;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u == 0) return true;
        lineLength = c == '\n' ? 0 : lineLength + 1;
        if (lineLength > 998) return true;
    }
    return false;
}

bool isTextType(GMimeObject* object) {
    GMimeContentType* type = ::g_mime_object_get_content_type(object);
    return type != nullptr && ::g_mime_content_type_is_type(type, "text", "*");
}

bool isAttachment(GMimeObject* object) {
    GMimeContentDisposition* disposition = ::g_mime_object_get_content_disposition(object);
    return disposition != nullptr && ::g_mime_content_disposition_is_attachment(disposition);
}

// A text/plain part that is no attachment: the first one is the text a reader sees.
bool isShownFirst(GMimeObject* object) {
    GMimeContentType* type = ::g_mime_object_get_content_type(object);
    return type != nullptr && ::g_mime_content_type_is_type(type, "text", "plain") && !isAttachment(object);
}

// A stream that reads source where it lies: GMime's memory stream would first copy it whole.
GMimeStream* streamOver(std::string_view source) {
    // The cast does no harm, as the stream is opened for reading only. An empty source, or a
    // failed fmemopen, goes to the memory stream below, which copies the bytes.
    FILE* file = source.empty() ? nullptr : ::fmemopen(const_cast<char*>(source.data()), source.size(), "r");
    if (file == nullptr) return ::g_mime_stream_mem_new_with_buffer(source.data(), source.size());
    return ::g_mime_stream_file_new(file);
}

// The transfer encodings that GMime's data wrapper decodes; it copies the others as they are.
bool changesContent(GMimeContentEncoding encoding) {
    return encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
           encoding == GMIME_CONTENT_ENCODING_UUENCODE;
}

// The content decoded from its transfer encoding as GMime's data wrapper decodes it when it
// writes, read straight into the text: through a memory stream it would be held once more.
std::string decodedContent(GMimeDataWrapper* content) {
    GMimeStream* encoded = ::g_mime_data_wrapper_get_stream(content);
    if (encoded == nullptr) return {};
    ::g_mime_stream_reset(encoded);
    GObjectPtr<GMimeStream> decoded(::g_mime_stream_filter_new(encoded));
    const GMimeContentEncoding encoding = ::g_mime_data_wrapper_get_encoding(content);
    if (changesContent(encoding)) {
        GObjectPtr<GMimeFilter> decoder(::g_mime_filter_basic_new(encoding, FALSE));
        ::g_mime_stream_filter_add(GMIME_STREAM_FILTER(decoded.get()), decoder.get());
    }
    // Room for the encoded size, which the decoded text rarely exceeds.
    std::string text;
    ReserveText(text, static_cast<std::size_t>(std::max<gint64>(::g_mime_stream_length(encoded), 0)));
    char block[64 * 1024];
    while (!::g_mime_stream_eos(decoded.get())) {
        const ssize_t got = ::g_mime_stream_read(decoded.get(), block, sizeof block);
        if (got < 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    ::g_mime_stream_reset(encoded);
    return text;
}

// Where the content begins after the first empty line, LF or CR LF; npos without one.
std::size_t afterFirstEmptyLine(std::string_view source) {
    for (std::size_t lf = source.find('\n'); lf != std::string_view::npos; lf = source.find('\n', lf + 1)) {
        const std::string_view next = source.substr(lf + 1);
        if (next.starts_with('\n')) return lf + 2;
        if (next.starts_with("\r\n")) return lf + 3;
    }
    return std::string_view::npos;
}

// The memory stream copies bytes, so the caller's buffer may go afterwards. The default encoding
// marks the content as not encoded yet; the part's own encoding is applied when the mail is
// written.
GObjectPtr<GMimeDataWrapper> wrapperOf(std::string_view bytes) {
    GObjectPtr<GMimeStream> stream(::g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    return GObjectPtr<GMimeDataWrapper>(
        ::g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
}

}  // namespace

MimeDocument::MimeDocument(std::string_view source, Extent extent)
    : m_source(source), m_endsWithLineBreak(!source.empty() && source.back() == '\n') {
    initGMime();
    m_stream.reset(streamOver(source));
    m_message = parseSinglePartFromHead();
    if (!m_message && extent == Extent::AsFarAsTheText) {
        m_message = parseAsFarAsTheText();
        m_whole = !m_message;
    }
    if (!m_message) m_message = parse(m_stream.get());
    if (!m_message) m_message.reset(::g_mime_message_new(FALSE));
    m_textPart = textPartOf(m_message.get());
}

GObjectPtr<GMimeMessage> MimeDocument::parse(GMimeStream* stream) {
    GObjectPtr<GMimeParser> parser(::g_mime_parser_new_with_stream(stream));
    ::g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return GObjectPtr<GMimeMessage>(::g_mime_parser_construct_message(parser.get(), nullptr));
}

// The parser reads a single part's content only to find where it ends, which is the end of the
// mail: for a large mail that is most of the work. So GMime reads the header block and just the
// content's first byte; the rest of the source then becomes the content, as the parser would have
// made it. Where the parser put that first byte shows that it ended the header block where the
// first empty line is. Any other mail (a container, a header block the parser ends elsewhere, no
// empty line, no content) is parsed whole.
GObjectPtr<GMimeMessage> MimeDocument::parseSinglePartFromHead() const {
    const std::size_t contentStart = afterFirstEmptyLine(m_source);
    if (contentStart >= m_source.size() || !GMIME_IS_STREAM_FILE(m_stream.get())) return {};
    GObjectPtr<GMimeStream> head(::g_mime_stream_substream(m_stream.get(), 0, static_cast<gint64>(contentStart) + 1));
    GObjectPtr<GMimeMessage> message = parse(head.get());
    GMimeObject* root = message ? ::g_mime_message_get_mime_part(message.get()) : nullptr;
    if (root == nullptr || !GMIME_IS_PART(root)) return {};
    GMimeDataWrapper* firstByte = ::g_mime_part_get_content(GMIME_PART(root));
    GMimeStream* firstByteStream = firstByte ? ::g_mime_data_wrapper_get_stream(firstByte) : nullptr;
    if (firstByteStream == nullptr || !GMIME_IS_STREAM_FILE(firstByteStream) ||
        firstByteStream->bound_start != static_cast<gint64>(contentStart) ||
        ::g_mime_stream_length(firstByteStream) != 1) {
        return {};
    }
    GObjectPtr<GMimeStream> content(::g_mime_stream_substream(m_stream.get(), static_cast<gint64>(contentStart),
                                                              static_cast<gint64>(m_source.size())));
    GObjectPtr<GMimeDataWrapper> wrapper(
        ::g_mime_data_wrapper_new_with_stream(content.get(), ::g_mime_data_wrapper_get_encoding(firstByte)));
    ::g_mime_part_set_content(GMIME_PART(root), wrapper.get());
    return message;
}

// A reader of a multipart mail needs it only as far as the part it shows, often its first, where
// the parser would go on through every attachment. So GMime reads beginnings of the mail, each
// ending with a line and eight times the last, until one holds a text/plain part, no attachment,
// closed by a delimiter line inside it: the parts before it and it read there as in the whole mail,
// line for line, and it is the one the whole mail shows. Beginnings go up to an eighth of the mail,
// so a mail read whole after all is read at most a seventh more.
GObjectPtr<GMimeMessage> MimeDocument::parseAsFarAsTheText() const {
    if (!GMIME_IS_STREAM_FILE(m_stream.get())) return {};
    for (std::size_t length = 4096; length <= m_source.size() / 8; length *= 8) {
        const std::size_t lineEnd = m_source.find('\n', length);
        if (lineEnd == std::string_view::npos) return {};
        const std::size_t cut = lineEnd + 1;
        GObjectPtr<GMimeStream> beginning(::g_mime_stream_substream(m_stream.get(), 0, static_cast<gint64>(cut)));
        GObjectPtr<GMimeMessage> message = parse(beginning.get());
        GMimeObject* root = message ? ::g_mime_message_get_mime_part(message.get()) : nullptr;
        if (root == nullptr || !GMIME_IS_MULTIPART(root)) return {};
        GMimePart* text = textPartOf(message.get());
        if (text != nullptr && isShownFirst(GMIME_OBJECT(text)) && closedWithin(text, cut)) return message;
    }
    return {};
}

// Its content ends before the end of what was read, where a delimiter line follows.
bool MimeDocument::closedWithin(GMimePart* part, std::size_t length) const {
    GMimeDataWrapper* content = ::g_mime_part_get_content(part);
    GMimeStream* stream = content ? ::g_mime_data_wrapper_get_stream(content) : nullptr;
    if (stream == nullptr || !GMIME_IS_STREAM_FILE(stream) || stream->bound_end < 0 ||
        stream->bound_end >= static_cast<gint64>(length)) {
        return false;
    }
    std::string_view after = m_source.substr(0, length).substr(static_cast<std::size_t>(stream->bound_end));
    if (after.starts_with("\r\n")) after.remove_prefix(2);
    else if (after.starts_with('\n')) after.remove_prefix(1);
    return after.starts_with("--");
}

void MimeDocument::requireWhole() const {
    if (!m_whole) throw std::logic_error("the mail was read only as far as its text");
}

GMimePart* MimeDocument::textPartOf(GMimeMessage* message) {
    GMimeObject* root = ::g_mime_message_get_mime_part(message);
    if (root == nullptr) return nullptr;
    if (GMIME_IS_PART(root)) return isTextType(root) ? GMIME_PART(root) : nullptr;
    GMimePartIterPtr iter(::g_mime_part_iter_new(root));
    GMimePart* firstText = nullptr;
    do {
        GMimeObject* object = ::g_mime_part_iter_get_current(iter.get());
        if (object == nullptr || !GMIME_IS_PART(object) || !isTextType(object)) continue;
        if (isShownFirst(object)) return GMIME_PART(object);
        if (firstText == nullptr) firstText = GMIME_PART(object);
    } while (::g_mime_part_iter_next(iter.get()));
    return firstText;
}

MimeDocument::Text MimeDocument::text() const {
    Text result;
    if (m_textPart == nullptr) return result;
    result.charset = charset();
    GMimeDataWrapper* content = ::g_mime_part_get_content(m_textPart);
    if (content == nullptr) return result;
    std::string decoded = decodedContent(content);
    // Most texts come with CR LF already and are handed on as they are.
    result.bytes = HasOnlyCrLfLineEnds(decoded) ? std::move(decoded) : WithCrLfLineEnds(decoded);
    return result;
}

// The parser keeps a part's content as a stretch of the stream it read, with the stream's own
// file, wherever it could seek in it.
std::optional<std::string_view> MimeDocument::textInSource() const {
    GMimeDataWrapper* content = m_textPart ? ::g_mime_part_get_content(m_textPart) : nullptr;
    if (content == nullptr || changesContent(::g_mime_data_wrapper_get_encoding(content))) return std::nullopt;
    GMimeStream* stream = ::g_mime_data_wrapper_get_stream(content);
    if (stream == nullptr || !GMIME_IS_STREAM_FILE(stream) || !GMIME_IS_STREAM_FILE(m_stream.get()) ||
        GMIME_STREAM_FILE(stream)->fp != GMIME_STREAM_FILE(m_stream.get())->fp) {
        return std::nullopt;
    }
    const gint64 size = static_cast<gint64>(m_source.size());
    const gint64 start = stream->bound_start;
    const gint64 end = stream->bound_end < 0 ? size : stream->bound_end;
    if (start < 0 || start > end || end > size) return std::nullopt;
    return m_source.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

std::string MimeDocument::charset() const {
    if (m_textPart == nullptr) return "";
    const char* value = ::g_mime_object_get_content_type_parameter(GMIME_OBJECT(m_textPart), "charset");
    return value != nullptr ? value : "";
}

void MimeDocument::setText(std::string_view bytes) {
    requireWhole();
    const std::string content = withLf(bytes);
    if (m_textPart == nullptr) {
        GObjectPtr<GMimeTextPart> part(::g_mime_text_part_new_with_subtype("plain"));
        ::g_mime_message_set_mime_part(m_message.get(), GMIME_OBJECT(part.get()));
        m_textPart = GMIME_PART(part.get());
    }
    ::g_mime_part_set_content(m_textPart, wrapperOf(content).get());
    const GMimeContentEncoding declared = ::g_mime_part_get_content_encoding(m_textPart);
    const bool canCarry = declared == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
                          declared == GMIME_CONTENT_ENCODING_BASE64 || declared == GMIME_CONTENT_ENCODING_8BIT ||
                          declared == GMIME_CONTENT_ENCODING_BINARY || !needsEncoding(content);
    if (!canCarry) ::g_mime_part_set_content_encoding(m_textPart, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
}

bool MimeDocument::reencodeToSevenBit() {
    requireWhole();
    GMimePartIterPtr iter(::g_mime_part_iter_new(GMIME_OBJECT(m_message.get())));
    bool changed = false;
    auto reencode = [&](GMimeObject* object) {
        if (object == nullptr || !declaresEightBit(object)) return;
        changed = true;
        if (GMIME_IS_PART(object)) {
            ::g_mime_part_set_content_encoding(GMIME_PART(object), isTextType(object)
                                                                       ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                                                       : GMIME_CONTENT_ENCODING_BASE64);
        } else {
            // A multipart or message/rfc822 holds parts that are 7-bit once re-encoded.
            ::g_mime_object_set_header(object, "Content-Transfer-Encoding", "7bit", nullptr);
        }
    };
    reencode(::g_mime_message_get_mime_part(m_message.get()));
    do {
        reencode(::g_mime_part_iter_get_current(iter.get()));
    } while (::g_mime_part_iter_next(iter.get()));
    return changed;
}

std::string MimeDocument::toString() const {
    requireWhole();
    GMimeFormatOptions* options = ::g_mime_format_options_new();
    ::g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GObjectPtr<GMimeStream> stream(::g_mime_stream_mem_new());
    ::g_mime_object_write_to_stream(GMIME_OBJECT(m_message.get()), options, stream.get());
    ::g_mime_format_options_free(options);
    GByteArray* bytes = ::g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    std::string out(reinterpret_cast<const char*>(bytes->data), bytes->len);
    if (m_endsWithLineBreak && (out.empty() || out.back() != '\n')) out += "\r\n";
    return out;
}

}  // namespace b2host
