// Finding the PGP/MIME structures of a mail: at the top and at any depth, in any letter case,
// inside forwarded mails; the order in which encrypted parts are tried; and signatures over
// encrypted content, which are checked over the bytes as they arrived.
#include <gtest/gtest.h>

#include "AliceReads.h"
#include "KeyWeb.h"
#include "PgpMimeLayout.h"
#include "Reader.h"

namespace reading::test {
namespace {

std::string Entity(const std::string& words) {
    return TextEntity(words + "\r\n");
}

class Dispatch : public AliceReads {
protected:
    std::string Encrypted(const std::string& entity) const { return EncryptedEntity(web.encrypted(entity)); }
};

size_t CountOf(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

TEST_F(Dispatch, AMailWithoutPgpMimeIsNotWrittenBack) {
    EXPECT_FALSE(reader.decryptMime(MailOf(Entity("Nothing to do."))));
    EXPECT_FALSE(reader.decryptMime(MailOf(MixedEntity({Entity("one"), Entity("two")}))));
}

TEST_F(Dispatch, TypesAreFoundInAnyLetterCase) {
    std::string signedMail = MailOf(Signed(Entity("Signed.")));
    signedMail.replace(signedMail.find("multipart/signed"), 16, "Multipart/SIGNED");
    const auto verified = reader.decryptMime(signedMail);
    ASSERT_TRUE(verified);
    EXPECT_EQ(ReportIn(*verified), GoodReport(web.userId(Person::Bob)) + Footer());

    std::string encryptedMail = MailOf(MixedEntity({Entity("Before."), Encrypted(Entity("Secret."))}));
    encryptedMail.replace(encryptedMail.find("multipart/encrypted"), 19, "MULTIPART/Encrypted");
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto decrypted = reader.decryptMime(encryptedMail);
    ASSERT_TRUE(decrypted);
    EXPECT_NE(decrypted->find("Secret."), std::string::npos);
}

// A part that could not be decrypted is tried again after every later success; its cancelled
// passphrase dialog is shown again.
TEST_F(Dispatch, AFailedPartIsTriedAgainAfterALaterSuccess) {
    const std::string mail = MailOf(MixedEntity({Encrypted(Entity("First secret.")), Encrypted(Entity("Second secret."))}));
    reader.dialogs().cancelPassphrase();
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto result = reader.decryptMime(mail);
    ASSERT_TRUE(result);
    EXPECT_NE(result->find("First secret."), std::string::npos);
    EXPECT_NE(result->find("Second secret."), std::string::npos);
    EXPECT_EQ(reader.passphraseDialogs().size(), 3u);
}

TEST_F(Dispatch, APartThatCannotBeDecryptedStaysWhileTheOthersAreDecrypted) {
    const std::string forSomeoneElse = EncryptedEntity(web.encrypted(Entity("For Eve."), std::nullopt, Person::Eve), "=eve=");
    const std::string mail = MailOf(MixedEntity({forSomeoneElse, Encrypted(Entity("For Alice."))}));
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto result = reader.decryptMime(mail);
    ASSERT_TRUE(result);
    EXPECT_NE(result->find(forSomeoneElse), std::string::npos);
    EXPECT_NE(result->find("For Alice."), std::string::npos);
}

// The signature covers the encrypted part as it arrived; decrypting it first would make every
// such signature bad.
TEST_F(Dispatch, ASignatureOverAnEncryptedPartIsCheckedBeforeThePartIsDecrypted) {
    const std::string content = MixedEntity({Entity("Signed and partly encrypted."), Encrypted(Entity("The secret part."))});
    const std::string mail = MailOf(Signed(content));
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto result = reader.decryptMime(mail);
    ASSERT_TRUE(result);
    EXPECT_EQ(ReportIn(*result), GoodReport(web.userId(Person::Bob)) + Footer());
    EXPECT_NE(result->find("The secret part."), std::string::npos);

    std::string tampered = mail;
    tampered[tampered.find("partly encrypted")] = 'P';
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto bad = reader.decryptMime(tampered);
    ASSERT_TRUE(bad);
    EXPECT_NE(ReportIn(*bad)->find("WARNING: Bad signature from user Bob <bob@example.org>."), std::string::npos);
    EXPECT_NE(bad->find("The secret part."), std::string::npos);
}

// Each signature is checked before anything inside what it covers is changed.
TEST_F(Dispatch, ASignedPartInsideASignedPartIsCheckedAfterTheOuterOne) {
    const std::string inner = Signed(Entity("Signed by Carol."), Person::Carol);
    const auto result = reader.decryptMime(MailOf(Signed(MixedEntity({Entity("Bob forwards:"), inner}))));
    ASSERT_TRUE(result);
    EXPECT_EQ(CountOf(*result, "Good signature from user Bob <bob@example.org>."), 1u);
    EXPECT_EQ(CountOf(*result, "Good signature from user Carol <carol@example.org>."), 1u);
    EXPECT_EQ(CountOf(*result, "Bad signature"), 0u);
}

// The signed part that stood third is gone with the signature part, and is not verified.
TEST_F(Dispatch, ASignedPartAfterTheSignatureGoesWithIt) {
    const std::string entity = Entity("Signed.");
    std::string outer = Signed(entity);
    outer.insert(outer.rfind("--=sig=--"), "--=sig=\r\n" + Signed(Entity("Third."), Person::Eve) + "\r\n");
    const auto result = reader.decryptMime(MailOf(outer));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->find("Third."), std::string::npos);
    EXPECT_EQ(ReportIn(*result), GoodReport(web.userId(Person::Bob)) + Footer());
}

TEST_F(Dispatch, AForwardedSignedMailIsVerifiedAndOneWithNothingToDoStaysByteForByte) {
    const std::string plain = "From: Carol <carol@example.org>\r\nSubject: plain\r\n\r\nNothing\r\n  to   do.\r\n";
    const std::string forwardedSigned = MailOf(Signed(Entity("Signed, then forwarded.")), "signed");
    const std::string mail = MailOf(MixedEntity({Entity("Two forwarded mails."), ForwardedEntity(forwardedSigned),
                                                 ForwardedEntity(plain)}));
    const auto result = reader.decryptMime(mail);
    ASSERT_TRUE(result);
    EXPECT_NE(result->find(ForwardedEntity(plain)), std::string::npos);
    EXPECT_EQ(result->find(ForwardedEntity(forwardedSigned)), std::string::npos);
    // The forwarded mail is signed, not the one that forwards it.
    EXPECT_EQ(ReportIn(*result), OfPart(GoodReport(web.userId(Person::Bob))) + Footer());
    EXPECT_NE(result->find("Content-Type: message/rfc822\r\nContent-Disposition: inline\r\n\r\n" + MailHeaders("signed") +
                           "Content-Type: multipart/mixed; boundary=\"=sig=\""),
              std::string::npos);
}

// Embedded mails are followed 32 levels deep; deeper ones stay as they are.
TEST_F(Dispatch, EmbeddedMailsAreFollowedThirtyTwoLevelsDeep) {
    std::string mail = MailOf(Signed(Entity("At the bottom.")));
    for (int level = 1; level <= 33; ++level) {
        mail = MailOf(ForwardedEntity(mail), "level " + std::to_string(level));
        const auto result = reader.decryptMime(mail);
        if (level <= 32) {
            ASSERT_TRUE(result) << level;
            EXPECT_EQ(ReportIn(*result), OfPart(GoodReport(web.userId(Person::Bob))) + Footer()) << level;
        } else {
            EXPECT_FALSE(result);
        }
    }
}

}  // namespace
}  // namespace reading::test
