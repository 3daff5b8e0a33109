// Key ring folders: what the plug-in sees of them (validity, own keys), GnuPG 2 homes whose
// secret keys cannot be read, and the host's import and key generation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "SdkSession.h"
#include "TestHome.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/SdkError.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {
namespace {

const std::string kPass = "test pass";

const KeyListing& listed(const std::vector<KeyListing>& keys, const std::string& fingerprint) {
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const KeyListing& k) { return k.fingerprint == fingerprint; });
    if (found == keys.end()) throw std::runtime_error("not listed: " + fingerprint);
    return *found;
}

unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

void certify(const TestHome& home, const std::string& signer, const std::string& fingerprint) {
    const GpgResult made = home.gpg({"--passphrase", kPass, "--local-user", signer, "--quick-sign-key", fingerprint});
    if (made.exitCode != 0) throw std::runtime_error("certification failed: " + made.messages);
}

void revoke(const TestHome& home, const std::string& fingerprint) {
    // gpg keeps a revocation certificate for each new key, its armour line disarmed by a colon.
    std::string certificate = readFile(home.path() / "openpgp-revocs.d" / (fingerprint + ".rev"));
    certificate.erase(certificate.find(":-----BEGIN"), 1);
    if (home.gpg({"--import"}, certificate).exitCode != 0) throw std::runtime_error("revocation failed");
}

TEST(GnupgHome, ExtendedFormatSecretKeysAreReportedWithTheWayOut) {
    TestHome home;
    const std::string fingerprint = home.makeKey("Gina <gina@example.org>", kPass, "future-default");
    {
        SdkSession session(home.path());
        PGPError error = kPGPError_NoErr;
        EXPECT_FALSE(session.openKeyRings(&error));
        EXPECT_EQ(error, kPGPError_SecretKeysUnreadable);
        EXPECT_NE(lastErrorMessage().find("--export-secret-keys"), std::string::npos) << lastErrorMessage();
    }
    try {
        KeyRing(home.path()).list();
        ADD_FAILURE() << "listed without its secret keys";
    } catch (const SdkError& e) {
        EXPECT_EQ(e.code(), kPGPError_SecretKeysUnreadable);
    }

    home.exportSecretKey(fingerprint, kPass);
    SdkSession session(home.path());
    EXPECT_TRUE(session.openKeyRings());
    const auto keys = KeyRing(home.path()).list();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys[0].ownKey);
    EXPECT_TRUE(keys[0].canSign);
    EXPECT_EQ(keys[0].validity, kPGPValidity_Complete);
}

// The trust web of one user ("me"): owner trust from ownertrust.txt, certifications by gpg.
class Validity : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_home = new TestHome;
        const TestHome& h = *s_home;
        auto& f = *(s_fingerprints = new std::map<std::string, std::string>);
        for (const char* name : {"me", "certified", "full", "byFull", "marginal", "byMarginal", "unvalidated",
                                 "byUnvalidated", "stranger", "revoked"}) {
            f[name] = h.makeKey(std::string(name) + " <" + name + "@example.org>", kPass, "future-default");
        }
        const GpgResult old = h.gpg({"--faked-system-time", "20200101T000000!", "--passphrase", kPass,
                                     "--quick-gen-key", "expired <expired@example.org>", "future-default", "default", "1d"});
        if (old.exitCode != 0) throw std::runtime_error(old.messages);
        f["expired"] = old.status.substr(old.status.find("KEY_CREATED ") + 14, 40);
        for (const char* name : {"certified", "full", "marginal", "revoked"}) certify(h, f["me"], f[name]);
        certify(h, f["full"], f["byFull"]);
        certify(h, f["marginal"], f["byMarginal"]);
        certify(h, f["unvalidated"], f["byUnvalidated"]);
        const GpgResult signedBefore = h.gpg({"--passphrase", kPass, "--local-user", f["revoked"], "--armor", "--sign"},
                                             "Signed before the key was revoked.\n");
        s_signedByRevoked = new std::string(signedBefore.output);
        revoke(h, f["revoked"]);
        h.exportSecretKey(f["me"], kPass);
        writeFile(h.path() / "ownertrust.txt", "# owner trust\n" + f["full"] + ":5:\n" + f["marginal"] + ":4:\n" +
                                                   f["unvalidated"] + ":5:\n" + f["stranger"] + ":3:\n");
    }
    static void TearDownTestSuite() {
        delete s_signedByRevoked;
        delete s_fingerprints;
        delete s_home;
    }
    static const TestHome& home() { return *s_home; }
    static const std::string& signedByRevoked() { return *s_signedByRevoked; }
    static const std::string& fingerprint(const std::string& name) { return s_fingerprints->at(name); }

private:
    static inline TestHome* s_home = nullptr;
    static inline std::map<std::string, std::string>* s_fingerprints = nullptr;
    static inline std::string* s_signedByRevoked = nullptr;
};

TEST_F(Validity, FollowsTheIntroducersOfTheUsersOwnKeys) {
    const struct {
        const char* name;
        int validity;
        bool own;
    } table[] = {
        {"me", kPGPValidity_Complete, true},
        {"certified", kPGPValidity_Complete, false},     // certified by an own key
        {"full", kPGPValidity_Complete, false},
        {"byFull", kPGPValidity_Complete, false},        // by a fully trusted, valid introducer
        {"marginal", kPGPValidity_Complete, false},
        {"byMarginal", kPGPValidity_Marginal, false},    // by a marginally trusted introducer only
        {"unvalidated", kPGPValidity_Unknown, false},
        {"byUnvalidated", kPGPValidity_Unknown, false},  // the introducer's own key is not valid
        {"stranger", kPGPValidity_Unknown, false},
        {"revoked", kPGPValidity_Invalid, false},
        {"expired", kPGPValidity_Invalid, false},
    };
    const auto keys = KeyRing(home().path()).list();
    EXPECT_EQ(keys.size(), std::size(table));
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const KeyListing& key = listed(keys, fingerprint(row.name));
        EXPECT_EQ(key.validity, row.validity);
        EXPECT_EQ(key.ownKey, row.own);
        EXPECT_EQ(key.keyId, "0x" + fingerprint(row.name).substr(24));
        EXPECT_EQ(key.userIds.at(0), std::string(row.name) + " <" + row.name + "@example.org>");
    }
    EXPECT_TRUE(listed(keys, fingerprint("revoked")).revoked);
    EXPECT_TRUE(listed(keys, fingerprint("expired")).expired);
    EXPECT_FALSE(listed(keys, fingerprint("revoked")).canEncrypt);
    EXPECT_TRUE(listed(keys, fingerprint("stranger")).canEncrypt);
    EXPECT_FALSE(listed(keys, fingerprint("stranger")).canSign);   // no secret key
}

TEST_F(Validity, RecipientDialogOffersTheKeysWithTheirValidity) {
    SdkSession session(home().path());
    KeySetPtr keys = session.findKeys({"BYMARGINAL@example.org", "stranger@EXAMPLE.org", "ghost@example.org"});
    session.dialogs().answerRecipients({1}, false);
    PGPUInt32 box = 7;
    PGPKeySetRef chosen = nullptr;
    const PGPContextRef c = session.context();
    ASSERT_EQ(PGPRecipientDialog(c, keys.get(), 1, &chosen, PGPOUIParentWindowHandle(c, nullptr),
                                 PGPOUIDialogOptions(c, PGPOUICheckbox(c, 1, "PGP/MIME_RFC2015", "", 1, &box),
                                                     PGPOLastOption(c)),
                                 PGPOLastOption(c)),
              kPGPError_NoErr);
    KeySetPtr owned(chosen);
    EXPECT_EQ(box, 0u);
    const auto asked = session.dialogs().asked().at(0);
    ASSERT_EQ(asked.candidates.size(), 2u);
    ASSERT_TRUE(asked.checkbox);
    EXPECT_EQ(asked.checkbox->title, "PGP/MIME_RFC2015");
    EXPECT_TRUE(asked.checkbox->ticked);
    std::vector<int> validities;
    for (const auto& candidate : asked.candidates) validities.push_back(candidate.validity);
    std::sort(validities.begin(), validities.end());
    EXPECT_EQ(validities, (std::vector<int>{kPGPValidity_Unknown, kPGPValidity_Marginal}));
    PGPUInt32 count = 0;
    PGPCountKeys(chosen, &count);
    EXPECT_EQ(count, 1u);
}

TEST_F(Validity, SignatureRecordsOfRevokedAndExpiredKeys) {
    SdkSession session(home().path());
    const std::string text = "Signed long ago.\n";
    const GpgResult byExpired = home().gpg({"--faked-system-time", "20200101T010000!", "--passphrase", kPass,
                                            "--local-user", fingerprint("expired"), "--armor", "--sign"}, text);
    ASSERT_EQ(byExpired.exitCode, 0) << byExpired.messages;
    const Decoded expired = session.decode(byExpired.output);
    ASSERT_EQ(expired.error, kPGPError_NoErr);
    ASSERT_EQ(expired.signatures.size(), 1u);
    EXPECT_NE(expired.signatures[0].record.signingKey, nullptr);
    EXPECT_TRUE(expired.signatures[0].record.keyExpired);
    EXPECT_EQ(expired.signatures[0].record.keyValidity, kPGPValidity_Invalid);

    const Decoded revoked = session.decode(signedByRevoked());
    ASSERT_EQ(revoked.error, kPGPError_NoErr);
    ASSERT_EQ(revoked.signatures.size(), 1u);
    EXPECT_NE(revoked.signatures[0].record.signingKey, nullptr);
    EXPECT_TRUE(revoked.signatures[0].record.keyRevoked);
    EXPECT_EQ(revoked.signatures[0].record.keyValidity, kPGPValidity_Invalid);
}

TEST(KeyRingImport, KeepsWhatWasThereAndCreatesTheFolder) {
    TestHome gnupg;
    const std::string alice = gnupg.makeKey("Alice <alice@example.org>", kPass, "future-default");
    const std::string bob = gnupg.makeKey("Bob <bob@example.org>", kPass, "future-default");
    TestHome target;
    const std::filesystem::path folder = target.path() / "new" / "rings";
    KeyRing ring(folder);
    EXPECT_TRUE(ring.list().empty());

    writeFile(target.path() / "alice.asc", gnupg.gpg({"--armor", "--export", alice}).output);
    const ImportSummary first = ring.importFile(target.path() / "alice.asc");
    EXPECT_GE(first.publicKeys, 1u);
    EXPECT_EQ(modeOf(folder), 0700u);
    const ImportSummary secret = ring.importKeys(gnupg.gpg({"--passphrase", kPass, "--export-secret-keys", bob}).output);
    EXPECT_GE(secret.secretKeys, 1u);
    EXPECT_EQ(modeOf(folder / "secring.gpg"), 0600u);
    const ImportSummary again = ring.importKeys(gnupg.gpg({"--armor", "--export", alice}).output);
    EXPECT_EQ(again.publicKeys, 0u);

    const auto keys = ring.list();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FALSE(listed(keys, alice).ownKey);
    EXPECT_TRUE(listed(keys, bob).ownKey);
    EXPECT_TRUE(listed(keys, bob).hasSecretKey);

    EXPECT_THROW(ring.importKeys("no keys here"), SdkError);
    EXPECT_EQ(ring.list().size(), 2u);
}

TEST(KeyRingGenerate, MakesKeysThatGnupgAccepts) {
    for (const KeyAlgorithm algorithm : {KeyAlgorithm::Curve25519, KeyAlgorithm::Rsa}) {
        SCOPED_TRACE(algorithm == KeyAlgorithm::Rsa ? "RSA" : "Curve25519");
        TestHome folder;
        const KeyListing made = KeyRing(folder.path()).generate(algorithm, "Demo <demo@example.org>", Passphrase("demo pass"));
        EXPECT_TRUE(made.ownKey && made.canSign && made.canEncrypt);
        EXPECT_EQ(made.validity, kPGPValidity_Complete);

        SdkSession session(folder.path());
        KeySetPtr keys = session.findKeys({"demo@example.org"});
        PGPKeyRef key = session.firstKey(keys.get());
        const Encoded signature = session.sign("data\r\n", key, "demo pass", true, false);
        ASSERT_EQ(signature.error, kPGPError_NoErr);
        EXPECT_EQ(session.sign("data\r\n", key, "wrong", true, false).error, kPGPError_BadPassphrase);

        TestHome gnupg;
        const auto exported = readFile(folder.path() / "pubring.gpg");
        ASSERT_EQ(gnupg.gpg({"--import"}, exported).exitCode, 0);
        writeFile(gnupg.path() / "data", "data\r\n");
        const GpgResult verified = gnupg.gpg({"--verify", "-", (gnupg.path() / "data").string()}, signature.text);
        EXPECT_NE(verified.status.find("GOODSIG"), std::string::npos) << verified.messages;
    }
}

}  // namespace
}  // namespace pgpsdk::test
