// multipart/encrypted parts that gpg encrypted to Alice, read by the plug-in: the decrypted
// entity in place of the part, the report of a signature that came with it, the passphrase
// dialogs, and the messages it refuses.
#include <gtest/gtest.h>

#include "AliceReads.h"
#include "KeyWeb.h"
#include "MailRoundTrip.h"
#include "PgpMimeLayout.h"
#include "Reader.h"

namespace reading::test {
namespace {

using pgpsdk::PassphraseKind;

// The lines end in CRLF as in a mail, because the tests compare the result byte for byte and sign
// this very string.
const std::string kEntity = TextEntity("Hello Alice,\r\n\r\nthis is secret.\r\n\r\nBob\r\n");

// The mail expected back, for comparison as a whole. The default boundary is the one
// EncryptedEntity uses, so a match shows that the outer boundary is kept while the type becomes
// multipart/mixed. Headers come from MailHeaders() with the same default subject as MailOf, so
// both sides start alike.
std::string MixedMail(const std::vector<std::string>& parts, const std::string& boundary = "=enc=") {
    std::string mail = MailHeaders() + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    // The CRLF after a part belongs to the next boundary line. A part that itself ends in CRLF is
    // therefore followed by an empty line.
    for (const std::string& part : parts) mail += "--" + boundary + "\r\n" + part + "\r\n";
    return mail + "--" + boundary + "--\r\n";
}

// The fixture's reader and web come from AliceReads; deriving from it gives these tests a suite
// name of their own.
class EncryptedPart : public AliceReads {};

TEST_F(EncryptedPart, TheDecryptedEntityTakesThePlaceOfTheEncryptedOnes) {
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto result = reader.decryptMime(MailOf(EncryptedEntity(web.encrypted(kEntity))));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, MixedMail({kEntity}));
    const auto dialogs = reader.passphraseDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].passphraseKind, PassphraseKind::Decryption);
    // Encrypted to Alice alone, the message leaves one key to offer. The assertion also guards the
    // index below.
    ASSERT_EQ(dialogs[0].candidates.size(), 1u);
    EXPECT_EQ(dialogs[0].candidates[0].userId, web.userId(Person::Alice));
}

TEST_F(EncryptedPart, ASignatureInTheMessageIsReportedAfterTheEntity) {
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto result = reader.decryptMime(MailOf(EncryptedEntity(web.encrypted(kEntity, Person::Bob))));
    ASSERT_TRUE(result);
    // Bob signs at noon UTC on 2026-01-01, the default day of GoodReport, so no date is passed.
    EXPECT_EQ(*result, MixedMail({kEntity, "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
                                           "Content-Transfer-Encoding: 8bit\r\n\r\n" +
                                               GoodReport(web.userId(Person::Bob)) + Footer()}));
}

// A signed mail encrypted as a whole (RFC 3156, section 6.1) is verified once decrypted.
TEST_F(EncryptedPart, ASignedEntityInsideIsVerifiedInTheSameRun) {
    // The signature is made over the same bytes that are then wrapped; a changed line end in
    // either would turn the good report into a bad one.
    const std::string signedEntity = SignedEntity(kEntity, web.detachedSignature(Person::Bob, kEntity));
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto result = reader.decryptMime(MailOf(EncryptedEntity(web.encrypted(signedEntity))));
    ASSERT_TRUE(result);
    // The inner multipart/signed comes out as multipart/mixed under its own boundary, with the
    // signed entity first and unchanged.
    EXPECT_NE(result->find("Content-Type: multipart/mixed; boundary=\"=sig=\"\r\n\r\n--=sig=\r\n" + kEntity), std::string::npos)
        << *result;
    EXPECT_EQ(ReportIn(*result), GoodReport(web.userId(Person::Bob)) + Footer());
}

// Nothing decrypted: the job writes nothing back, so the mail stays as it was.
TEST_F(EncryptedPart, ACancelledPassphraseLeavesThePart) {
    // No answer is scripted, which stands for cancelling; the dialog is still recorded, as the
    // next line checks.
    EXPECT_FALSE(reader.decryptMime(MailOf(EncryptedEntity(web.encrypted(kEntity)))));
    EXPECT_EQ(reader.passphraseDialogs().size(), 1u);
}

TEST_F(EncryptedPart, AWrongPassphraseIsAskedForThreeTimesAndThenLeavesThePart) {
    // One answer more than the three dialogs expected, so the asking ends at the limit and not for
    // want of an answer.
    for (int i = 0; i < 4; ++i) reader.dialogs().answerPassphrase("not the passphrase");
    EXPECT_FALSE(reader.decryptMime(MailOf(EncryptedEntity(web.encrypted(kEntity)))));
    const auto dialogs = reader.passphraseDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    // Attempts count from 1, the vector from 0: attempt 3 is dialogs[2].
    for (int attempt = 1; attempt <= 3; ++attempt) EXPECT_EQ(dialogs[attempt - 1].attempt, attempt);
}

TEST_F(EncryptedPart, AMessageEncryptedWithAPassphraseAsksForItInItsOwnDialog) {
    reader.dialogs().answerPassphrase("the shared secret");
    const auto result =
        reader.decryptMime(MailOf(EncryptedEntity(web.encryptedWithPassphrase(kEntity, "the shared secret"))));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, MixedMail({kEntity}));
    const auto dialogs = reader.passphraseDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // The single dialog is of the Conventional kind, so Alice's key passphrase was not asked for
    // as well.
    EXPECT_EQ(dialogs[0].passphraseKind, PassphraseKind::Conventional);
}

// Without integrity protection the text may have been changed on the way: it is not shown.
TEST_F(EncryptedPart, AMessageWithoutIntegrityProtectionIsRefused) {
    // The right passphrases are scripted here and below, since a cancelled dialog would also give
    // no result and hide whether the message was refused.
    for (int i = 0; i < 2; ++i) reader.dialogs().answerPassphrase(kAlicePassphrase);
    EXPECT_FALSE(reader.decryptMime(MailOf(EncryptedEntity(web.encryptedWithoutIntegrity(kEntity)))));
    reader.dialogs().answerPassphrase("the shared secret");
    EXPECT_FALSE(reader.decryptMime(
        MailOf(EncryptedEntity(web.encryptedWithPassphrase(kEntity, "the shared secret", false)))));
}

TEST_F(EncryptedPart, TheDecryptedTextEndsAtItsFirstNulByte) {
    // The length must be given, or the string would end at the NUL: 42 bytes of header and empty
    // line, 6 of "before", the NUL, and 7 of "after" with its CRLF make 56.
    const std::string entity = std::string("Content-Type: application/octet-stream\r\n\r\nbefore\0after\r\n", 56);
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto result = reader.decryptMime(MailOf(EncryptedEntity(web.encrypted(entity))));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, MixedMail({"Content-Type: application/octet-stream\r\n\r\nbefore"}));
}

TEST_F(EncryptedPart, OtherShapesAreLeftAlone) {
    const std::string armour = WithCrLfLineEnds(web.encrypted(kEntity));
    // These entities are written out by hand, because EncryptedEntity takes only the armour and a
    // boundary and cannot vary the parts.
    const std::string head = "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=b\r\n\r\n";
    const std::string control = "Content-Type: application/pgp-encrypted\r\n\r\nVersion: 1\r\n";
    const std::string data = "Content-Type: application/octet-stream\r\n\r\n" + armour;
    const std::string cases[] = {
        // the control part's type in capitals
        head + "--b\r\nContent-Type: Application/PGP-Encrypted\r\n\r\nVersion: 1\r\n\r\n--b\r\n" + data + "\r\n--b--\r\n",
        // the parts the other way round
        head + "--b\r\n" + data + "\r\n--b\r\n" + control + "\r\n--b--\r\n",
        // no data part
        head + "--b\r\n" + control + "\r\n--b--\r\n",
        // no armour in the data part
        head + "--b\r\n" + control + "\r\n--b\r\nContent-Type: application/octet-stream\r\n\r\nnone\r\n--b--\r\n",
    };
    for (const std::string& entity : cases) EXPECT_FALSE(reader.decryptMime(MailOf(entity))) << entity;
    // With no passphrase scripted, a cancelled dialog would pass the loop too. That no dialog
    // appeared for any of the four shows that decryption never got as far as asking.
    EXPECT_TRUE(reader.passphraseDialogs().empty());
}

}  // namespace
}  // namespace reading::test
