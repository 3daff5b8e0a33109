// PGP/MIME layouts for the reading tests.
#include "PgpMimeLayout.h"

#include "MailRoundTrip.h"

namespace reading::test {

std::string TextEntity(const std::string& body) {
    return "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + body;
}

// The entity goes in byte for byte, since any change would break the signature. The line break
// before the next delimiter belongs to the delimiter, not to the signed bytes. Only the
// signature's own line ends are converted.
std::string SignedEntity(const std::string& entity, const std::string& signature, const std::string& boundary) {
    return "Content-Type: multipart/signed; micalg=pgp-sha512; protocol=\"application/pgp-signature\";\r\n"
           "\tboundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n" + entity + "\r\n--" + boundary +
           "\r\nContent-Type: application/pgp-signature; name=\"signature.asc\"\r\n\r\n" + WithCrLfLineEnds(signature) +
           "\r\n--" + boundary + "--\r\n";
}

// The first part holds just the version, as RFC 3156 requires; the armour is the second part.
std::string EncryptedEntity(const std::string& armour, const std::string& boundary) {
    return "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=\"" + boundary +
           "\"\r\n\r\n--" + boundary + "\r\nContent-Type: application/pgp-encrypted\r\n\r\nVersion: 1\r\n\r\n--" +
           boundary + "\r\nContent-Type: application/octet-stream; name=\"encrypted.asc\"\r\n\r\n" + WithCrLfLineEnds(armour) +
           "\r\n--" + boundary + "--\r\n";
}

// Nested multiparts need different boundaries, or the inner closing delimiter would end the outer
// entity too. Without parts, only the closing delimiter follows the header.
std::string MixedEntity(const std::vector<std::string>& parts, const std::string& boundary) {
    std::string entity = "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    for (const std::string& part : parts) entity += "--" + boundary + "\r\n" + part + "\r\n";
    return entity + "--" + boundary + "--\r\n";
}

std::string ForwardedEntity(const std::string& mail) {
    return "Content-Type: message/rfc822\r\nContent-Disposition: inline\r\n\r\n" + mail;
}

// No empty line at the end: the entity appended by MailOf starts with its own Content-Type field,
// which belongs to the same header.
std::string MailHeaders(const std::string& subject) {
    return "From: Bob <bob@example.org>\r\nTo: Alice <alice@example.org>\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\n";
}

std::string MailOf(const std::string& entity, const std::string& subject) {
    return MailHeaders(subject) + entity;
}

}  // namespace reading::test
