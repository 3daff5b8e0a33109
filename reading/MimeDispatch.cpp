// Finding the PGP/MIME structures of a mail, at any depth and inside the mails it carries as
// message/rfc822 parts, and handing each to its verification or decryption.
#include <algorithm>
#include <map>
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

// How often each part has been tried in this run and not handled. An encrypted part is tried once
// more after a later success (a cancelled passphrase, say, may be answered then), and a signed part
// over encrypted content once before each decryption, but neither after every one: a mail of many
// parts that fail and many that succeed would cost a decode for each pair.
using Tries = std::map<const BkMail*, unsigned>;
constexpr unsigned kTriesPerEncryptedPart = 2;

// Only the parts still in the tree are kept: a decryption or a verification deletes parts, and a
// part made later may take the address of one of them. Called after each search, when every part
// made since the last call is in the tree (if it is a part of the kind searched for at all).
void KeepPartsInTree(Tries& tries, const Parts& parts) {
    Tries kept;
    for (const BkMail* part : parts) {
        if (const auto it = tries.find(part); it != tries.end()) kept.insert(*it);
    }
    tries.swap(kept);
}

// Tries the encrypted parts in document order until one is decrypted, and returns it; null when
// none was.
// Each call searches afresh: a decryption may have brought new encrypted parts to light, and a
// part that failed before is tried again after a success, up to kTriesPerEncryptedPart times.
BkMail* DecryptNextPart(Tavik& engine, BkMail& mail, HWND window, PGPContextRef context, Tries& failures) {
    const Parts parts = FindAll(mail, "multipart", "encrypted");
    KeepPartsInTree(failures, parts);
    for (BkMail* part : parts) {
        unsigned& failed = failures[part];
        if (failed == kTriesPerEncryptedPart) continue;
        if (engine.DecryptEncrypted(part, window, context)) return part;
        ++failed;
    }
    return nullptr;
}

// Verifies the wanted signed parts in document order, each once for as long as tried (when given)
// remembers it; the parts verified are added to verified (when given). A verified part becomes
// multipart/mixed and loses the parts after its signature part; the search is then made again,
// and since nothing before the verified part changed, the walk goes on at the same place.
bool VerifySignedParts(Tavik& engine, BkMail& mail, HWND window, PGPContextRef context,
                       bool (*wanted)(const BkMail&), Tries* tried = nullptr, Parts* verified = nullptr) {
    bool any = false;
    Parts parts = FindAll(mail, "multipart", "signed");
    if (tried) KeepPartsInTree(*tried, parts);
    for (std::size_t i = 0; i < parts.size();) {
        BkMail& part = *parts[i];
        if (!(tried && tried->count(&part)) && wanted(part)) {
            if (engine.VerifySigned(&part, window, context)) {
                any = true;
                if (verified) verified->push_back(&part);
            }
            if (tried) ++(*tried)[&part];
        }
        if (IsSigned(part)) {
            ++i;
        } else {
            parts = FindAll(mail, "multipart", "signed");
            if (tried) KeepPartsInTree(*tried, parts);
        }
    }
    return any;
}

}  // namespace

bool Tavik::DecryptMime(HWND window, PGPContextRef context) {
    PgpMail* mail = GetMail();
    if (!mail) return false;
    m_wholeMail.assign(1, mail);
    // Looked for before any report is added: a report the plug-in wrote earlier and that the mail
    // carries again (forwarded, say) is no longer a result of this reading.
    m_imitatedReport = ImitatesReport(*mail);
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
    Tries decryptions, verifications;
    // A decryption may bring to light an entity that the host splits otherwise; what it holds is
    // then not verified. After the mail as a whole, only the parts that a step changed are looked
    // at: looking at the whole mail after each step would cost a walk of it per decryption.
    bool ambiguous = HasAmbiguousStructure(*mail);
    while (!ambiguous) {
        // A signature is checked over the bytes as they arrived: a signed part whose content
        // holds an encrypted part is verified before that part is decrypted, which would change
        // what the signature covers. Its encrypted part is still found by the next search.
        Parts verified;
        if (VerifySignedParts(*this, *mail, window, context, &SignsEncryptedContent, &verifications, &verified)) {
            result = true;
        }
        // Looked at now: the decryption may delete them.
        ambiguous =
            std::any_of(verified.begin(), verified.end(), [](BkMail* part) { return HasAmbiguousStructure(*part); });
        BkMail* decrypted = DecryptNextPart(*this, *mail, window, context, decryptions);
        if (!decrypted) break;
        result = true;
        // The encrypted message is out of the mail: the text it was read from goes with it where
        // little else of that text is left.
        mail->ReleaseUnusedText();
        ambiguous = ambiguous || HasAmbiguousStructure(*decrypted);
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
