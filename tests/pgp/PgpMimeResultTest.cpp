// PgpMimeResult: the multipart/encrypted form a composed mail is turned into, and where it holds
// the armoured message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "mail/BkMail.h"
#include "pgp/PgpMimeResult.h"

namespace {

const std::string kArmoured = "-----BEGIN PGP MESSAGE-----\r\n\r\nhQEMA\r\n=abcd\r\n-----END PGP MESSAGE-----\r\n";

// The mail lets go of the text its former body and parts were read from, and holds the message
// where it was handed in, until the mail goes: a large mail's text is then never held beside the
// SDK's output and a copy of it.
TEST(PgpMimeResult, AnEncryptedMailHoldsItsMessageInPlaceAndLetsGoOfItsFormerText) {
    auto source = std::make_shared<const std::string>(
        "From: a@example.org\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\npreamble\r\n"
        "--m\r\n\r\nsecret\r\n--m--\r\nepilogue\r\n");
    const std::weak_ptr<const std::string> former = source;
    auto mail = std::make_unique<BkMail>();
    mail->Parse(std::move(source), "");
    auto armoured = std::make_shared<const std::string>(kArmoured);
    const std::weak_ptr<const std::string> message = armoured;
    PgpMimeResult::MakeEncrypted(*mail, SharedText(std::move(armoured)));
    EXPECT_TRUE(former.expired());
    ASSERT_FALSE(message.expired());
    const char* const messageBytes = message.lock()->data();
    bool inPlace = false;
    mail->ReadPieces([&](std::string_view piece) { inPlace = inPlace || piece.data() == messageBytes; });
    EXPECT_TRUE(inPlace);
    const std::string& b = mail->Boundary();
    EXPECT_EQ(mail->ToString(),
              "From: a@example.org\r\nContent-Type: multipart/encrypted;\r\n boundary=\"" + b +
                  "\";\r\n protocol=\"application/pgp-encrypted\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n--" + b +
                  "\r\nContent-Type: application/pgp-encrypted\r\nContent-Transfer-Encoding: 7bit\r\n\r\nVersion: 1\r\n"
                  "\r\n--" + b + "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" +
                  kArmoured + "\r\n--" + b + "--\r\n");
    mail.reset();
    EXPECT_TRUE(message.expired());
}

}  // namespace
