// Mails other programs wrote, with the keys they shipped: the layer decrypts and verifies them
// as GnuPG did (MANIFEST.md of the corpus), and refuses the one without integrity protection.
#include <gtest/gtest.h>

#include "Corpus.h"
#include "GnupgHome.h"
#include "SdkSession.h"
#include "pgpsdk/KeyRing.h"

namespace pgpsdk::test {
namespace {

using testsupport::Corpus;
using testsupport::GnupgHome;

// Returns the first block of this kind, both marker lines included; the line break after the end
// marker is not part of the cut, so one is added. If the begin marker is missing, the second
// search starts at npos and finds nothing either, so one check after both is enough.
std::string armourIn(const std::string& mail, const std::string& kind) {
    const std::string begin = "-----BEGIN PGP " + kind + "-----";
    const std::string end = "-----END PGP " + kind + "-----";
    const auto from = mail.find(begin);
    const auto to = mail.find(end, from);
    if (from == std::string::npos || to == std::string::npos) throw std::runtime_error("no " + kind + " armour");
    return mail.substr(from, to + end.size() - from) + "\n";
}

// Looks at the last byte written, so a line end that is already CRLF stays as it is and a second
// pass changes nothing: "a\nb\r\n" becomes "a\r\nb\r\n".
std::string withCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}

// The first body part of the multipart/signed with this boundary, cut as the corpus cut it:
// from after the boundary line to before the line break preceding the next boundary line.
std::string firstPart(const std::string& mail, const std::string& boundary) {
    // The line break and the two dashes keep the search from stopping at the boundary parameter in
    // the mail's header, which names the same text without them.
    const std::string delimiter = "\n--" + boundary;
    const auto start = mail.find(delimiter);
    const auto bodyStart = mail.find('\n', start + 1) + 1;
    const auto next = mail.find(delimiter, bodyStart - 1);
    return mail.substr(bodyStart, next - bodyStart);
}

// GoogleTest makes a new fixture for each test, so each one works on its own copy of the key rings
// and the trust set here never reaches the corpus. session() may be called only after SetUp has
// run to its end, as m_session is null until then.
class KdeCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        TAVIK_SKIP_WITHOUT_CORPUS();
        for (const char* ring : {"pubring.gpg", "secring.gpg"}) {
            std::filesystem::copy_file(Corpus::folder() / "kde/keys" / ring, m_folder.path() / ring);
        }
        // The shipped secret keys play the user's own.
        KeyRing folder(m_folder.path());
        // Runs after the rings are copied, since it lists what they hold, and before the session
        // is made, so that the session starts with the trust already set.
        for (const KeyListing& key : folder.list()) {
            if (key.hasSecretKey) folder.setOwnerTrust(key.fingerprint, Trust::Ultimate);
        }
        m_session = std::make_unique<SdkSession>(m_folder.path());
    }
    SdkSession& session() { return *m_session; }
    static std::string mail(const char* name) { return testsupport::readFile(Corpus::folder() / "kde" / name); }

private:
    // Declared before the session because members are destroyed in reverse order: the session goes
    // first, while its folder still exists.
    GnupgHome m_folder;
    std::unique_ptr<SdkSession> m_session;
};

const char* const kUnittestKey = "unittest key (no password) <test@kolab.org>";

TEST_F(KdeCorpus, DecryptsEncryptedAndSignedMails) {
    const Decoded plain = session().decode(armourIn(mail("openpgp-encrypted.mbox"), "MESSAGE"));
    ASSERT_EQ(plain.error, kPGPError_NoErr);
    ASSERT_TRUE(plain.output);
    EXPECT_FALSE(plain.output->empty());
    EXPECT_TRUE(plain.signatures.empty());
    EXPECT_TRUE(plain.passphraseEvents.empty());   // the shipped secret keys are unprotected

    const Decoded signedToo = session().decode(armourIn(mail("openpgp-encrypted+signed.mbox"), "MESSAGE"));
    ASSERT_EQ(signedToo.error, kPGPError_NoErr);
    ASSERT_EQ(signedToo.signatures.size(), 1u);
    EXPECT_TRUE(signedToo.signatures[0].record.verified);
    EXPECT_EQ(signedToo.signatures[0].signer, kUnittestKey);
    // Goes with the Ultimate owner trust that SetUp gives to keys with a secret half.
    EXPECT_TRUE(signedToo.signatures[0].implicitTrust);
}

// A signature over multipart/signed covers the part with CRLF line ends, while the mail is stored
// with LF. The same part is therefore verified twice, once converted and once as stored, and only
// the first may pass.
TEST_F(KdeCorpus, VerifiesMultipartSignedOverItsCanonicalFirstPart) {
    const std::string signedMail = mail("openpgp-signed-sender-mismatch.mbox");
    const std::string data = firstPart(signedMail, "nextPart5838807.31r3eYUQgx");
    const std::string signature = armourIn(signedMail, "SIGNATURE");

    const Decoded canonical = session().verifyDetached(withCrlf(data), signature);
    ASSERT_EQ(canonical.error, kPGPError_NoErr);
    ASSERT_EQ(canonical.signatures.size(), 1u);
    EXPECT_TRUE(canonical.signatures[0].record.verified);
    EXPECT_EQ(canonical.signatures[0].signer, kUnittestKey);

    const Decoded stored = session().verifyDetached(data, signature);   // LF as stored: gpg said BAD too
    // A bad signature is no error of the call: the decode succeeds and the record tells the
    // result, with checked true and verified false.
    ASSERT_EQ(stored.error, kPGPError_NoErr);
    ASSERT_EQ(stored.signatures.size(), 1u);
    EXPECT_TRUE(stored.signatures[0].record.checked);
    EXPECT_FALSE(stored.signatures[0].record.verified);
}

// The third outcome beside good and bad: without the key nothing can be checked, so checked stays
// false and signingKey null, and the signer's text is the key ID in hex instead of a user ID. The
// call itself still succeeds.
TEST_F(KdeCorpus, SignatureByAKeyNotShippedNamesItsKeyId) {
    const std::string signedMail = mail("openpgp-signed-mailinglist.mbox");
    const Decoded decoded = session().verifyDetached(withCrlf(firstPart(signedMail, "nextPart1996263.NlFDv9GTkA")),
                                                     armourIn(signedMail, "SIGNATURE"));
    ASSERT_EQ(decoded.error, kPGPError_NoErr);
    ASSERT_EQ(decoded.signatures.size(), 1u);
    EXPECT_EQ(decoded.signatures[0].record.signingKey, nullptr);
    EXPECT_FALSE(decoded.signatures[0].record.checked);
    EXPECT_EQ(decoded.signatures[0].signer, "0xD6B72EB1A7F1DB43");
}

TEST(ThunderbirdCorpus, MessageWithoutMdcGivesNoOutput) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    const std::filesystem::path corpus = Corpus::folder();
    GnupgHome folder;
    // Both secret keys are imported before the session is made on the same folder.
    KeyRing ring(folder.path());
    ring.importFile(corpus / "thunderbird/keys/bob@openpgp.example-0xfbfcc82a015e7330-secret.asc");
    ring.importFile(corpus / "thunderbird/keys/alice@openpgp.example-0xf231550c4f47e38e-secret.asc");
    SdkSession session(folder.path());

    const Decoded refused =
        session.decode(armourIn(testsupport::readFile(corpus / "thunderbird/rc-openpgp-nomdc.eml"), "MESSAGE"));
    EXPECT_EQ(refused.error, kPGPError_NoIntegrityProtection);
    EXPECT_FALSE(refused.output);

    // The counterpart to the refusal: the same session and keys decrypt a message here, which
    // shows that the session still works after refusing one.
    const Decoded accepted = session.decode(armourIn(
        testsupport::readFile(corpus / "thunderbird/unsigned-encrypted-to-0xf231550c4f47e38e-from-0xfbfcc82a015e7330.eml"),
        "MESSAGE"));
    EXPECT_EQ(accepted.error, kPGPError_NoErr);
    ASSERT_TRUE(accepted.output);
    EXPECT_NE(accepted.output->find("Content-Type"), std::string::npos);
}

}  // namespace
}  // namespace pgpsdk::test
