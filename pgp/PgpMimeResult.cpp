// PgpMimeResult: the two PGP/MIME structures.
#include "pgp/PgpMimeResult.h"

#include <memory>
#include <utility>

#include "mail/BkMail.h"
#include "pgp/PgpMimeBoundary.h"

namespace {

// Both operations first make a boundary from the texts that become parts, then build two parts and
// let BecomeMultipart swap them in for the mail's content. The caller must have taken the payload
// beforehand, because the composed body is cleared here.
constexpr char kSevenBit[] = "7bit";

template <class Text>
std::unique_ptr<BkMail> NewPart(const std::string& contentType, Text body) {
    auto part = std::make_unique<BkMail>();
    part->SetHeader("Content-Type", contentType);
    part->SetHeader("Content-Transfer-Encoding", kSevenBit);
    part->AppendBody(std::move(body));
    return part;
}

// What the mail held after its former parts (an epilogue, and whether a line break ended it) is
// the composed content's: it would stand in the clear after the closing delimiter.
void BecomeMultipart(BkMail& mail, const std::string& contentType, std::unique_ptr<BkMail> first,
                     std::unique_ptr<BkMail> second) {
    // Replaces the composed content's own type and encoding, which the payload already carries
    // inside the encrypted or signed entity.
    mail.SetHeader("Content-Type", contentType);
    mail.SetHeader("Content-Transfer-Encoding", kSevenBit);
    mail.ClearBody();
    mail.ClearEpilogue();
    mail.Multipart().ForgetClosing();
    mail.SetFirstPart(first.release());
    mail.AppendPart(second.release());
}

}  // namespace

void PgpMimeResult::MakeEncrypted(BkMail& mail, SharedText armoured) {
    // Both parts are made whole before the mail changes: nothing can fail once it has.
    const std::string boundary = PgpMimeBoundary::Make({armoured.View()});
    auto version = NewPart("application/pgp-encrypted", std::string("Version: 1\r\n"));
    auto message = NewPart("application/octet-stream", std::move(armoured));
    BecomeMultipart(
        mail, "multipart/encrypted;\r\n boundary=\"" + boundary + "\";\r\n protocol=\"application/pgp-encrypted\"",
        std::move(version), std::move(message));
}

void PgpMimeResult::MakeSigned(BkMail& mail, SharedText signedData, const std::string& signature,
                               const std::string& micalg) {
    const std::string boundary = PgpMimeBoundary::Make({signedData.View(), signature});
    auto entity = std::make_unique<BkMail>();
    entity->Parse(std::move(signedData), "");
    BecomeMultipart(mail,
                    "multipart/signed;\r\n boundary=\"" + boundary +
                        "\";\r\n protocol=\"application/pgp-signature\"; micalg=pgp-" + micalg,
                    std::move(entity), NewPart("application/pgp-signature", std::string(signature)));
}
