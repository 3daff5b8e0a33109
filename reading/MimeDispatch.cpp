// Finding the PGP/MIME structures of a mail, at any depth and inside the mails it carries as
// message/rfc822 parts, and handing each to its verification or decryption.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mail/AsciiCase.h"
#include "mail/BkMail.h"
#include "mail/PgpMail.h"
#include "pgp/Tavik.h"
#include "reading/AmbiguousStructure.h"
#include "reading/EmbeddedMails.h"

namespace {

using Parts = std::vector<BkMail*>;

// Every part of the tree of that type and subtype (without regard to case), the mail itself
// included, in document order.
Parts FindAll(BkMail& mail, const char* type, const char* subtype) {
    // The end is asked for after the search, which rebuilds the list.
    const BkMail::Position first = mail.FindParts(type, subtype, BkMail::WalkAll);
    return Parts(first, mail.FoundPartsEnd());
}

bool IsSigned(const BkMail& part) {
    return ascii::EqualNoCase(part.ContentType(), "multipart") && ascii::EqualNoCase(part.ContentSubtype(), "signed");
}

bool IsEncrypted(const BkMail& part) {
    return ascii::EqualNoCase(part.ContentType(), "multipart") &&
           ascii::EqualNoCase(part.ContentSubtype(), "encrypted");
}

// Whether the part or any part below it is multipart/encrypted.
bool HoldsEncryptedPart(const BkMail& part) {
    std::vector<const BkMail*> open{&part};
    while (!open.empty()) {
        const BkMail* node = open.back();
        open.pop_back();
        if (IsEncrypted(*node)) return true;
        for (const BkMail* child = node->FirstPart(); child; child = child->NextPart()) open.push_back(child);
    }
    return false;
}

bool SignsEncryptedContent(const BkMail& part) {
    return part.FirstPart() && HoldsEncryptedPart(*part.FirstPart());
}

bool AnySignedPart(const BkMail&) {
    return true;
}

// Tries the encrypted parts in document order until one is decrypted; false when none was.
// Each call searches afresh: a decryption may have brought new encrypted parts to light, and a
// part that failed before (a cancelled passphrase, say) is tried again after every success.
bool DecryptNextPart(Tavik& engine, BkMail& mail, HWND window, PGPContextRef context) {
    for (BkMail* part : FindAll(mail, "multipart", "encrypted")) {
        if (engine.DecryptEncrypted(part, window, context)) return true;
    }
    return false;
}

// Verifies the wanted signed parts in document order. A verified part becomes multipart/mixed
// and loses the parts after its signature part; the search is then made again, and since
// nothing before the verified part changed, the walk goes on at the same place.
bool VerifySignedParts(Tavik& engine, BkMail& mail, HWND window, PGPContextRef context,
                       bool (*wanted)(const BkMail&)) {
    bool verified = false;
    Parts parts = FindAll(mail, "multipart", "signed");
    for (std::size_t i = 0; i < parts.size();) {
        BkMail& part = *parts[i];
        if (wanted(part) && engine.VerifySigned(&part, window, context)) verified = true;
        if (IsSigned(part)) {
            ++i;
        } else {
            parts = FindAll(mail, "multipart", "signed");
        }
    }
    return verified;
}

}  // namespace

bool Tavik::DecryptMime(HWND window, PGPContextRef context) {
    PgpMail* mail = GetMail();
    if (!mail) return false;
    m_wholeMail.assign(1, mail);
    // Looked for before any report is added: a report the plug-in wrote earlier and that the mail
    // carries again (forwarded, say) is no longer a result of this reading.
    m_imitatedReport = ImitatesReport(mail->ToString());
    const bool changed = DecryptMessage(mail, window, context, 0);
    m_wholeMail.clear();
    return changed;
}

bool Tavik::CoversWholeMail(const BkMail& part) const {
    return std::find(m_wholeMail.begin(), m_wholeMail.end(), &part) != m_wholeMail.end();
}

bool Tavik::DecryptMessage(BkMail* mail, HWND window, PGPContextRef context, unsigned depth) {
    // A mail that the host may split otherwise is left as it is, so that no report stands beside
    // content other than what it names.
    if (HasAmbiguousStructure(*mail)) return false;
    bool changed = DecryptParts(mail, window, context);
    if (depth == kEmbeddedMailLevels || HasAmbiguousStructure(*mail)) return changed;
    // Searched after the decryption, so that mails inside decrypted parts are found too.
    for (BkMail* part : FindAll(*mail, "message", "rfc822")) {
        const std::unique_ptr<BkMail> embedded(part->BodyAsMail());
        if (!embedded || !DecryptMessage(embedded.get(), window, context, depth + 1)) continue;
        // The part keeps its own header fields; only its body is the changed mail.
        const std::string text = embedded->ToString();
        part->ClearBody();
        part->AppendBody(text);
        changed = true;
    }
    return changed;
}

bool Tavik::DecryptParts(BkMail* mail, HWND window, PGPContextRef context) {
    bool result = false;
    // A decryption may bring to light an entity that the host splits otherwise; what it holds is
    // then not verified.
    while (!HasAmbiguousStructure(*mail)) {
        // A signature is checked over the bytes as they arrived: a signed part whose content
        // holds an encrypted part is verified before that part is decrypted, which would change
        // what the signature covers. Its encrypted part is still found by the next search.
        if (VerifySignedParts(*this, *mail, window, context, &SignsEncryptedContent)) result = true;
        if (!DecryptNextPart(*this, *mail, window, context)) break;
        result = true;
    }
    // Decryption comes before the other signatures, so that a signed mail that was encrypted as a
    // whole is verified in the same run. A signed part that was tried before its content was
    // decrypted and is still signed is tried again: what made it fail (its shape or its
    // signature part) is not changed by the decryption.
    if (!HasAmbiguousStructure(*mail) && VerifySignedParts(*this, *mail, window, context, &AnySignedPart)) {
        result = true;
    }
    return result;
}
