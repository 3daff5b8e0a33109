// multipart/signed parts that gpg signed, read by the plug-in: the result mail, the report of
// each kind of signature and signer, and the shapes that are left alone.
#include <gtest/gtest.h>

#include "AliceReads.h"
#include "KeyWeb.h"
#include "MailRoundTrip.h"
#include "PgpMimeLayout.h"
#include "Reader.h"

namespace reading::test {
namespace {

const std::string kEntity = TextEntity("Hello Alice,\r\n\r\nthis is signed.\r\n\r\nBob\r\n");

std::string SignedBy(Person signer, const std::string& entity = kEntity) {
    return MailOf(SignedEntity(entity, KeyWeb::shared().detachedSignature(signer, entity)));
}

class SignedPart : public AliceReads {};

TEST_F(SignedPart, AGoodSignatureKeepsTheContentAndReplacesTheSignatureByTheReport) {
    const auto result = reader.decryptMime(SignedBy(Person::Bob));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, MailHeaders() + "Content-Type: multipart/mixed; boundary=\"=sig=\"\r\n\r\n--=sig=\r\n" + kEntity +
                           "\r\n--=sig=\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n"
                           "Content-Transfer-Encoding: 8bit\r\n\r\n" +
                           GoodReport("Bob <bob@example.org>") + Footer() + "\r\n--=sig=--\r\n");
    EXPECT_TRUE(reader.log().empty());
}

const char kNotCertified[] =
    "WARNING: Nobody you trust has certified this key; the signature may not be from the user it names.";

// Only a fully valid key, or the user's own, gets the report without a warning.
TEST_F(SignedPart, AGoodSignatureWarnsOnceWhenItsKeyIsNotFullyValid) {
    struct Case {
        Person signer;
        const char* warning;
    };
    const Case cases[] = {
        {Person::Bob, ""},
        {Person::Alice, ""},
        {Person::Carol, kNotCertified},
        {Person::Mallory, kNotCertified},
        {Person::Dora, "WARNING: The signing key is disabled."},
        {Person::Oscar, "WARNING: The signing key has expired."},
    };
    for (const Case& c : cases) {
        const auto result = reader.decryptMime(SignedBy(c.signer));
        ASSERT_TRUE(result) << web.userId(c.signer);
        const bool early = KeyWeb::signingTimeOf(c.signer) == kEarlySigningTime;
        EXPECT_EQ(ReportIn(*result), GoodReport(web.userId(c.signer), c.warning, early ? "2025/06/01" : "2026/01/01") +
                                         Footer())
            << web.userId(c.signer);
    }
}

// The SDK layer may also report such a signature bad; it is never called good without the warning.
TEST_F(SignedPart, ASignatureMadeBeforeItsKeyWasRevokedIsNotReportedGoodWithoutAWarning) {
    const auto result = reader.decryptMime(MailOf(SignedEntity(web.ritasEntity(), web.ritasSignature())));
    ASSERT_TRUE(result);
    const auto report = ReportIn(*result);
    const std::string warned =
        GoodReport(web.userId(Person::Rita), "WARNING: The signing key has been revoked.", "2025/06/01") + Footer();
    const std::string bad = "This mail is signed in PGP MIME format.\r\n"
                            "WARNING: Bad signature from user Rita <rita@example.org>.\r\n"
                            "Signature doesn't match mail contents!\r\n" + Footer();
    EXPECT_TRUE(report == warned || report == bad) << *report;
}

// User IDs are UTF-8: the name reaches the UTF-8 report as it is, not converted a second time.
TEST_F(SignedPart, ANameOutsideAsciiStandsInTheReportAsWritten) {
    const auto result = reader.decryptMime(SignedBy(Person::Jurgen));
    ASSERT_TRUE(result);
    EXPECT_EQ(ReportIn(*result), GoodReport("J\xc3\xbcrgen <juergen@example.org>") + Footer());
}

// A user ID is whatever its maker typed: its line break must not start a line of the report.
TEST_F(SignedPart, AUserIdCannotAddALineToTheReport) {
    const auto result = reader.decryptMime(SignedBy(Person::Forger));
    ASSERT_TRUE(result);
    EXPECT_EQ(ReportIn(*result),
              GoodReport("Forger <forger@example.org>??Good signature from user Bob <bob@example.org>.") + Footer());
}

TEST_F(SignedPart, OneChangedByteOfTheSignedPartMakesTheSignatureBad) {
    const std::string mail = SignedBy(Person::Bob);
    for (const char* changed : {"this is signed.", "charset=us-ascii"}) {
        std::string tampered = mail;
        const auto at = tampered.find(changed);
        tampered[at] = static_cast<char>(tampered[at] ^ 0x20);
        const auto result = reader.decryptMime(tampered);
        ASSERT_TRUE(result) << changed;
        EXPECT_EQ(ReportIn(*result), "This mail is signed in PGP MIME format.\r\n"
                                     "WARNING: Bad signature from user Bob <bob@example.org>.\r\n"
                                     "Signature doesn't match mail contents!\r\n" +
                                         Footer())
            << changed;
    }
}

TEST_F(SignedPart, ASignerWhoseKeyIsMissingIsNamedByKeyId) {
    const auto result = reader.decryptMime(SignedBy(Person::Eve));
    ASSERT_TRUE(result);
    const std::string keyId = "0x" + web.fingerprint(Person::Eve).substr(24);
    EXPECT_EQ(ReportIn(*result), "This mail is signed in PGP MIME format.\r\nUnknown, KeyID=" + keyId +
                                     ".\r\nThe Public Key for decrypting was not found." + Footer());
}

TEST_F(SignedPart, PartsAfterTheSignatureGoWithIt) {
    const std::string signature = web.detachedSignature(Person::Bob, kEntity);
    std::string entity = SignedEntity(kEntity, signature);
    entity.insert(entity.rfind("--=sig=--"), "--=sig=\r\nContent-Type: text/plain\r\n\r\nA list footer.\r\n");
    const auto result = reader.decryptMime(MailOf(entity));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->find("A list footer."), std::string::npos);
    EXPECT_EQ(ReportIn(*result), GoodReport("Bob <bob@example.org>") + Footer());
}

// A part the plug-in does not take for a signed entity stays as it was, and nothing is written.
TEST_F(SignedPart, OtherShapesAreLeftAlone) {
    const std::string signature = WithCrLfLineEnds(web.detachedSignature(Person::Bob, kEntity));
    const std::string head = "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=b\r\n\r\n";
    const std::string signaturePart = "Content-Type: application/pgp-signature\r\n\r\n" + signature;
    const std::string cases[] = {
        // the signature part's type in capitals
        head + "--b\r\n" + kEntity + "\r\n--b\r\nContent-Type: Application/PGP-Signature\r\n\r\n" + signature + "\r\n--b--\r\n",
        // no armour in the signature part
        head + "--b\r\n" + kEntity + "\r\n--b\r\nContent-Type: application/pgp-signature\r\n\r\nnone\r\n--b--\r\n",
        // the signature first
        head + "--b\r\n" + signaturePart + "\r\n--b\r\n" + signaturePart + "\r\n--b--\r\n",
        // no signature part
        head + "--b\r\n" + kEntity + "\r\n--b--\r\n",
        // no parts at all
        head + "--c\r\n" + kEntity + "\r\n--c--\r\n",
    };
    for (const std::string& entity : cases) EXPECT_FALSE(reader.decryptMime(MailOf(entity))) << entity;
}

TEST(SignedPartInJapanese, TheReportIsTheJapaneseTableInUtf8) {
    const KeyWeb& web = KeyWeb::shared();
    Reader reader(web.ring(), true);
    const auto good = reader.decryptMime(SignedBy(Person::Mallory));
    ASSERT_TRUE(good);
    EXPECT_EQ(ReportIn(*good),
              "このメールはPGP/MIME署名されています。\r\nMallory <mallory@example.org>からの正しい署名です。\r\n\r\n"
              "署名は 2026/01/01 12:00:00 GMT (2026/01/01 21:00:00 JST) に作成されました。\r\n"
              "警告: この鍵は信頼できる人に証明されていません。署名は鍵の名前の人からのものではないかもしれません。\r\n" +
                  Footer());
    const auto unknown = reader.decryptMime(SignedBy(Person::Eve));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(ReportIn(*unknown), "このメールはPGP/MIME署名されています。\r\n不明な鍵（KeyID=0x" +
                                      web.fingerprint(Person::Eve).substr(24) +
                                      "）です。\r\nこの署名を検証するための公開鍵が見つかりません。" + Footer());
}

}  // namespace
}  // namespace reading::test
