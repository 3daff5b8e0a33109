// The PGP/MIME layouts of RFC 3156, assembled from what gpg made, as the reading tests receive
// them: entities (header fields and body) that nest, and whole mails.
#pragma once

#include <string>
#include <vector>

namespace reading::test {

// A text/plain entity in US-ASCII.
std::string TextEntity(const std::string& body);

// multipart/signed over the entity (as it stands, which the signature must cover) with the
// armoured detached signature.
std::string SignedEntity(const std::string& entity, const std::string& signature, const std::string& boundary = "=sig=");

// multipart/encrypted around the armoured message.
std::string EncryptedEntity(const std::string& armour, const std::string& boundary = "=enc=");

// multipart/mixed of the entities in order.
std::string MixedEntity(const std::vector<std::string>& parts, const std::string& boundary = "=mix=");

// A message/rfc822 entity carrying the mail.
std::string ForwardedEntity(const std::string& mail);

// The entity as a mail from Bob to Alice.
std::string MailOf(const std::string& entity, const std::string& subject = "PGP/MIME");

// The header fields MailOf puts in front of the entity.
std::string MailHeaders(const std::string& subject = "PGP/MIME");

}  // namespace reading::test
