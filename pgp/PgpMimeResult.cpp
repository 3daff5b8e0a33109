// PgpMimeResult: the two PGP/MIME structures.
#include "pgp/PgpMimeResult.h"

#include <memory>
#include <utility>

#include "mail/BkMail.h"
#include "pgp/PgpMimeBoundary.h"

namespace {

constexpr char kSevenBit[] = "7bit";

std::unique_ptr<BkMail> NewPart(const std::string& contentType, std::string body) {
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
    const std::string boundary = PgpMimeBoundary::Make({armoured.View()});
    auto message = NewPart("application/octet-stream", "");
    BkMail& body = *message;
    BecomeMultipart(
        mail, "multipart/encrypted;\r\n boundary=\"" + boundary + "\";\r\n protocol=\"application/pgp-encrypted\"",
        NewPart("application/pgp-encrypted", "Version: 1\r\n"), std::move(message));
    body.AppendBody(std::move(armoured));
}

void PgpMimeResult::MakeSigned(BkMail& mail, SharedText signedData, const std::string& signature,
                               const std::string& micalg) {
    const std::string boundary = PgpMimeBoundary::Make({signedData.View(), signature});
    auto entity = std::make_unique<BkMail>();
    entity->Parse(std::move(signedData), "");
    BecomeMultipart(mail,
                    "multipart/signed;\r\n boundary=\"" + boundary +
                        "\";\r\n protocol=\"application/pgp-signature\"; micalg=pgp-" + micalg,
                    std::move(entity), NewPart("application/pgp-signature", signature));
}
