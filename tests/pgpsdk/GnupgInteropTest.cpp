// The SDK layer against GnuPG, both ways: what the layer encrypts and signs, gpg decrypts and
// verifies; what gpg makes, the layer decrypts and verifies, with the events the plug-in reads.
// One table of cases, run over both engines on the same home: librnp on the secret keys exported
// into secring.gpg, GnuPG on the home itself.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "EachEngine.h"
#include "GnupgHome.h"
#include "ProgramRun.h"
#include "SdkSession.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {
namespace {

using testsupport::GnupgHome;
using testsupport::GpgRun;

// One key pair of the test home. The email is what the tests search by, the user ID is what the
// key carries, and the fingerprint stays empty until the key has been made.
struct Person {
    std::string email;
    std::string userId;
    std::string passphrase;
    std::string algorithm;   // gpg's name
    std::string fingerprint;
};

// One home for the suite: key generation (RSA above all) is slow.
class GnupgInterop : public EachEngine {
protected:
    // gtest runs this once for both engines, because the engine is a parameter of the tests and
    // not of the suite. The agent's settings are written before the first key is made, since
    // gpg-agent reads them when it starts.
    static void SetUpTestSuite() {
        s_home = new GnupgHome;
        // The agent keeps no passphrase, so that both engines' passphrase checks are seen the same.
        testsupport::writeFile(s_home->path() / "gpg-agent.conf", "default-cache-ttl 0\nmax-cache-ttl 0\n");
        // Bob's user ID spells his address with capitals and the search address does not, so
        // finding him also shows that the lookup ignores case.
        s_people = new std::vector<Person>{
            {"alice@example.org", "Alice <alice@example.org>", "alice pass", "default", ""},
            {"bob@example.org", "Bob <Bob@Example.org>", "bob pass", "future-default", ""},
        };
        // The loop takes references, as the fingerprint from makeKey has to land in the shared
        // list. The export after it needs both that fingerprint and the key's own passphrase.
        for (Person& person : *s_people) {
            person.fingerprint = s_home->makeKey(person.userId, person.passphrase, person.algorithm);
            s_home->exportSecretToSecring(person.fingerprint, person.passphrase);
        }
        // Both key pairs are the user's own, as gpg made them.
        s_home->exportOwnerTrust();
    }
    static void TearDownTestSuite() {
        delete s_people;
        delete s_home;
    }

    // The session is made after the base class has set up and is dropped before the base class
    // tears down. A new one per test keeps queued answers and recorded questions from leaking into
    // the next test.
    void SetUp() override {
        EachEngine::SetUp();
        m_session = std::make_unique<SdkSession>(s_home->path());
    }
    void TearDown() override {
        m_session.reset();
        EachEngine::TearDown();
    }

    static const GnupgHome& home() { return *s_home; }
    static const std::vector<Person>& people() { return *s_people; }
    SdkSession& session() { return *m_session; }

    // Only the passphrase of who is given, so the message must be encrypted to that person's key
    // for this to succeed. The plaintext comes back in output, gpg's machine-readable lines in
    // status.
    GpgRun gpgDecrypt(const std::string& message, const Person& who) const {
        return home().gpg({"--passphrase", who.passphrase, "--decrypt"}, message);
    }

private:
    // Plain pointers, so that the home and its keys are made and removed by the suite functions
    // and not during static initialization and exit.
    static inline GnupgHome* s_home = nullptr;
    static inline std::vector<Person>* s_people = nullptr;
    std::unique_ptr<SdkSession> m_session;
};

// The CRLF line ends matter: output is compared byte for byte, so a conversion to LF anywhere on
// the way fails the test. LayerVerifiesGpgSignaturesGoodAndBad also relies on the text ending in a
// full stop and CRLF.
const std::string kMail = "Content-Type: text/plain; charset=us-ascii\r\n\r\nHello,\r\n\r\nFrom here on it is secret.\r\n";

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Armour with LF and with CRLF gives the same lines. "a\r\n\r\n" becomes "a" and "": the final
// newline adds no further empty line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The fields of gpg's status line for keyword ("VALIDSIG"), after the keyword.
std::vector<std::string> statusFields(const std::string& status, const std::string& keyword) {
    std::vector<std::string> fields;
    // The space after the keyword keeps it from matching a longer keyword that starts the same
    // way. If there are several such lines, the first one counts.
    const auto at = status.find("[GNUPG:] " + keyword + " ");
    // No such line gives an empty list, so callers check the size before they index.
    if (at == std::string::npos) return fields;
    // On a last line without a newline, find returns npos; npos - at is then still longer than the
    // rest, and substr stops at the end of the text.
    std::istringstream in(status.substr(at, status.find('\n', at) - at));
    // The first two words read are the "[GNUPG:]" mark and the keyword, and are overwritten.
    // "[GNUPG:] VALIDSIG AB 2024" thus yields "AB" and "2024".
    std::string field;
    in >> field >> field;
    while (in >> field) fields.push_back(field);
    return fields;
}

TEST_P(GnupgInterop, GpgDecryptsWhatTheLayerEncrypts) {
    for (const Person& person : people()) {
        SCOPED_TRACE(person.algorithm);
        KeySetPtr keys = session().findKeys({person.email});
        const Encoded encoded = session().encrypt(kMail, keys.get());
        ASSERT_EQ(encoded.error, kPGPError_NoErr);
        EXPECT_TRUE(encoded.text.starts_with("-----BEGIN PGP MESSAGE-----"));
        const GpgRun decrypted = gpgDecrypt(encoded.text, person);
        EXPECT_EQ(decrypted.exitCode, 0) << decrypted.messages;
        EXPECT_EQ(decrypted.output, kMail);
        EXPECT_TRUE(has(decrypted.status, "DECRYPTION_OKAY"));
        // Compressed as GnuPG compresses by default, and integrity-protected.
        const GpgRun packets = home().gpg({"--passphrase", person.passphrase, "--list-packets"}, encoded.text);
        // The passphrase was needed for the listing because the compressed packet lies inside the
        // encrypted one. Algorithm 2 is ZLIB in OpenPGP.
        EXPECT_TRUE(has(packets.output, "compressed packet: algo=2")) << packets.output;
        EXPECT_TRUE(has(packets.output, "mdc_method: 2")) << packets.output;
    }
}

TEST_P(GnupgInterop, VersionStringBecomesOneArmourHeaderLine) {
    KeySetPtr keys = session().findKeys({people()[0].email});
    // Of the three lines passed in, the middle one alone may reach the armour. The separator line
    // and the address are not "Name: value" headers.
    const Encoded encoded = session().encrypt(kMail, keys.get(), "-- \nTAVIK version 0.01.2\nhttps://example.org/\n");
    ASSERT_EQ(encoded.error, kPGPError_NoErr);
    const std::vector<std::string> lines = linesOf(encoded.text);
    // Stops the test before lines[0] to lines[2] are read from a shorter list.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "-----BEGIN PGP MESSAGE-----");
    EXPECT_EQ(lines[1], "Version: TAVIK version 0.01.2");
    // The empty line ends the armour headers, so finding it here proves that nothing followed the
    // version.
    EXPECT_EQ(lines[2], "");
    const GpgRun decrypted = gpgDecrypt(encoded.text, people()[0]);
    EXPECT_EQ(decrypted.output, kMail);
    // gpg would still decrypt past a malformed header but complain about the armour, so a matching
    // output is not enough.
    EXPECT_FALSE(has(decrypted.messages, "armor")) << decrypted.messages;
}

TEST_P(GnupgInterop, EncryptingToAnEmptySetIsRefused) {
    KeySetPtr none = session().findKeys({"nobody@example.org"});
    // Starts at 1 so that the 0 expected below must have been written by PGPCountKeys.
    PGPUInt32 count = 1;
    ASSERT_EQ(PGPCountKeys(none.get(), &count), kPGPError_NoErr);
    EXPECT_EQ(count, 0u);
    const Encoded encoded = session().encrypt(kMail, none.get());
    // Which error comes back is left open; what counts is that there is one and that no text comes
    // with it.
    EXPECT_NE(encoded.error, kPGPError_NoErr);
    EXPECT_TRUE(encoded.text.empty());
}

TEST_P(GnupgInterop, GpgVerifiesWhatTheLayerSigns) {
    for (const Person& person : people()) {
        SCOPED_TRACE(person.algorithm);
        KeySetPtr keys = session().findKeys({person.email});
        // The key comes out of keys, which stays in scope until the last signature of this round
        // is made.
        PGPKeyRef key = session().firstKey(keys.get());
        ASSERT_NE(key, nullptr);
        PGPHashAlgorithm hash = 0;
        ASSERT_EQ(PGPGetHashAlgUsed(key, &hash), kPGPError_NoErr);

        // The two flags at the end choose the form: true, false gives a detached signature, and
        // false, true further down gives a clear-signed text.
        const Encoded detached = session().sign(kMail, key, person.passphrase, true, false);
        ASSERT_EQ(detached.error, kPGPError_NoErr) << lastErrorMessage();
        EXPECT_TRUE(detached.text.starts_with("-----BEGIN PGP SIGNATURE-----"));
        // The signature goes to gpg as the message, named by "-", so the signed data has to come
        // from a file. It is overwritten in the second round with the same bytes.
        testsupport::writeFile(home().path() / "data.txt", kMail);
        const GpgRun verified = home().gpg({"--verify", "-", (home().path() / "data.txt").string()}, detached.text);
        EXPECT_TRUE(has(verified.status, "GOODSIG")) << verified.status << verified.messages;
        // VALIDSIG's eighth field is the hash algorithm: the one PGPGetHashAlgUsed promised.
        const std::vector<std::string> validsig = statusFields(verified.status, "VALIDSIG");
        ASSERT_GE(validsig.size(), 8u) << verified.status;
        // Index 7 is the eighth field. gpg prints the OpenPGP number there, 8 for SHA-256, so the
        // comparison also needs PGPHashAlgorithm to use those same numbers.
        EXPECT_EQ(validsig[7], std::to_string(hash));

        // The "-- " line is the hard case for clear-signing: it starts with a dash, which the
        // format escapes, and it ends in a space, which the format leaves out of the hash.
        const Encoded clear = session().sign("Hello\r\n-- \r\nfrom me\r\n", key, person.passphrase, false, true);
        ASSERT_EQ(clear.error, kPGPError_NoErr);
        EXPECT_TRUE(clear.text.starts_with("-----BEGIN PGP SIGNED MESSAGE-----"));
        // Either line end is accepted, but the version must be the first header right below the
        // BEGIN line.
        EXPECT_TRUE(has(clear.text, "-----BEGIN PGP SIGNATURE-----\r\nVersion: TAVIK version 0.01.2\r\n") ||
                    has(clear.text, "-----BEGIN PGP SIGNATURE-----\nVersion: TAVIK version 0.01.2\n"));
        const GpgRun clearVerified = home().gpg({"--verify"}, clear.text);
        EXPECT_TRUE(has(clearVerified.status, "GOODSIG")) << clearVerified.status << clearVerified.messages;
    }
}

TEST_P(GnupgInterop, GpgDecryptsAndVerifiesWhatTheLayerSignsAndEncrypts) {
    // Two addresses in one search give one set with both keys, which the count of 2 confirms
    // before it is used for encrypting.
    KeySetPtr recipients = session().findKeys({people()[1].email, people()[0].email});
    PGPUInt32 count = 0;
    PGPCountKeys(recipients.get(), &count);
    EXPECT_EQ(count, 2u);
    KeySetPtr signers = session().findKeys({people()[0].email});
    PGPKeyRef key = session().firstKey(signers.get());
    const Encoded encoded = session().signAndEncrypt(kMail, recipients.get(), key, people()[0].passphrase);
    ASSERT_EQ(encoded.error, kPGPError_NoErr);
    // Decrypting with Bob's passphrase while Alice signed shows that the message is encrypted to
    // the other recipient and not just to the signer.
    const GpgRun decrypted = gpgDecrypt(encoded.text, people()[1]);
    EXPECT_EQ(decrypted.output, kMail);
    EXPECT_TRUE(has(decrypted.status, "GOODSIG")) << decrypted.status;
}

TEST_P(GnupgInterop, SigningWithAWrongPassphraseFails) {
    KeySetPtr signers = session().findKeys({people()[0].email});
    PGPKeyRef key = session().firstKey(signers.get());
    // The exact error matters here: a wrong passphrase must be told apart from other signing
    // failures, and no partial text may come back.
    const Encoded encoded = session().sign(kMail, key, "not the passphrase", true, false);
    EXPECT_EQ(encoded.error, kPGPError_BadPassphrase);
    EXPECT_TRUE(encoded.text.empty());
}

TEST_P(GnupgInterop, LayerDecryptsWhatGpgEncryptsAndSigns) {
    for (const Person& person : people()) {
        SCOPED_TRACE(person.algorithm);
        // The session lives through both rounds, and the checks on asked() below expect the
        // question of this round alone.
        session().freshDialogs();
        // Alice signs in both rounds and the recipient changes, so in the first round she is both.
        // The passphrase given to gpg is for her signature, as encrypting needs just the
        // recipient's public key.
        const Person& signer = people()[0];
        const GpgRun made = home().gpg({"--passphrase", signer.passphrase, "--armor", "--local-user", signer.fingerprint,
                                           "--recipient", person.fingerprint, "--sign", "--encrypt"},
                                          kMail);
        ASSERT_EQ(made.exitCode, 0) << made.messages;
        // The answer is queued before decode, which asks for it while it runs.
        session().dialogs().answerPassphrase(person.passphrase);
        const Decoded decoded = session().decode(made.output);
        ASSERT_EQ(decoded.error, kPGPError_NoErr);
        EXPECT_EQ(decoded.output, kMail);
        ASSERT_EQ(decoded.passphraseEvents.size(), 1u);
        EXPECT_FALSE(decoded.passphraseEvents[0].conventional);
        EXPECT_EQ(decoded.passphraseEvents[0].keys, 1u);   // the key set holds the decryption key
        const auto asked = session().dialogs().asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].passphraseKind, PassphraseKind::Decryption);
        ASSERT_EQ(asked[0].candidates.size(), 1u);
        // The dialog must offer the recipient's key, not the signer's; the two differ in the
        // second round.
        EXPECT_EQ(asked[0].candidates[0].userId, person.userId);

        ASSERT_EQ(decoded.signatures.size(), 1u);
        const SignatureSeen& seen = decoded.signatures[0];
        EXPECT_TRUE(seen.record.checked);
        EXPECT_TRUE(seen.record.verified);
        EXPECT_NE(seen.record.signingKey, nullptr);
        EXPECT_EQ(seen.signer, signer.userId);
        // This rests on the owner trust that SetUpTestSuite exported for both keys.
        EXPECT_EQ(seen.record.keyValidity, kPGPValidity_Complete);   // the user's own key
        EXPECT_TRUE(seen.implicitTrust);
        EXPECT_TRUE(seen.canSign);
        EXPECT_FALSE(seen.record.keyRevoked || seen.record.keyExpired || seen.record.keyDisabled);
        // The signature was made moments ago, so ten minutes leave room for a slow run, while a
        // wrong epoch or unit in the conversion would be off by far more.
        EXPECT_NEAR(double(PGPGetStdTimeFromPGPTime(seen.record.creationTime)), double(time(nullptr)), 600.0);
    }
}

TEST_P(GnupgInterop, LayerVerifiesGpgSignaturesGoodAndBad) {
    const Person& signer = people()[1];
    const GpgRun detached = home().gpg({"--passphrase", signer.passphrase, "--armor", "--local-user",
                                           signer.fingerprint, "--detach-sign"}, kMail);
    ASSERT_EQ(detached.exitCode, 0) << detached.messages;
    const Decoded good = session().verifyDetached(kMail, detached.output);
    ASSERT_EQ(good.error, kPGPError_NoErr);
    ASSERT_EQ(good.signatures.size(), 1u);
    EXPECT_TRUE(good.signatures[0].record.checked && good.signatures[0].record.verified);
    // A detached signature has no content of its own, so there is no output even on success.
    EXPECT_FALSE(good.output.has_value());

    std::string altered = kMail;
    // The text ends in ".\r\n", so the third byte from the end is the full stop. Length and line
    // ends stay as they were, and the content alone makes the signature fail.
    altered[altered.size() - 3] = '?';
    const Decoded bad = session().verifyDetached(altered, detached.output);
    // A signature that does not match is not an error of the call. It returns NoErr with checked
    // true and verified false, so a caller that reads the error alone would miss it.
    ASSERT_EQ(bad.error, kPGPError_NoErr);
    ASSERT_EQ(bad.signatures.size(), 1u);
    EXPECT_TRUE(bad.signatures[0].record.checked);
    EXPECT_FALSE(bad.signatures[0].record.verified);
    EXPECT_EQ(bad.signatures[0].signer, signer.userId);

    // The second line starts with a dash, which clear-signing writes as "- - a dash line". The
    // signature verifies only if the decoder takes that escape off again.
    const GpgRun clear = home().gpg({"--passphrase", signer.passphrase, "--local-user", signer.fingerprint,
                                        "--clearsign"}, "A line\n- a dash line\n");
    const Decoded verified = session().decode(clear.output, SdkSession::Output::Discard);
    ASSERT_EQ(verified.error, kPGPError_NoErr);
    ASSERT_EQ(verified.signatures.size(), 1u);
    EXPECT_TRUE(verified.signatures[0].record.verified);
    // The message does carry text this time; the output is absent because Discard was asked for.
    EXPECT_FALSE(verified.output.has_value());
}

// The inline walker hands the decoder each block without its "-----END PGP " line.
TEST_P(GnupgInterop, ArmourWithoutItsEndLineDecodes) {
    const Person& person = people()[1];
    const GpgRun encrypted = home().gpg({"--armor", "--recipient", person.fingerprint, "--encrypt"}, kMail);
    const GpgRun clear = home().gpg({"--passphrase", person.passphrase, "--local-user", person.fingerprint,
                                        "--clearsign"}, "Signed text\n");
    // Pointers to the two results, not copies, so that the comparison with &encrypted below can
    // tell the rounds apart.
    for (const GpgRun* made : {&encrypted, &clear}) {
        // A clear-signed text has a single END line, that of its signature, so the first match is
        // the right place to cut in both cases.
        const std::string cut = made->output.substr(0, made->output.find("-----END PGP "));
        // Were the END line not found, substr would return the whole block and the test would pass
        // on an uncut message.
        ASSERT_NE(cut.size(), made->output.size());
        session().dialogs().answerPassphrase(person.passphrase);
        const Decoded decoded = session().decode(cut);
        EXPECT_EQ(decoded.error, kPGPError_NoErr);
        if (made == &encrypted) {
            EXPECT_EQ(decoded.output, kMail);
        } else {
            EXPECT_EQ(decoded.signatures.size(), 1u);
        }
    }
}

TEST_P(GnupgInterop, SignatureByAKeyNotOnTheRingsCarriesItsKeyId) {
    // Carol's key is made in a home of its own, so the session's rings do not hold it.
    GnupgHome other;
    const std::string fingerprint = other.makeKey("Carol <carol@example.org>", "carol pass", "future-default");
    // Signed but not encrypted, so that the missing public key is the one thing the layer lacks.
    const GpgRun signedByCarol = other.gpg({"--passphrase", "carol pass", "--armor", "--sign"}, kMail);
    ASSERT_EQ(signedByCarol.exitCode, 0);
    const Decoded decoded = session().decode(signedByCarol.output);
    // An unknown signer does not fail the decode; it shows in the signature record, where checked
    // stays false because there was no key to check with.
    ASSERT_EQ(decoded.error, kPGPError_NoErr);
    ASSERT_EQ(decoded.signatures.size(), 1u);
    const SignatureSeen& seen = decoded.signatures[0];
    EXPECT_EQ(seen.record.signingKey, nullptr);
    EXPECT_FALSE(seen.record.checked);
    EXPECT_FALSE(seen.record.verified);
    EXPECT_EQ(seen.record.keyValidity, kPGPValidity_Unknown);
    // A fingerprint of 40 hex digits cut at 24 leaves the last 16, which are the 64-bit key ID.
    EXPECT_EQ(seen.signer, "0x" + fingerprint.substr(24));
}

// SHA-1 data signatures made after 2019-01-19 are not trusted (SHA-1 collisions).
TEST_P(GnupgInterop, RecentSha1SignatureIsNotVerified) {
    const Person& signer = people()[0];
    const GpgRun made = home().gpg({"--passphrase", signer.passphrase, "--local-user", signer.fingerprint,
                                       "--digest-algo", "SHA1", "--armor", "--sign"}, kMail);
    ASSERT_EQ(made.exitCode, 0) << made.messages;
    const Decoded decoded = session().decode(made.output);
    ASSERT_EQ(decoded.signatures.size(), 1u);
    // The key was found, so the refusal comes from the signature itself and not from a missing
    // signer, as it does for Carol's.
    EXPECT_NE(decoded.signatures[0].record.signingKey, nullptr);
    EXPECT_FALSE(decoded.signatures[0].record.verified);
}

TEST_P(GnupgInterop, MessageForSomeoneElseAsksNothingAndFails) {
    GnupgHome other;
    const std::string carol = other.makeKey("Carol <carol@example.org>", "carol pass", "future-default");
    const GpgRun made = other.gpg({"--armor", "--recipient", carol, "--encrypt"}, kMail);
    ASSERT_EQ(made.exitCode, 0);
    const Decoded decoded = session().decode(made.output);
    // The error has to be this one and come without a passphrase event, as no passphrase could
    // help without the secret key.
    EXPECT_EQ(decoded.error, kPGPError_NoDecryptionKeyFound);
    EXPECT_TRUE(decoded.passphraseEvents.empty());
    EXPECT_FALSE(decoded.output.has_value());
}

TEST_P(GnupgInterop, ConventionalMessageAsksWithTheConventionalFlag) {
    const GpgRun made = home().gpg({"--passphrase", "shared secret", "--armor", "--symmetric"}, kMail);
    ASSERT_EQ(made.exitCode, 0) << made.messages;
    session().dialogs().answerPassphrase("shared secret");
    const Decoded decoded = session().decode(made.output);
    ASSERT_EQ(decoded.error, kPGPError_NoErr);
    EXPECT_EQ(decoded.output, kMail);
    ASSERT_EQ(decoded.passphraseEvents.size(), 1u);
    // The flag on the event and the kind recorded by the dialog are checked separately: a handler
    // sees the first, the user is shown the second.
    EXPECT_TRUE(decoded.passphraseEvents[0].conventional);
    ASSERT_EQ(session().dialogs().asked().size(), 1u);
    EXPECT_EQ(session().dialogs().asked()[0].passphraseKind, PassphraseKind::Conventional);
}

TEST_P(GnupgInterop, WrongPassphraseIsAskedThreeTimes) {
    const Person& person = people()[0];
    const GpgRun made = home().gpg({"--armor", "--recipient", person.fingerprint, "--encrypt"}, kMail);
    {
        SCOPED_TRACE("right at the third try");
        session().answerPassphrases({"wrong", "wrong again", person.passphrase});
        const Decoded decoded = session().decode(made.output);
        EXPECT_EQ(decoded.error, kPGPError_NoErr);
        EXPECT_EQ(decoded.output, kMail);
        ASSERT_EQ(session().dialogs().asked().size(), 3u);
        // Attempts count from 1, so the question at index 2 is attempt 3.
        EXPECT_EQ(session().dialogs().asked()[2].attempt, 3);
    }
    {
        SCOPED_TRACE("wrong three times");
        session().freshDialogs();
        // The fourth answer is the right one. A fourth question would therefore decrypt the
        // message, and the test would notice.
        session().answerPassphrases({"wrong", "wrong again", "still wrong", person.passphrase});
        const Decoded decoded = session().decode(made.output);
        EXPECT_NE(decoded.error, kPGPError_NoErr);
        EXPECT_FALSE(decoded.output.has_value());
        EXPECT_EQ(session().dialogs().asked().size(), 3u);
    }
}

// One passphrase event carries every secret key the message is encrypted to; the passphrase of
// any of them decrypts, also after a wrong one.
TEST_P(GnupgInterop, MessageToTwoOwnKeysTakesThePassphraseOfEither) {
    const GpgRun made = home().gpg({"--armor", "--recipient", people()[0].fingerprint, "--recipient",
                                       people()[1].fingerprint, "--encrypt"},
                                      kMail);
    ASSERT_EQ(made.exitCode, 0) << made.messages;
    for (const Person& person : people()) {
        SCOPED_TRACE(person.algorithm);
        session().freshDialogs();
        // A wrong answer first, then the passphrase of one recipient. Over the two rounds both
        // keys get their turn on the same message.
        session().answerPassphrases({"wrong", person.passphrase});
        const Decoded decoded = session().decode(made.output);
        ASSERT_EQ(decoded.error, kPGPError_NoErr);
        EXPECT_EQ(decoded.output, kMail);
        const auto asked = session().dialogs().asked();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].attempt, 2);
        if (GetParam() == EngineChoice::Gnupg) {
            // gpg asks for one key at a time, each answer tried on every key: an event per answer.
            ASSERT_EQ(decoded.passphraseEvents.size(), 2u);
            EXPECT_EQ(decoded.passphraseEvents[0].keys, 1u);
            continue;
        }
        // With librnp the retry happens inside the same event: two questions, one event, and both
        // keys offered from the first question on.
        ASSERT_EQ(decoded.passphraseEvents.size(), 1u);
        EXPECT_EQ(decoded.passphraseEvents[0].keys, 2u);
        EXPECT_EQ(asked[0].candidates.size(), 2u);
    }
}

// A key a dialog unlocked is used with that passphrase only, and is locked again afterwards.
TEST_P(GnupgInterop, AnUnlockedKeyStillWantsItsOwnPassphrase) {
    const Person& alice = people()[0];
    KeySetPtr keys = session().findKeys({alice.email});
    session().freshDialogs().answerSigningKey(0);
    session().answerPassphrases({alice.passphrase});
    PGPKeyRef key = nullptr;
    char* passphrase = nullptr;
    const PGPContextRef c = session().context();
    // The dialog hands back the chosen key and a passphrase buffer, both checked by way of the
    // calls below. PGPOLastOption has to close the list, since a variable argument list does not
    // carry its own length.
    ASSERT_EQ(PGPSigningPassphraseDialog(c, keys.get(), &key, PGPOUIOutputPassphrase(c, &passphrase),
                                         PGPOUIVerifyPassphrase(c, 1), PGPOLastOption(c)),
              kPGPError_NoErr);
    // The buffer was allocated by the SDK and goes back through its own function; the test signs
    // with alice.passphrase instead.
    PGPFreeData(passphrase);
    // Had the dialog left the key unlocked, signing might succeed with any passphrase. The right
    // one is tried afterwards to show that the failure did no lasting harm.
    EXPECT_EQ(session().sign(kMail, key, "not the passphrase", true, false).error, kPGPError_BadPassphrase);
    EXPECT_EQ(session().sign(kMail, key, alice.passphrase, true, false).error, kPGPError_NoErr);

    const GpgRun made = home().gpg({"--armor", "--recipient", alice.fingerprint, "--encrypt"}, kMail);
    // One answer is queued for two decodes. The second finds none left and counts as cancelled; if
    // the key had stayed unlocked, it would succeed without asking.
    session().freshDialogs().answerPassphrase(alice.passphrase);
    EXPECT_EQ(session().decode(made.output).error, kPGPError_NoErr);
    EXPECT_EQ(session().decode(made.output).error, kPGPError_UserAbort) << "the second decode asks again";
}

// librnp 0.16 cannot decrypt a message whose recipient key IDs were left out; that is what the
// error says. gpg tries its secret keys on it, and decrypts it.
TEST_P(GnupgInterop, HiddenRecipientIsNamedAsTheLimitItIs) {
    const GpgRun made = home().gpg({"--armor", "--throw-keyids", "--recipient", people()[1].fingerprint, "--encrypt"},
                                      kMail);
    ASSERT_EQ(made.exitCode, 0) << made.messages;
    if (GetParam() == EngineChoice::Gnupg) {
        // The message names no key, so the keys are tried in turn. The answers are queued in the
        // order the keys were made, Alice's before Bob's.
        session().answerPassphrases({people()[0].passphrase, people()[1].passphrase});
        const Decoded decoded = session().decode(made.output);
        EXPECT_EQ(decoded.error, kPGPError_NoErr) << lastErrorMessage();
        EXPECT_EQ(decoded.output, kMail);
        return;
    }
    const Decoded decoded = session().decode(made.output);
    EXPECT_EQ(decoded.error, kPGPError_HiddenRecipient);
    // The decode ends before the user is asked, as a passphrase would not help this engine.
    EXPECT_TRUE(decoded.passphraseEvents.empty());
    EXPECT_FALSE(decoded.output.has_value());
    EXPECT_NE(lastErrorMessage().find("hidden recipient"), std::string::npos) << lastErrorMessage();
}

// gpg 2.2 writes no AEAD-encrypted messages, so rnp makes them (EAX and OCB); both engines read them.
TEST_P(GnupgInterop, AeadMessagesMadeByRnpDecode) {
    const GnupgHome rnpHome;
    // rnp gets the public keys alone, which is all it needs to encrypt to Bob. The export is
    // binary, as a pubring.gpg has to be.
    testsupport::writeFile(rnpHome.path() / "pubring.gpg", home().gpg({"--export"}).output);
    testsupport::writeFile(rnpHome.path() / "mail.txt", kMail);
    const Person& bob = people()[1];
    for (const std::string mode : {"eax", "ocb"}) {
        SCOPED_TRACE(mode);
        // The mode is part of the name, so the second run does not meet the output file of the
        // first.
        const auto message = rnpHome.path() / ("mail." + mode + ".asc");
        const auto made = testsupport::ProgramRun::of({"/usr/bin/rnp", "--homedir", rnpHome.path().string(), "--encrypt",
                                                       "--recipient", bob.fingerprint, "--aead=" + mode, "--armor",
                                                       "--output", message.string(), (rnpHome.path() / "mail.txt").string()});
        ASSERT_EQ(made.status, 0) << made.err;
        const GpgRun packets = home().gpg({"--passphrase", bob.passphrase, "--list-packets"}, testsupport::readFile(message));
        // Proves that the message really is AEAD-encrypted. Had rnp fallen back to the older
        // packet, the decode below would pass without testing anything new.
        ASSERT_NE(packets.output.find(":aead encrypted packet:"), std::string::npos) << packets.output << packets.messages;
        session().freshDialogs();
        session().answerPassphrases({bob.passphrase});
        const Decoded decoded = session().decode(testsupport::readFile(message));
        EXPECT_EQ(decoded.error, kPGPError_NoErr) << lastErrorMessage();
        EXPECT_EQ(decoded.output, kMail);
    }
}

TEST_P(GnupgInterop, WrongConventionalPassphraseIsAskedThreeTimes) {
    const GpgRun made = home().gpg({"--passphrase", "shared secret", "--armor", "--symmetric"}, kMail);
    // As with secret keys, the right passphrase waits in fourth place and must not be reached.
    session().answerPassphrases({"wrong", "wrong again", "still wrong", "shared secret"});
    const Decoded decoded = session().decode(made.output);
    EXPECT_NE(decoded.error, kPGPError_NoErr);
    EXPECT_FALSE(decoded.output.has_value());
    EXPECT_EQ(session().dialogs().asked().size(), 3u);
    // Here each question comes with an event of its own, on both engines, unlike the retries for a
    // secret key under librnp.
    EXPECT_EQ(decoded.passphraseEvents.size(), 3u);
}

TEST_P(GnupgInterop, HandlerErrorEndsTheDecode) {
    const GpgRun made = home().gpg({"--armor", "--recipient", people()[1].fingerprint, "--encrypt"}, kMail);
    {
        SCOPED_TRACE("the handler refuses");
        // The last argument is what the handler returns from the passphrase event. decode must
        // hand that error back unchanged, after a single event.
        const Decoded decoded = session().decode(made.output, SdkSession::Output::Buffer, kPGPError_UserAbort);
        EXPECT_EQ(decoded.error, kPGPError_UserAbort);
        EXPECT_FALSE(decoded.output.has_value());
        EXPECT_EQ(decoded.passphraseEvents.size(), 1u);
    }
    {
        SCOPED_TRACE("the dialog is cancelled");
        // This time the handler goes along, but no answer is queued, so the dialog itself ends in
        // a cancel. The caller sees the same error either way.
        const Decoded decoded = session().decode(made.output);
        EXPECT_EQ(decoded.error, kPGPError_UserAbort);
        EXPECT_FALSE(decoded.output.has_value());
    }
}

// EFAIL: a message without integrity protection gives no output at all.
TEST_P(GnupgInterop, MessageWithoutMdcIsRefused) {
    // --rfc2440 puts gpg into its legacy mode, which writes the encrypted packet without an MDC.
    const GpgRun made = home().gpg({"--passphrase", "shared secret", "--rfc2440", "--cipher-algo", "CAST5",
                                       "--armor", "--symmetric"}, kMail);
    ASSERT_EQ(made.exitCode, 0) << made.messages;
    const GpgRun packets = home().gpg({"--passphrase", "shared secret", "--list-packets"}, made.output);
    ASSERT_TRUE(has(packets.output, "encrypted data packet")) << packets.output;
    // Checked first, since a message that had an MDC after all would make the refusal below
    // meaningless.
    ASSERT_FALSE(has(packets.output, "mdc_method")) << packets.output;
    // The right passphrase is supplied, so the missing protection is the reason left for the
    // refusal.
    session().dialogs().answerPassphrase("shared secret");
    const Decoded decoded = session().decode(made.output);
    EXPECT_EQ(decoded.error, kPGPError_NoIntegrityProtection);
    EXPECT_FALSE(decoded.output.has_value());
}

// Both engines become parameters of one suite, so the tests share the home made in SetUpTestSuite;
// engineName supplies the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Engines, GnupgInterop, ::testing::Values(EngineChoice::Rnp, EngineChoice::Gnupg), engineName);

}  // namespace
}  // namespace pgpsdk::test
