// PgpMimeResult: the multipart/encrypted form a composed mail is turned into, and when it takes
// the armoured message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mail/BkMail.h"
#include "pgp/PgpMimeResult.h"

namespace {

const std::string kArmoured = "-----BEGIN PGP MESSAGE-----\r\n\r\nhQEMA\r\n=abcd\r\n-----END PGP MESSAGE-----\r\n";

// The message is taken once, after the mail has let go of the text its former body and parts were
// read from: a large mail's text is then never held beside the SDK's output and its copy.
TEST(PgpMimeResult, AnEncryptedMailTakesItsMessageOnceItsFormerTextIsGone) {
    auto source = std::make_shared<const std::string>(
        "From: a@example.org\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\npreamble\r\n"
        "--m\r\n\r\nsecret\r\n--m--\r\nepilogue\r\n");
    const std::weak_ptr<const std::string> former = source;
    BkMail mail;
    mail.Parse(std::move(source), "");
    int takes = 0;
    PgpMimeResult::MakeEncrypted(mail, kArmoured, [&] {
        ++takes;
        EXPECT_TRUE(former.expired());
        return kArmoured;
    });
    EXPECT_EQ(takes, 1);
    const std::string& b = mail.Boundary();
    EXPECT_EQ(mail.ToString(),
              "From: a@example.org\r\nContent-Type: multipart/encrypted;\r\n boundary=\"" + b +
                  "\";\r\n protocol=\"application/pgp-encrypted\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n--" + b +
                  "\r\nContent-Type: application/pgp-encrypted\r\nContent-Transfer-Encoding: 7bit\r\n\r\nVersion: 1\r\n"
                  "\r\n--" + b + "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" +
                  kArmoured + "\r\n--" + b + "--\r\n");
}

}  // namespace
