// The hostile mails, each made when a test asks for it.
#include "HostileMails.h"

namespace hostile::test {

namespace {

// Builds the text of the mails as strings, from a common header that is left open so a builder can
// add its own Content-Type field and the blank line that ends the header. Small helpers write a
// multipart field, a plain mail or a mixed mail of equal parts, and the builders put these
// together by hand so that delimiters can clash, nest or be missing. Two lists at the end pair
// test names with builders; a mail's text comes into being when a test calls make().
constexpr char kCrLf[] = "\r\n";

// Ends the field's line but not the header: the caller adds further fields or the blank line.
std::string multipartField(const std::string& boundary) {
    return "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
}

// levels multiparts, each the only part of the one above; closed when closing says so.
std::string nestedMultiparts(int levels, bool closing) {
    std::string mail = hostileHeader();
    for (int i = 0; i < levels; ++i) {
        const std::string boundary = "=" + std::to_string(i) + "=";
        mail += multipartField(boundary) + "\r\n--" + boundary + "\r\n";
    }
    mail += "Content-Type: text/plain\r\n\r\ninnermost";
    for (int i = levels - 1; closing && i >= 0; --i) mail += "\r\n--=" + std::to_string(i) + "=--";
    return mail + kCrLf;
}

// The blank line right after each delimiter gives the part an empty header, so its body is just
// its number.
std::string siblings(int count) {
    std::string mail = hostileHeader() + multipartField("b") + kCrLf;
    for (int i = 0; i < count; ++i) mail += "--b\r\n\r\n" + std::to_string(i) + kCrLf;
    return mail + "--b--\r\n";
}

// No blank line follows a Subject, so the Content-Type of the next round still belongs to the
// header of the same embedded mail. That puts each mail inside the one before it, with no
// delimiters at all.
std::string embeddedMails(int levels) {
    std::string mail = hostileHeader();
    for (int i = 0; i < levels; ++i) mail += "Content-Type: message/rfc822\r\n\r\nSubject: " + std::to_string(i) + kCrLf;
    return mail + "Content-Type: text/plain\r\n\r\nend\r\n";
}

std::string plainMail(const std::string& body) {
    return hostileHeader() + "Content-Type: text/plain\r\n\r\n" + body;
}

// Lines of text up to size bytes in all.
std::string repeatedLines(const std::string& line, std::size_t size) {
    std::string body;
    body.reserve(size);
    while (body.size() + line.size() <= size) body += line;
    return body;
}

// One header line and one body line, so the mail is a little over twice kLongLine.
std::string longLines() {
    return hostileHeader() + "X-Long: " + std::string(kLongLine, 'h') + "\r\nContent-Type: text/plain\r\n\r\n" +
           std::string(kLongLine, 'b') + kCrLf;
}

// The s suffix makes the joined literals one std::string with its length known; as a plain char
// pointer the text would end at the first NUL. No digit may directly follow a \0 here, as it could
// be read as part of the escape.
std::string nulBytes() {
    using namespace std::string_literals;
    return hostileHeader() + "X-N\0l: a\0b\r\nContent-Type: multipart/mi\0ed; boundary=\"a\0b\"\r\n\r\n--a\0b\r\n"
                             "Content-Type: text/plain\r\n\r\nbo\0dy\r\n\0\r\n--a\0b--\r\n"s;
}

// With nothing between the quotes a delimiter line is a bare -- and the closing line is ----.
std::string emptyBoundary() {
    return hostileHeader() + multipartField("") + "\r\n--\r\n\r\none\r\n--\r\n\r\ntwo\r\n----\r\n";
}

// The inner boundary begins with the outer one: every inner delimiter is an outer one too.
std::string prefixBoundary() {
    return hostileHeader() + multipartField("a") + "\r\n--a\r\n" + multipartField("ab") +
           "\r\n--ab\r\n\r\ninner\r\n--ab--\r\n--a\r\n\r\nouter\r\n--a--\r\n";
}

// Both levels use r, so a delimiter line does not tell which of the two multiparts it belongs to.
std::string repeatedBoundary() {
    return hostileHeader() + multipartField("r") + "\r\n--r\r\n" + multipartField("r") +
           "\r\n--r\r\n\r\ninner\r\n--r--\r\n--r\r\n\r\nsecond\r\n--r--\r\n--r--\r\n";
}

// No --i-- is written: the outer delimiter --o has to end the inner multipart as well.
std::string innerWithoutClosing() {
    return hostileHeader() + multipartField("o") + "\r\n--o\r\n" + multipartField("i") +
           "\r\n--i\r\n\r\ninner\r\n--o\r\n\r\nouter\r\n--o--\r\n";
}

// The part brings its own header, blank line and body, without a last line end, which is added
// here. Boundaries inside it must not begin with m, or their delimiters would look like those of
// this level.
std::string mixedOf(const std::string& part, int count) {
    std::string mail = hostileHeader() + multipartField("m") + kCrLf;
    for (int i = 0; i < count; ++i) mail += "--m\r\n" + part + kCrLf;
    return mail + "--m--\r\n";
}

// Parts that look like PGP/MIME and hold a packet that says it is 4 GiB long.
std::string encryptedParts(int count) {
    return mixedOf("Content-Type: multipart/encrypted; boundary=e\r\n\r\n--e\r\nContent-Type: application/pgp-encrypted\r\n\r\n"
                   "Version: 1\r\n--e\r\nContent-Type: application/octet-stream\r\n\r\n" + armouredPacket("MESSAGE") + "--e--",
                   count);
}

// The packet is armouredPacket's default one, the same as in encryptedParts; just the armour lines
// call it a signature.
std::string signedParts(int count) {
    return mixedOf("Content-Type: multipart/signed; boundary=s\r\n\r\n--s\r\nContent-Type: text/plain\r\n\r\nhi\r\n--s\r\n"
                   "Content-Type: application/pgp-signature\r\n\r\n" + armouredPacket("SIGNATURE") + "--s--",
                   count);
}

// The blocks stand back to back in one text body. Each ends with a line end, so the next BEGIN
// line starts a line of its own.
std::string inlineBlocks(int count) {
    std::string body;
    for (int i = 0; i < count; ++i) body += armouredPacket("MESSAGE");
    return plainMail(body);
}

}  // namespace

// The empty line after BEGIN ends the armour's own header, which has no fields here.
std::string armouredPacket(const std::string& kind, const std::string& base64) {
    return "-----BEGIN PGP " + kind + "-----\r\n\r\n" + base64 + "\r\n-----END PGP " + kind + "-----\r\n";
}

std::string hostileHeader() {
    return "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: hostile\r\nMIME-Version: 1.0\r\n";
}

// Built on the first call and kept until the program ends, so the reference stays valid. The
// entries hold functions, so listing the cases does not make the mails.
const std::vector<HostileMail>& smallHostileMails() {
    static const std::vector<HostileMail> mails = {
        {"TenThousandNestedMultiparts", [] { return nestedMultiparts(10000, true); }},
        {"HundredThousandSiblingParts", [] { return siblings(100000); }},
        {"ThousandNestedEmbeddedMails", [] { return embeddedMails(1000); }},
        {"LongHeaderAndBodyLines", longLines},
        {"NulBytesInHeadersAndBodies", nulBytes, false},
        {"EmptyBoundary", emptyBoundary},
        {"BoundaryThatPrefixesAnother", prefixBoundary},
        {"RepeatedBoundary", repeatedBoundary},
        {"NoClosingDelimiterAtAnyLevel", [] { return nestedMultiparts(200, false); }},
        {"InnerMultipartWithoutItsClosingLine", innerWithoutClosing},
        {"TenThousandEncryptedParts", [] { return encryptedParts(10000); }},
        {"TenThousandSignedParts", [] { return signedParts(10000); }},
        {"TenThousandInlineBlocks", [] { return inlineBlocks(10000); }},
    };
    return mails;
}

// Kept apart from the small cases so that a test program with a longer timeout can run them. The
// first has lines of 78 bytes with their CR LF, the second lines of two bytes, hence 39 times as
// many.
const std::vector<HostileMail>& largeHostileMails() {
    static const std::vector<HostileMail> mails = {
        {"LargeMail", [] { return plainMail(repeatedLines(std::string(76, 'x') + kCrLf, kLargeMail)); }},
        {"LargeMailOfEmptyLines", [] { return plainMail(repeatedLines(kCrLf, kLargeMail)); }},
    };
    return mails;
}

}  // namespace hostile::test
