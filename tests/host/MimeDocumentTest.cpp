// The host's MIME work: the text a reader sees, replacing it, and the 7-bit re-encoding.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Corpus.h"
#include "MimeDocument.h"
#include "TextConverters.h"
#include "mail/LineEnds.h"

namespace b2host {
namespace {

// The length is given because the NUL would otherwise end the string. The bytes include both a CR
// LF and a lone LF, so any change of line ends on the way shows up in the comparison.
const std::string kBinary("\x01\x02\xff\x00zz\r\nq\n\x80", 11);

// A mail with three things to re-encode: the container's own 8bit field, a text part whose
// encoding is spelled "8Bit", and a binary part. One text line ends in a blank, which has to
// survive quoted-printable.
std::string mixedEightBitMail() {
    return "From: a@example.org\r\nTo: b@example.org\r\nSubject: s\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"XX\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
           "preamble\r\n--XX\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8Bit\r\n\r\n"
           "h\xc3\xa9llo w\xc3\xb6rld\r\ntrailing blank \r\n--XX\r\n"
           "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
           kBinary + "\r\n--XX--\r\n";
}

// The decoded content of every leaf part, with its transfer encoding, read by GMime itself.
struct Leaf {
    std::string type;
    GMimeContentEncoding encoding;
    std::string content;
};

// Parses the mail with GMime alone, without MimeDocument, so that the result of a re-encoding is
// judged by an independent reader. The leaves come in the order they have in the mail.
std::vector<Leaf> leavesOf(const std::string& mail) {
    GObjectPtr<GMimeStream> stream(::g_mime_stream_mem_new_with_buffer(mail.data(), mail.size()));
    GObjectPtr<GMimeParser> parser(::g_mime_parser_new_with_stream(stream.get()));
    GObjectPtr<GMimeMessage> message(::g_mime_parser_construct_message(parser.get(), nullptr));
    std::vector<Leaf> leaves;
    GMimePartIterPtr iter(::g_mime_part_iter_new(GMIME_OBJECT(message.get())));
    do {
        GMimeObject* object = ::g_mime_part_iter_get_current(iter.get());
        // In a do-while loop, continue goes to the condition, so the iterator still moves on past
        // a container.
        if (!GMIME_IS_PART(object)) continue;
        GObjectPtr<GMimeStream> out(::g_mime_stream_mem_new());
        ::g_mime_data_wrapper_write_to_stream(::g_mime_part_get_content(GMIME_PART(object)), out.get());
        // The array belongs to the stream, so its bytes are copied into the Leaf before the stream
        // is released at the end of this turn.
        GByteArray* bytes = ::g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
        // GMime hands over a newly allocated string here, unlike the borrowed object and content
        // pointers, so it needs an owner.
        GCharPtr type(::g_mime_content_type_get_mime_type(::g_mime_object_get_content_type(object)));
        leaves.push_back({type.get(), ::g_mime_part_get_content_encoding(GMIME_PART(object)),
                          std::string(reinterpret_cast<const char*>(bytes->data), bytes->len)});
    } while (::g_mime_part_iter_next(iter.get()));
    return leaves;
}

// Re-encoding may change the transfer encodings but not the decoded content, which is compared
// leaf by leaf before and after.
TEST(MimeDocument, ReencodesEightBitAndBinaryPartsToSevenBitWithTheSameContent) {
    const std::string mail = mixedEightBitMail();
    MimeDocument document(mail);
    ASSERT_TRUE(document.reencodeToSevenBit());
    const std::string result = document.toString();
    // As unsigned char, a byte such as 0xC3 is 195 and fails the check; as a signed char it would
    // be negative and pass.
    for (unsigned char c : result) ASSERT_LT(c, 0x80) << result;
    // The two parts become quoted-printable and base64, so this 7bit can only be the container's
    // field, which said 8bit before.
    EXPECT_NE(result.find("Content-Transfer-Encoding: 7bit"), std::string::npos);
    EXPECT_NE(result.find("Subject: s\r\n"), std::string::npos);

    const auto before = leavesOf(mixedEightBitMail());
    const auto after = leavesOf(result);
    // The size is asserted because the lines below index both leaves.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].type, "text/plain");
    EXPECT_EQ(after[0].encoding, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    EXPECT_EQ(after[0].content, before[0].content);
    // The octet-stream part becomes base64, and its NUL, lone LF and high bytes come back
    // unchanged.
    EXPECT_EQ(after[1].encoding, GMIME_CONTENT_ENCODING_BASE64);
    EXPECT_EQ(after[1].content, kBinary);
}

// The whole mail is compared, so the folded Content-Type and the field after the encoding must
// stay byte for byte where they were. Only the encoding's value and the body change: the byte E9
// is written as "=E9".
TEST(MimeDocument, SinglePartEightBitMailKeepsItsOtherHeaders) {
    const std::string mail =
        "From: a@example.org\r\nContent-Type: text/plain;\r\n charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: BINARY\r\nX-After: 1\r\n\r\nh\xe9llo\r\n";
    MimeDocument document(mail);
    ASSERT_TRUE(document.reencodeToSevenBit());
    EXPECT_EQ(document.toString(),
              "From: a@example.org\r\nContent-Type: text/plain;\r\n charset=iso-8859-1\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\nX-After: 1\r\n\r\nh=E9llo\r\n");
}

// With nothing to re-encode the call returns false, where the tests above get true for a changed
// mail.
TEST(MimeDocument, SevenBitMailIsLeftAlone) {
    MimeDocument document("Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n\r\nhi\r\n");
    EXPECT_FALSE(document.reencodeToSevenBit());
}

// The HTML part comes first and is passed over. In the plain part "=E9" becomes the byte E9, still
// in the part's own charset, "soft=\r\nbreak" is joined, and the lone LF becomes CR LF. The line
// break before the closing delimiter belongs to the delimiter, so the text ends at "LF".
TEST(MimeDocument, TextIsTheFirstPlainPartDecoded) {
    const std::string mail =
        "Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\n"
        "Content-Type: text/html\r\n\r\n<p>html</p>\r\n--b\r\n"
        "Content-Type: text/plain; charset=\"ISO-8859-1\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "caf=E9 soft=\r\nbreak\nbare LF\r\n--b--\r\n";
    const MimeDocument document(mail);
    EXPECT_EQ(document.text().bytes, "caf\xe9 softbreak\r\nbare LF");
    // The charset comes without its quotes and in the spelling of the mail.
    EXPECT_EQ(document.text().charset, "ISO-8859-1");
}

// The new text must be read back exactly, including its last line break, while the other part
// keeps its base64 as it was written.
TEST(MimeDocument, SetTextReplacesOnlyTheTextPart) {
    const std::string mail =
        "Subject: keep\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
        "Content-Type: text/plain\r\n\r\nold text\r\n--b\r\n"
        "Content-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERg==\r\n--b--\r\n";
    MimeDocument document(mail);
    document.setText("-----BEGIN PGP MESSAGE-----\r\n\r\nabc\r\n-----END PGP MESSAGE-----\r\n");
    const std::string result = document.toString();
    // The result is parsed afresh, so this checks the written mail and not what the first document
    // remembers.
    EXPECT_EQ(MimeDocument(result).text().bytes,
              "-----BEGIN PGP MESSAGE-----\r\n\r\nabc\r\n-----END PGP MESSAGE-----\r\n");
    EXPECT_NE(result.find("Subject: keep\r\n"), std::string::npos);
    EXPECT_NE(result.find("JVBERg==\r\n"), std::string::npos);
    EXPECT_EQ(result.find("old text"), std::string::npos);
}

// The part names no transfer encoding, which means 7bit, so the byte E9 cannot be written as it
// is; the encoding changes and the text reads back the same.
TEST(MimeDocument, EightBitTextIntoASevenBitPartBecomesQuotedPrintable) {
    MimeDocument document("Content-Type: text/plain; charset=iso-8859-1\r\n\r\nold\r\n");
    document.setText("caf\xe9\r\n");
    const std::string result = document.toString();
    EXPECT_NE(result.find("quoted-printable"), std::string::npos);
    EXPECT_EQ(MimeDocument(result).text().bytes, "caf\xe9\r\n");
}

// The only part here is not text. setText still has to give the mail a text part that a new
// reading finds.
TEST(MimeDocument, MailWithoutTextPartGetsOne) {
    MimeDocument document(
        "Content-Type: multipart/encrypted; boundary=e; protocol=\"application/pgp-encrypted\"\r\n\r\n"
        "--e\r\nContent-Type: application/pgp-encrypted\r\n\r\nVersion: 1\r\n--e--\r\n");
    EXPECT_FALSE(document.hasText());
    document.setText("new\r\n");
    EXPECT_EQ(MimeDocument(document.toString()).text().bytes, "new\r\n");
}

// Where the text part lies in the source as it is, the bytes there are the ones GMime decodes;
// encoded parts have no such place.
TEST(MimeDocument, TextInSourceIsTheUndecodedTextWhereItLies) {
    const std::string head = "From: a@example.org\r\nMIME-Version: 1.0\r\n";
    const struct {
        std::string mail;
        // nullopt means there is no such place, because the part is encoded or is not text. An
        // empty string means the text is there and has no bytes.
        std::optional<std::string> inSource;
    } cases[] = {
        {head + "Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n\r\nline 1\r\nline 2\r\n", "line 1\r\nline 2\r\n"},
        {head + "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nh\xc3\xa9\nlone LF", "h\xc3\xa9\nlone LF"},
        {head + "\r\nno content type, no line end", "no content type, no line end"},
        {head + "Content-Type: text/plain\r\n\r\n", ""},
        {head + "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9\r\n", std::nullopt},
        {head + "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\naGVsbG8=\r\n", std::nullopt},
        {head + "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nfirst\r\n\r\n--b\r\n"
                "Content-Type: application/octet-stream\r\n\r\nxx\r\n--b--\r\n", "first\r\n"},
        {head + "Content-Type: image/png\r\n\r\nnot text", std::nullopt},
    };
    // The loop goes by reference because the text found lies in the mail's own buffer; c.mail has
    // to outlive both the document and the view.
    for (const auto& c : cases) {
        const MimeDocument document(c.mail);
        const auto inSource = document.textInSource();
        ASSERT_EQ(inSource.has_value(), c.inSource.has_value()) << c.mail;
        // Both sides have no value at this point, as the assertion above has compared them.
        if (!inSource) continue;
        EXPECT_EQ(*inSource, *c.inSource) << c.mail;
        // Equal bytes would not be enough: the view must point into the caller's string and not
        // into a copy made by the document.
        EXPECT_GE(inSource->data(), c.mail.data());
        EXPECT_LE(inSource->data() + inSource->size(), c.mail.data() + c.mail.size());
        // The source keeps its line ends while text() gives CR LF, so "h\xc3\xa9\nlone LF" matches
        // only after its LF has been widened.
        EXPECT_EQ(WithCrLfLineEnds(*inSource), document.text().bytes) << c.mail;
    }
}

// What GMime makes of a mail parsed whole from memory: the document must read every mail so,
// however much of it it parses.
struct WholeReading {
    std::string written;                     // the mail as written again, lines ending in CR LF
    std::optional<std::string> leafCharset;  // a text part that is the whole mail: its charset
    std::string leafContent;                 // and its content, decoded
    std::optional<std::string> leafInSource; // where that content lies, when it is not encoded
};

// The stream must be a memory stream, as the cast demands. The bytes are copied by length, so a
// NUL inside does not cut them short, and the result outlives the stream.
std::string bytesOf(GMimeStream* memory) {
    GByteArray* bytes = ::g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// Builds the expected values for expectReadAsWhole: the mail written again with CR LF, and, when
// the root is itself a text part, its charset, its decoded content and the place of that content.
WholeReading readWhole(const std::string& mail) {
    // expectReadAsWhole calls this before it makes a MimeDocument, so GMime is initialised here.
    initGMime();
    GObjectPtr<GMimeStream> stream(::g_mime_stream_mem_new_with_buffer(mail.data(), mail.size()));
    GObjectPtr<GMimeParser> parser(::g_mime_parser_new_with_stream(stream.get()));
    ::g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GObjectPtr<GMimeMessage> message(::g_mime_parser_construct_message(parser.get(), nullptr));
    WholeReading reading;
    // If GMime makes no message, the reading stays empty: written is "", and without a leafCharset
    // the caller skips the checks of the text part.
    if (!message) return reading;
    // The options are a plain allocation without an owner object, so they are freed by hand once
    // the mail is written.
    GMimeFormatOptions* options = ::g_mime_format_options_new();
    ::g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GObjectPtr<GMimeStream> written(::g_mime_stream_mem_new());
    ::g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, written.get());
    ::g_mime_format_options_free(options);
    reading.written = bytesOf(written.get());
    // The part is borrowed from the message and must not be released here.
    GMimeObject* root = ::g_mime_message_get_mime_part(message.get());
    // For a container or a part that is not text the leaf fields stay unset; only the written form
    // is compared then.
    if (root == nullptr || !GMIME_IS_PART(root) ||
        !::g_mime_content_type_is_type(::g_mime_object_get_content_type(root), "text", "*")) {
        return reading;
    }
    const char* charset = ::g_mime_object_get_content_type_parameter(root, "charset");
    // A text part without a charset gets "" and not nullopt, since a set leafCharset is what marks
    // the mail as a single text part.
    reading.leafCharset = charset ? charset : "";
    GMimeDataWrapper* content = ::g_mime_part_get_content(GMIME_PART(root));
    GObjectPtr<GMimeStream> decoded(::g_mime_stream_mem_new());
    ::g_mime_data_wrapper_write_to_stream(content, decoded.get());
    reading.leafContent = WithCrLfLineEnds(bytesOf(decoded.get()));
    // Base64, quoted-printable and uuencode change the bytes, so their decoded content lies
    // nowhere in the mail. With the other encodings the content is a stretch of the source.
    const GMimeContentEncoding encoding = ::g_mime_data_wrapper_get_encoding(content);
    if (encoding != GMIME_CONTENT_ENCODING_BASE64 && encoding != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE &&
        encoding != GMIME_CONTENT_ENCODING_UUENCODE) {
        GMimeStream* lies = ::g_mime_data_wrapper_get_stream(content);
        // GMime's bounds are offsets into the memory stream, and so into the mail; a negative end
        // means up to the end of the stream. For "Content-Type: text/plain\r\n\r\nhi" the content
        // starts at 28 and ends at 30, which gives the two bytes "hi".
        const gint64 end = lies->bound_end < 0 ? static_cast<gint64>(mail.size()) : lies->bound_end;
        reading.leafInSource = mail.substr(static_cast<std::size_t>(lies->bound_start),
                                           static_cast<std::size_t>(end - lies->bound_start));
    }
    return reading;
}

// Compares a MimeDocument with GMime's own reading of the same mail. The name goes into each
// failure message, as the callers run many mails through here.
void expectReadAsWhole(const std::string& mail, const std::string& name) {
    const WholeReading whole = readWhole(mail);
    const MimeDocument document(mail);
    // Not const, because a final CR LF may have to be dropped before the comparison.
    std::string written = document.toString();
    // The document ends a mail that ended in a line break with one, where GMime may not.
    if (!whole.written.ends_with('\n') && written.ends_with("\r\n") && !mail.empty() && mail.back() == '\n')
        written.resize(written.size() - 2);
    EXPECT_EQ(written, whole.written) << name;
    // Without a text part as the root there is nothing more to compare; which part a multipart
    // mail shows is checked by the callers.
    if (!whole.leafCharset) return;
    EXPECT_EQ(document.charset(), *whole.leafCharset) << name;
    EXPECT_EQ(document.text().bytes, whole.leafContent) << name;
    // Two missing values are equal too, so this also checks that an encoded text has no place in
    // the source.
    EXPECT_EQ(document.textInSource(), whole.leafInSource) << name;
}

// A mail of one part is parsed from its header block; how GMime reads those fields, where it ends
// the block and what it takes for a container must come out as when it parses the whole mail.
TEST(MimeDocument, SinglePartMailsReadAsWhenGMimeParsesThemWhole) {
    const struct {
        const char* name;
        // A std::string, so that one case can hold a NUL: it gives its length as 33, which is 28
        // bytes up to the content and 5 for "a", NUL, "b", CR and LF.
        std::string mail;
        std::optional<std::string> charset;  // of the text part, where the case is about it
    } cases[] = {
        {"plain", "From: a\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nhi\r\nthere\r\n", "us-ascii"},
        {"LF lines", "From: a\nContent-Type: text/plain; charset=utf-8\n\nh\xc3\xa9\nx\n", "utf-8"},
        {"folded, quoted", "Content-Type: text/plain;\r\n\tcharset=\"ISO-2022-JP\"\r\n\r\nx\r\n", "ISO-2022-JP"},
        {"parameter in parts", "Content-Type: text/plain; charset*0=iso-; charset*1=8859-1\r\n\r\nx\r\n", "iso-8859-1"},
        {"encoded parameter", "Content-Type: text/plain; charset*=utf-8''x\r\n\r\nx\r\n", {}},
        {"two types", "Content-Type: text/plain; charset=a\r\nContent-Type: text/plain; charset=b\r\n\r\nx\r\n", {}},
        {"blank before colon", "Content-Type : text/plain; charset=koi8-r\r\n\r\nx\r\n", {}},
        {"comment", "Content-Type: text/plain (c); charset=(c)utf-8\r\n\r\nx\r\n", {}},
        {"no type", "Subject: s\r\n\r\nx\r\n", {}},
        {"html only", "Content-Type: text/html; charset=utf-8\r\n\r\n<p>x</p>\r\n", "utf-8"},
        {"not text", "Content-Type: image/png\r\n\r\n\x89PNG\r\n", {}},
        {"first line no field", "not a field\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nx\r\n", {}},
        {"line without colon", "From: a\r\nno colon here\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nx\r\n", {}},
        {"mbox From line", "From a@b Sat Jan  1 00:00:00 2000\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nx\r\n", {}},
        {"blank-only line", "From: a\r\n  \r\nContent-Type: text/plain; charset=utf-8\r\n\r\nx\r\n", {}},
        {"lone CR in field", "Subject: a\rb\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nx\r\n", {}},
        {"CR CR LF line", "Content-Type: text/plain; charset=utf-8\r\n\r\r\nx\r\n\r\ny\r\n", {}},
        {"empty line first", "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nx\r\n", {}},
        {"no empty line", "Content-Type: text/plain; charset=utf-8\r\nSubject: s\r\n", {}},
        {"empty content", "Content-Type: text/plain; charset=utf-8\r\n\r\n", {}},
        {"one byte content", "Content-Type: text/plain; charset=utf-8\r\n\r\nx", {}},
        {"content like fields", "Content-Type: text/plain; charset=utf-8\r\n\r\nContent-Type: text/html\r\n\r\nx", {}},
        {"content like a delimiter", "Content-Type: text/plain; boundary=b\r\n\r\n--b\r\nx\r\n--b--\r\n", {}},
        {"quoted-printable", "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9 =\r\nx\r\n", {}},
        {"base64", "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\naGVsbG8NCg==\r\n", {}},
        {"8bit, no line end", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n\xc3\xa9", {}},
        {"NUL in content", std::string("Content-Type: text/plain\r\n\r\na\0b\r\n", 33), {}},
        {"partial message", "Content-Type: message/partial; id=\"x\"; number=1; total=2\r\n\r\nContent-Type: text/plain\r\n\r\nx\r\n", {}},
        {"forwarded mail", "Content-Type: message/rfc822\r\n\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nx\r\n", {}},
        {"multipart", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/html; charset=a\r\n\r\n"
                      "h\r\n--b\r\nContent-Type: text/plain; charset=\"b\"\r\n\r\np\r\n--b--\r\n", "b"},
        {"multipart, text attached", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain; charset=a\r\n"
                      "Content-Disposition: attachment\r\n\r\nt\r\n--b\r\nContent-Type: text/plain; charset=b\r\n\r\np\r\n--b--\r\n", "b"},
        {"multipart in multipart", "Content-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n"
                      "--i\r\nContent-Type: text/plain; charset=inner\r\n\r\np\r\n--i--\r\n--o--\r\n", "inner"},
    };
    for (const auto& c : cases) {
        expectReadAsWhole(c.mail, c.name);
        const MimeDocument document(c.mail);
        // A fixed expectation beside GMime's answer. For the multipart cases it is the only check
        // of which part is taken as the text: the HTML part and the attached text are passed over,
        // and a nested part is found.
        if (c.charset) {
            EXPECT_EQ(document.charset(), *c.charset) << c.name;
        }
    }
}

// The same comparison over the corpus mails; without a corpus the test is skipped.
TEST(MimeDocument, EveryCorpusMailReadsAsWhenGMimeParsesItWhole) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    for (const auto& name : testsupport::Corpus::mails()) {
        // Opened in binary mode so that the line ends reach both readers as they are in the file.
        std::ifstream file(testsupport::Corpus::folder() / name, std::ios::binary);
        expectReadAsWhole({std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}, name);
    }
}

// A document read only as far as its text answers what a reader sees as one read whole.
void expectTextAsWhenReadWhole(const std::string& mail, const std::string& name) {
    const MimeDocument whole(mail);
    // Both documents read the same string, which is what makes the pointers compared below
    // comparable.
    const MimeDocument partly(mail, MimeDocument::Extent::AsFarAsTheText);
    // An assertion that fails in here ends this function only; a caller's loop goes on with its
    // next mail.
    ASSERT_EQ(partly.hasText(), whole.hasText()) << name;
    EXPECT_EQ(partly.charset(), whole.charset()) << name;
    // Compared as a plain condition, so a failure prints the name and not two long texts.
    EXPECT_TRUE(partly.text().bytes == whole.text().bytes) << name;
    const auto inSource = partly.textInSource();
    const auto wholeInSource = whole.textInSource();
    ASSERT_EQ(inSource.has_value(), wholeInSource.has_value()) << name;
    if (inSource) {
        // The same address and length, and not just equal text: a mail may hold the same words
        // twice, and the partial reading must find the same ones.
        EXPECT_EQ(inSource->data(), wholeInSource->data()) << name;
        EXPECT_EQ(inSource->size(), wholeInSource->size()) << name;
    }
}

// The fields must end in a line break, because the one added after them makes the empty line. The
// line break after the content belongs to the next delimiter. So part("Content-Type:
// text/html\r\n", "h", "i") gives "--i\r\nContent-Type: text/html\r\n\r\nh\r\n"; the closing
// delimiter is left to the caller.
std::string part(const std::string& fields, const std::string& content, const std::string& boundary = "b") {
    return "--" + boundary + "\r\n" + fields + "\r\n" + content + "\r\n";
}

// The text part of a multipart mail is found in a beginning of the mail, which ends somewhere
// after 4 KiB: here its fields, its content and the delimiter line after it each come to lie
// across that end, in mails large enough to be read so.
TEST(MimeDocument, AMultipartMailReadAsFarAsItsTextShowsWhatTheWholeMailShows) {
    const std::string head = "From: a\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\npreamble\r\n";
    const std::string html = part("Content-Type: text/html; charset=h\r\n", "<p>html</p>");
    // Plain text, but an attachment: its charset "a" must not be the one reported when the shown
    // text follows it.
    const std::string attached = part("Content-Type: text/plain; charset=a\r\nContent-Disposition: attachment\r\n", "attached");
    const std::string text = part("Content-Type: text/plain; charset=\"shown\"\r\nContent-Transfer-Encoding: 8bit\r\n",
                                  "the text\r\nof two lines");
    // Encoded text has no place in the source, so with this part both readings must also agree
    // that textInSource has no value.
    const std::string qp = part("Content-Type: text/plain; charset=q\r\nContent-Transfer-Encoding: quoted-printable\r\n",
                                "caf=E9 =\r\nsoft");
    // 48 KiB of content, which makes the mails large while the text stays near their beginning.
    const std::string large = part("Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n",
                                   std::string(48 * 1024, 'A'));
    // One byte more each turn, so that everything after the filler moves step by step. The head is
    // 83 bytes and the filler part 34 more than its filler, so in the first case the text part
    // starts at 4017 for a filler of 3900 and at 4317 for 4200.
    for (std::size_t filler = 3900; filler <= 4200; ++filler) {
        const std::string before = part("Content-Type: image/png\r\n", std::string(filler, 'x'));
        // Besides text near the beginning, the cases have text behind the large part, no plain
        // text at all, a long epilogue, mails without a closing delimiter, and nested containers.
        // In the last one the inner boundary is "bb", so its delimiter "--bb" begins like the
        // outer "--b", and the inner container is ended only by an outer delimiter.
        const std::string cases[] = {
            head + before + text + large + "--b--\r\n",
            head + html + before + attached + text + large + "--b--\r\n",
            head + before + qp + large + "--b--\r\n",
            head + before + text + "--b--\r\n" + std::string(40 * 1024, 'e'),
            head + before + html + large,
            head + before + large + text,
            head + before + "--b\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n" + part("Content-Type: text/html\r\n", "h", "i") +
                part("Content-Type: text/plain; charset=inner\r\n", "inner text", "i") + "--i--\r\n" + large + "--b--\r\n",
            head + before + "--b\r\nContent-Type: multipart/alternative; boundary=bb\r\n\r\n" +
                part("Content-Type: text/plain; charset=inner\r\n", "inner text", "bb") + large + "--b--\r\n",
        };
        // The case number and the filler together name the exact mail that failed.
        for (std::size_t i = 0; i < std::size(cases); ++i)
            expectTextAsWhenReadWhole(cases[i], "case " + std::to_string(i) + ", filler " + std::to_string(filler));
    }
}

TEST(MimeDocument, ADocumentReadAsFarAsItsTextIsNotWrittenAgain) {
    // The 64 KiB part comes after the text, so a reading that stops at the text has not covered
    // the whole mail.
    const std::string mail = "Content-Type: multipart/mixed; boundary=b\r\n\r\n" +
                             part("Content-Type: text/plain\r\n", "text") +
                             part("Content-Type: image/png\r\n", std::string(64 * 1024, 'x')) + "--b--\r\n";
    MimeDocument partly(mail, MimeDocument::Extent::AsFarAsTheText);
    EXPECT_EQ(partly.text().bytes, "text");
    // Writing, replacing the text and re-encoding all need the whole mail. A partial document
    // refuses each of them with a logic_error, though it has just answered text().
    EXPECT_THROW(partly.toString(), std::logic_error);
    EXPECT_THROW(partly.setText("new"), std::logic_error);
    EXPECT_THROW(partly.reencodeToSevenBit(), std::logic_error);
    // The same mail read whole is written back byte for byte, so the refusals above come from the
    // extent and not from the mail.
    EXPECT_EQ(MimeDocument(mail).toString(), mail);
}

// Real mails in place of built ones: hasText, charset, text and its place in the source must not
// depend on how far the mail was read.
TEST(MimeDocument, EveryCorpusMailReadAsFarAsItsTextShowsWhatTheWholeMailShows) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    for (const auto& name : testsupport::Corpus::mails()) {
        std::ifstream file(testsupport::Corpus::folder() / name, std::ios::binary);
        expectTextAsWhenReadWhole({std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}, name);
    }
}

TEST(MimeDocument, TextInSourceOfEveryCorpusMailIsTheDecodedText) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    for (const auto& name : testsupport::Corpus::mails()) {
        std::ifstream file(testsupport::Corpus::folder() / name, std::ios::binary);
        // Kept in a variable because the view from textInSource points into it; a temporary would
        // be gone before the comparison.
        const std::string mail{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const MimeDocument document(mail);
        // Mails whose text is encoded or missing have no such place and are passed over.
        if (const auto inSource = document.textInSource()) {
            EXPECT_EQ(WithCrLfLineEnds(*inSource), document.text().bytes) << name;
        }
    }
}

}  // namespace
}  // namespace b2host
