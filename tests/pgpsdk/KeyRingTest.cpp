// Key ring folders: what the plug-in sees of them (validity, own keys), GnuPG 2 homes whose
// secret keys cannot be read, and the host's import and key generation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "GnupgHome.h"
#include "KeyRingLoader.h"
#include "SdkSession.h"
#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/SdkError.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {
namespace {

using testsupport::GnupgHome;
using testsupport::GpgRun;

// Protects the keys gpg makes in these tests, so the same passphrase must go with a later command
// that signs, certifies or exports a secret key of such a home. KeyRingGenerate uses another one
// for the keys the layer makes itself.
const std::string kPass = "test pass";

// The reference points into the caller's vector, so a temporary list lasts only to the end of the
// full expression: listed(ring.list(), carol).validity is fine, keeping the reference is not. A
// missing key throws with its fingerprint, which ends the test there rather than reading past the
// end.
const KeyListing& listed(const std::vector<KeyListing>& keys, const std::string& fingerprint) {
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const KeyListing& k) { return k.fingerprint == fingerprint; });
    if (found == keys.end()) throw std::runtime_error("not listed: " + fingerprint);
    return *found;
}

// Keeps the nine permission bits and drops the file type, so a private folder compares as 0700.
// The struct starts zeroed: for a path that stat cannot read the result is 0, which matches none
// of the modes expected below.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Runs gpg twice, and the order counts: a user ID has to be on the key before it can be made the
// primary one. Certifications made before this call do not cover the new user ID, which the
// Validity suite relies on.
void addPrimaryUserId(const GnupgHome& home, const std::string& fingerprint, const std::string& userId) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--quick-add-uid", fingerprint, userId},
                                                 std::vector<std::string>{"--quick-set-primary-uid", fingerprint, userId}}) {
        std::vector<std::string> command{"--passphrase", kPass};
        command.insert(command.end(), args.begin(), args.end());
        const GpgRun made = home.gpg(command);
        if (made.exitCode != 0) throw std::runtime_error("user ID change failed: " + made.messages);
    }
}

// An Ed25519 primary key for certifying only, with one subkey for usage ("sign" or "encr").
std::string makeCertifyOnlyKey(const GnupgHome& home, const std::string& userId, const std::string& usage) {
    const GpgRun made = home.gpg({"--passphrase", kPass, "--quick-gen-key", userId, "ed25519", "cert", "0"});
    if (made.exitCode != 0) throw std::runtime_error("key generation failed: " + made.messages);
    // The status line reads "KEY_CREATED P <fingerprint>". The keyword and its space are 12
    // characters, the type letter and the next space 2 more, so the fingerprint starts at offset
    // 14 and runs for 40 hex digits.
    const std::string fingerprint = made.status.substr(made.status.find("KEY_CREATED ") + 14, 40);
    // The curve has to suit the usage: Ed25519 makes signatures, while Curve25519 (cv25519) serves
    // for encryption. gpg refuses a subkey whose algorithm cannot do what its usage asks.
    const GpgRun added = home.gpg({"--passphrase", kPass, "--quick-add-key", fingerprint,
                                      usage == "sign" ? "ed25519" : "cv25519", usage, "0"});
    if (added.exitCode != 0) throw std::runtime_error("subkey: " + added.messages);
    return fingerprint;
}

// The lines the layer reports while it lives; the sink goes with it, also when an assertion
// ends the test early, so that no later test reports into a test's finished frame.
class ReportedLines {
public:
    ReportedLines() {
        // The sink captures this object's address, so the object must stay where it is while the
        // sink is set. That is why copying is deleted: a copy would collect nothing, and its
        // destructor would take the sink away from the original.
        setReportSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~ReportedLines() { setReportSink(nullptr); }
    ReportedLines(const ReportedLines&) = delete;
    ReportedLines& operator=(const ReportedLines&) = delete;

    std::vector<std::string> lines;
};

// Needs the home in which gpg generated the key, since the certificate is read from there. It
// cannot be undone in that home, so whatever the key has to sign must be signed before.
void revoke(const GnupgHome& home, const std::string& fingerprint) {
    // gpg keeps a revocation certificate for each new key, its armour line disarmed by a colon.
    std::string certificate = testsupport::readFile(home.path() / "openpgp-revocs.d" / (fingerprint + ".rev"));
    // Removes one character, the colon, so that the armour line begins with its dashes again and
    // gpg recognises the block. Were the marker absent, find would give npos and erase would throw
    // std::out_of_range, so the test stops instead of importing a disarmed certificate.
    certificate.erase(certificate.find(":-----BEGIN"), 1);
    if (home.gpg({"--import"}, certificate).exitCode != 0) throw std::runtime_error("revocation failed");
}

// A GnuPG 2.2 home keeps its secret keys in a format librnp cannot read: the keys are listed and
// can be encrypted to, the line with the way out is reported each time the key rings are read,
// and only what needs such a secret key fails, naming it.
TEST(GnupgHome, UnreadableSecretKeysAreReportedAndTheRestWorks) {
    GnupgHome home;
    const std::string gina = home.makeKey("Gina <gina@example.org>", kPass, "future-default");
    const std::string hugo = home.makeKey("Hugo <hugo@example.org>", kPass, "future-default");
    // Hugo's secret key becomes readable through secring.gpg while Gina's stays in gpg's own
    // format. The rest of the test compares the two: what works for Hugo has to fail for Gina.
    home.exportSecretToSecring(hugo, kPass);
    home.exportOwnerTrust();
    const GpgRun toGina = home.gpg({"--armor", "--recipient", gina, "--encrypt"}, "For Gina.\n");

    ReportedLines reportedLines;
    std::vector<std::string>& reported = reportedLines.lines;
    SdkSession session(home.path());
    EXPECT_TRUE(session.openKeyRings());
    EXPECT_TRUE(session.openKeyRings());
    // Two successful calls to openKeyRings give one line: the second call must not repeat the
    // notice.
    ASSERT_EQ(reported.size(), 1u);
    const std::string& line = reported[0];
    // Each of the two keys has a primary key and a subkey, so gpg holds 4 secret key files. Hugo's
    // 2 are also in secring.gpg, which leaves Gina's 2 as the unreadable ones.
    EXPECT_TRUE(line.starts_with("2 of 4 secret key files in " + (home.path() / "private-keys-v1.d").string())) << line;
    EXPECT_NE(line.find("gpg --homedir '" + home.path().string() + "' --export-secret-keys >> '" +
                        (home.path() / "secring.gpg").string() + "'"),
              std::string::npos)
        << line;
    // The command in the notice is meant to be copied, and the sink takes one line per call, so
    // the text must not contain a line break.
    EXPECT_EQ(line.find('\n'), std::string::npos);

    const KeyRingContents contents = KeyRing(home.path()).contents();
    // A caller that uses KeyRing without a session gets the same text, here as a notice in the
    // contents instead of through the sink.
    EXPECT_EQ(contents.notices, std::vector<std::string>{line});
    ASSERT_EQ(contents.keys.size(), 2u);
    EXPECT_FALSE(listed(contents.keys, gina).hasSecretKey);
    EXPECT_TRUE(listed(contents.keys, gina).ownKey);   // owner trust says so; its secret key is not here
    EXPECT_TRUE(listed(contents.keys, hugo).canSign);

    // Drops the notice from opening the key rings, so that the count of 2 below covers just the
    // calls that follow. Encrypting to Gina succeeds with her public key; the signing dialog and
    // the decryption both need her secret key and fail.
    reported.clear();
    KeySetPtr ginaKeys = session.findKeys({"gina@example.org"});
    EXPECT_EQ(session.encrypt("For Gina.\n", ginaKeys.get()).error, kPGPError_NoErr);
    PGPKeyRef signer = nullptr;
    const PGPContextRef c = session.context();
    session.dialogs().answerSigningKey(0);
    EXPECT_EQ(PGPSigningPassphraseDialog(c, ginaKeys.get(), &signer, PGPOLastOption(c)), kPGPError_SecretKeysUnreadable);
    const Decoded decoded = session.decode(toGina.output);
    EXPECT_EQ(decoded.error, kPGPError_SecretKeysUnreadable);
    // The failure comes before a passphrase is asked for: no passphrase could help when the secret
    // key itself cannot be read.
    EXPECT_TRUE(decoded.passphraseEvents.empty());
    ASSERT_EQ(reported.size(), 2u);
    // The last 16 of the 40 hex digits of a fingerprint are the long key ID, hence substr(24).
    EXPECT_NE(reported[0].find("the secret key of 0x" + gina.substr(24) + " \"Gina <gina@example.org>\" cannot be read"),
              std::string::npos)
        << reported[0];
    EXPECT_NE(reported[1].find("cannot be read"), std::string::npos) << reported[1];

    KeySetPtr hugoKeys = session.findKeys({"hugo@example.org"});
    // Signing with Hugo's key still works in the session that has just failed twice for Gina, so
    // the error belongs to the key and not to the session.
    const Encoded signature = session.sign("data\r\n", session.firstKey(hugoKeys.get()), kPass, true, false);
    EXPECT_EQ(signature.error, kPGPError_NoErr);
}

// gpg keeps owner trust in trustdb.gpg: until it is exported, the line says how, and the user's
// own key of that home is a stranger's.
TEST(GnupgHome, OwnerTrustNotExportedIsReportedWithTheWayOut) {
    GnupgHome home;
    const std::string gina = home.makeKey("Gina <gina@example.org>", kPass, "future-default");
    const KeyRingContents before = KeyRing(home.path()).contents();
    // Nothing was exported in this home, so there are two notices: the unreadable secret keys
    // first, the owner trust second. After exportOwnerTrust the first one remains, since the
    // secret keys are still in gpg's format.
    ASSERT_EQ(before.notices.size(), 2u);
    EXPECT_EQ(before.notices[1], "the owner trust in " + (home.path() / "trustdb.gpg").string() +
                                     " is not read here; export it once: gpg --homedir '" + home.path().string() +
                                     "' --export-ownertrust > '" + (home.path() / "ownertrust.txt").string() + "'");
    EXPECT_FALSE(listed(before.keys, gina).ownKey);
    home.exportOwnerTrust();
    const KeyRingContents after = KeyRing(home.path()).contents();
    EXPECT_EQ(after.notices.size(), 1u);
    EXPECT_TRUE(listed(after.keys, gina).ownKey);
}

// The trust web of one user ("me"): owner trust from ownertrust.txt, certifications by gpg.
class Validity : public ::testing::Test {
protected:
    // Builds one home that the tests of this suite share, in an order that matters: certifications
    // before or after a user ID is added, messages before the revocation, ownertrust.txt last. A
    // test that changed the key rings or the owner trust would change the results of those that
    // run after it.
    static void SetUpTestSuite() {
        s_home = new GnupgHome;
        const GnupgHome& h = *s_home;
        auto& f = *(s_fingerprints = new std::map<std::string, std::string>);
        for (const char* name : {"me", "certified", "full", "byFull", "marginal", "byMarginal", "unvalidated",
                                 "byUnvalidated", "stranger", "revoked"}) {
            f[name] = h.makeKey(std::string(name) + " <" + name + "@example.org>", kPass, "future-default");
        }
        // With its clock frozen at the start of 1 January 2020 and a lifetime of one day, the key
        // is long expired for the tests, which run on the real clock. The exclamation mark is what
        // stops gpg's clock from running on.
        const GpgRun old = h.gpg({"--faked-system-time", "20200101T000000!", "--passphrase", kPass,
                                     "--quick-gen-key", "expired <expired@example.org>", "future-default", "default", "1d"});
        if (old.exitCode != 0) throw std::runtime_error(old.messages);
        f["expired"] = old.status.substr(old.status.find("KEY_CREATED ") + 14, 40);
        for (const char* name : {"certified", "full", "marginal", "revoked"}) h.certify(f["me"], kPass, f[name]);
        // The second level of the web: the introducers here are not the user's own keys. "full"
        // and "marginal" were certified by "me" just above, "unvalidated" was not, so its
        // certification must count for nothing although ownertrust.txt trusts it fully.
        h.certify(f["full"], kPass, f["byFull"]);
        h.certify(f["marginal"], kPass, f["byMarginal"]);
        h.certify(f["unvalidated"], kPass, f["byUnvalidated"]);
        // A correspondent certified as "twoFaced" who then adds a user ID of another name and
        // makes it primary; and one whose two user IDs are both certified, the second primary.
        f["twoFaced"] = h.makeKey("twoFaced <twoFaced@example.org>", kPass, "future-default");
        // Certified before the second user ID exists, so the certification covers the twoFaced
        // user ID alone. With the two steps swapped, "Boss" could be certified as well and the
        // test of validity per user ID would lose its point.
        h.certify(f["me"], kPass, f["twoFaced"]);
        addPrimaryUserId(h, f["twoFaced"], "Boss <boss@example.org>");
        f["twoCertified"] = h.makeKey("twoCertified <twoCertified@example.org>", kPass, "future-default");
        addPrimaryUserId(h, f["twoCertified"], "Second <second@example.org>");
        // Here the order is the reverse of twoFaced: both user IDs are on the key when it is
        // certified, so both become valid and the primary flag has to decide between them.
        h.certify(f["me"], kPass, f["twoCertified"]);
        // Usage: a primary key that only certifies, with a signing or only an encryption subkey.
        f["signingSubkey"] = makeCertifyOnlyKey(h, "signingSubkey <signingSubkey@example.org>", "sign");
        f["encryptionSubkey"] = makeCertifyOnlyKey(h, "encryptionSubkey <encryptionSubkey@example.org>", "encr");
        auto& signedBy = *(s_signed = new std::map<std::string, std::string>);
        for (const char* name : {"revoked", "twoFaced", "twoCertified", "stranger", "signingSubkey"}) {
            const GpgRun made = h.gpg({"--passphrase", kPass, "--local-user", f[name], "--armor", "--sign"},
                                         std::string("Signed by ") + name + ".\n");
            if (made.exitCode != 0) throw std::runtime_error(made.messages);
            signedBy[name] = made.output;
        }
        // Has to follow the loop above, because gpg does not sign with a revoked key. The message
        // signed earlier then tests an old signature whose key was revoked later.
        revoke(h, f["revoked"]);
        // Just the secret key of "me" gets into secring.gpg. The other keys therefore list as
        // unable to sign, though gpg still holds their secret keys and can sign with them.
        h.exportSecretToSecring(f["me"], kPass);
        // Written by hand, not exported, because gpg trusts the keys it generates ultimately and
        // an export would make each of them the user's own. The digits are gpg's owner trust
        // levels: 6 ultimate, 5 full, 4 marginal, 3 never.
        testsupport::writeFile(h.path() / "ownertrust.txt", "# owner trust\n" + f["me"] + ":6:\n" + f["full"] + ":5:\n" +
                                                   f["marginal"] + ":4:\n" + f["unvalidated"] + ":5:\n" +
                                                   f["stranger"] + ":3:\n");
    }
    static void TearDownTestSuite() {
        delete s_signed;
        delete s_fingerprints;
        delete s_home;
    }
    static const GnupgHome& home() { return *s_home; }
    // A message signed by the key of that name (the revoked key's before it was revoked).
    static const std::string& signedBy(const std::string& name) { return s_signed->at(name); }
    // Names are the map keys filled in by SetUpTestSuite; at() throws for a misspelt name, where
    // operator[] would quietly add an empty fingerprint.
    static const std::string& fingerprint(const std::string& name) { return s_fingerprints->at(name); }

private:
    static inline GnupgHome* s_home = nullptr;
    static inline std::map<std::string, std::string>* s_fingerprints = nullptr;
    static inline std::map<std::string, std::string>* s_signed = nullptr;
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
        {"twoFaced", kPGPValidity_Complete, false},      // by its certified user ID
        {"signingSubkey", kPGPValidity_Unknown, false},
        {"encryptionSubkey", kPGPValidity_Unknown, false},
    };
    const auto keys = KeyRing(home().path()).list();
    // The table has 14 rows and the home 15 keys. The count also catches a key that is listed
    // twice, or a subkey listed as a key of its own.
    EXPECT_EQ(keys.size(), std::size(table) + 1);       // and twoCertified, below
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const KeyListing& key = listed(keys, fingerprint(row.name));
        EXPECT_EQ(key.validity, row.validity);
        EXPECT_EQ(key.ownKey, row.own);
        EXPECT_EQ(key.keyId, "0x" + fingerprint(row.name).substr(24));
        // For twoFaced this shows the ordering: its primary user ID is "Boss", yet the certified
        // one comes first.
        EXPECT_EQ(key.userIds.at(0), std::string(row.name) + " <" + row.name + "@example.org>");
    }
    EXPECT_TRUE(listed(keys, fingerprint("revoked")).revoked);
    EXPECT_TRUE(listed(keys, fingerprint("expired")).expired);
    EXPECT_FALSE(listed(keys, fingerprint("revoked")).canEncrypt);
    EXPECT_TRUE(listed(keys, fingerprint("stranger")).canEncrypt);
    EXPECT_FALSE(listed(keys, fingerprint("stranger")).canSign);   // no secret key
}

// A user ID is as valid as its own certifications: a certified correspondent who adds a user ID
// of another name and makes it primary is still known, and signs, by the certified one.
TEST_F(Validity, BelongsToEachUserIdNotToTheKey) {
    const auto keys = KeyRing(home().path()).list();
    const KeyListing& twoFaced = listed(keys, fingerprint("twoFaced"));
    // User IDs are ordered by validity first, and userIdValidity runs parallel to userIds: entry 0
    // (Complete) belongs to the certified user ID, entry 1 (Unknown) to "Boss".
    EXPECT_EQ(twoFaced.userIds, (std::vector<std::string>{"twoFaced <twoFaced@example.org>", "Boss <boss@example.org>"}));
    EXPECT_EQ(twoFaced.userIdValidity, (std::vector<int>{kPGPValidity_Complete, kPGPValidity_Unknown}));
    const KeyListing& twoCertified = listed(keys, fingerprint("twoCertified"));
    EXPECT_EQ(twoCertified.userIds.at(0), "Second <second@example.org>");   // the primary one among equals
    EXPECT_EQ(twoCertified.userIdValidity, (std::vector<int>{kPGPValidity_Complete, kPGPValidity_Complete}));

    SdkSession session(home().path());
    const struct {
        const char* signer;
        const char* name;
    } signatures[] = {{"twoFaced", "twoFaced <twoFaced@example.org>"}, {"twoCertified", "Second <second@example.org>"}};
    for (const auto& row : signatures) {
        SCOPED_TRACE(row.signer);
        const Decoded decoded = session.decode(signedBy(row.signer));
        ASSERT_EQ(decoded.error, kPGPError_NoErr);
        ASSERT_EQ(decoded.signatures.size(), 1u);
        EXPECT_TRUE(decoded.signatures[0].record.verified);
        // The signer is shown by the first user ID in that order. Showing the primary one would
        // let a correspondent certified as twoFaced appear as "Boss" with a complete validity.
        EXPECT_EQ(decoded.signatures[0].signer, row.name);
        EXPECT_EQ(decoded.signatures[0].record.keyValidity, kPGPValidity_Complete);
    }

    // Found by the address of its other user ID, the key is offered with that one and its validity.
    session.dialogs().answerRecipients({0});
    ASSERT_EQ(session.chooseRecipients({"boss@example.org"}).error, kPGPError_NoErr);
    const auto asked = session.dialogs().asked().at(0);
    ASSERT_EQ(asked.candidates.size(), 1u);
    EXPECT_EQ(asked.candidates[0].userId, "Boss <boss@example.org>");
    // The key's validity is Complete through its other user ID. The dialog must show Unknown,
    // since nobody has certified that this key belongs to the address asked for.
    EXPECT_EQ(asked.candidates[0].validity, kPGPValidity_Unknown);
    EXPECT_EQ(asked.addresses, std::vector<std::string>{"boss@example.org"});
}

// Without a person to ask, only valid user IDs are encrypted to; an address without one fails the
// job, and says so once.
TEST_F(Validity, BatchRecipientsAreTheValidUserIdsOfEachAddress) {
    SdkSession session(home().path());
    // This provider has no answers given to it, so the recipient choice rests on the validity of
    // the user IDs alone.
    setDialogProvider(std::make_shared<BatchDialogs>(GivenAnswers{}));
    session.openKeyRings();   // read now: the line about its unreadable secret keys is not counted
    ReportedLines reportedLines;
    std::vector<std::string>& reported = reportedLines.lines;
    const struct {
        std::vector<std::string> emails;
        PGPError result;
        PGPUInt32 chosen;
        const char* named;   // in the line reported
        const char* key;     // the key named there
    } cases[] = {
        {{"certified@example.org", "twoFaced@example.org"}, kPGPError_NoErr, 2, nullptr, nullptr},
        {{"me@example.org"}, kPGPError_NoErr, 1, nullptr, nullptr},
        {{"certified@example.org", "boss@example.org"}, kPGPError_KeyInvalid, 0,
         "no valid key for boss@example.org: ", "twoFaced"},
        {{"byMarginal@example.org"}, kPGPError_KeyInvalid, 0, "(validity marginal)", "byMarginal"},
        {{"certified@example.org", "nobody@example.org"}, kPGPError_KeyInvalid, 0, "no key for nobody@example.org",
         nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.emails.back());
        reported.clear();
        const SdkSession::Chosen chosen = session.chooseRecipients(row.emails);
        EXPECT_EQ(chosen.error, row.result);
        EXPECT_EQ(chosen.keys, row.chosen);
        if (row.named == nullptr) {
            EXPECT_TRUE(reported.empty());
        } else {
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_NE(reported[0].find(row.named), std::string::npos) << reported[0];
            if (row.key != nullptr) {
                EXPECT_NE(reported[0].find("0x" + fingerprint(row.key).substr(24)), std::string::npos) << reported[0];
                EXPECT_NE(reported[0].find("--quick-lsign-key " + fingerprint(row.key)), std::string::npos);
            }
        }
    }
}

TEST_F(Validity, RevokedExpiredAndEmptyHaveErrorsOfTheirOwn) {
    SdkSession session(home().path());
    const struct {
        const char* name;
        PGPError error;
    } keys[] = {{"revoked", kPGPError_KeyRevoked}, {"expired", kPGPError_KeyExpired}};
    for (const auto& row : keys) {
        SCOPED_TRACE(row.name);
        // findKeys still returns revoked and expired keys; it is the encryption that refuses them,
        // so the caller learns the reason instead of getting an empty set.
        KeySetPtr recipients = session.findKeys({std::string(row.name) + "@example.org"});
        const Encoded encoded = session.encrypt("text\n", recipients.get());
        EXPECT_EQ(encoded.error, row.error);
        EXPECT_TRUE(encoded.text.empty());
        EXPECT_NE(lastErrorMessage().find("0x" + fingerprint(row.name).substr(24)), std::string::npos)
            << lastErrorMessage();
    }
    KeySetPtr certified = session.findKeys({"certified@example.org"});
    // The recipient is valid, so the empty text is the one thing left to refuse.
    EXPECT_EQ(session.encrypt("", certified.get()).error, kPGPError_EmptyInput);
    EXPECT_EQ(session.decode("").error, kPGPError_EmptyInput);
}

// Property 73 (the key can sign) comes from the algorithms and key flags of the key and its
// subkeys; none of these keys has its secret key on the key rings.
TEST_F(Validity, CanSignFollowsTheUsageOfTheKeyAndItsSubkeys) {
    const auto engine = engine::makeEngine(home().path());
    // Reads the ring without a session, because PGPGetKeyBoolean needs a key reference and
    // byFingerprint finds one directly.
    const auto ring = KeyRingLoader::read(*engine, home().path());
    const struct {
        const char* name;
        bool canSign;
    } table[] = {{"stranger", true}, {"signingSubkey", true}, {"encryptionSubkey", false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // Starts as 7, which is neither true nor false, so a call that returned success without
        // writing the value would fail the comparison.
        PGPBoolean value = 7;
        ASSERT_EQ(PGPGetKeyBoolean(ring->byFingerprint(fingerprint(row.name)), kPGPKeyPropCanSign, &value), kPGPError_NoErr);
        EXPECT_EQ(value, row.canSign);
    }
    SdkSession session(home().path());
    for (const char* signer : {"stranger", "signingSubkey"}) {
        SCOPED_TRACE(signer);
        const Decoded decoded = session.decode(signedBy(signer));
        ASSERT_EQ(decoded.signatures.size(), 1u);
        // Verified says that the signature matches its text and key, not whose key it is: both
        // signers have validity Unknown in the table above.
        EXPECT_TRUE(decoded.signatures[0].record.verified);
        EXPECT_TRUE(decoded.signatures[0].canSign);
        EXPECT_FALSE(decoded.signatures[0].implicitTrust);
    }
}

TEST_F(Validity, RecipientDialogOffersTheKeysWithTheirValidity) {
    SdkSession session(home().path());
    KeySetPtr keys = session.findKeys({"BYMARGINAL@example.org", "stranger@EXAMPLE.org", "ghost@example.org"});
    // Picks the second candidate and unticks the box. The box is offered ticked, and its variable
    // goes from 7 to 0, which shows that the user's answer is written back and not the default.
    session.dialogs().answerRecipients({1}, false);
    PGPUInt32 box = 7;
    PGPKeySetRef chosen = nullptr;
    const PGPContextRef c = session.context();
    ASSERT_EQ(PGPRecipientDialog(c, keys.get(), 1, &chosen, PGPOUIParentWindowHandle(c, nullptr),
                                 PGPOUIDialogOptions(c, PGPOUICheckbox(c, 1, "PGP/MIME_RFC2015", "", 1, &box),
                                                     PGPOLastOption(c)),
                                 PGPOLastOption(c)),
              kPGPError_NoErr);
    // The set returned by the dialog belongs to the caller; wrapping it here frees it even if a
    // later assertion leaves the test.
    KeySetPtr owned(chosen);
    EXPECT_EQ(box, 0u);
    const auto asked = session.dialogs().asked().at(0);
    ASSERT_EQ(asked.candidates.size(), 2u);
    ASSERT_TRUE(asked.checkbox);
    EXPECT_EQ(asked.checkbox->title, "PGP/MIME_RFC2015");
    EXPECT_TRUE(asked.checkbox->ticked);
    std::vector<int> validities;
    for (const auto& candidate : asked.candidates) validities.push_back(candidate.validity);
    // The order of the candidates is not part of what is tested, so the validities are sorted
    // before they are compared.
    std::sort(validities.begin(), validities.end());
    EXPECT_EQ(validities, (std::vector<int>{kPGPValidity_Unknown, kPGPValidity_Marginal}));
    PGPUInt32 count = 0;
    PGPCountKeys(chosen, &count);
    EXPECT_EQ(count, 1u);
}

TEST_F(Validity, SignatureRecordsOfRevokedAndExpiredKeys) {
    SdkSession session(home().path());
    const std::string text = "Signed long ago.\n";
    // One hour after the key was made and well within its one-day lifetime, so gpg agrees to sign.
    // With the real clock it would refuse the expired key.
    const GpgRun byExpired = home().gpg({"--faked-system-time", "20200101T010000!", "--passphrase", kPass,
                                            "--local-user", fingerprint("expired"), "--armor", "--sign"}, text);
    ASSERT_EQ(byExpired.exitCode, 0) << byExpired.messages;
    const Decoded expired = session.decode(byExpired.output);
    // An expired key is no decoding error: the text is delivered, and the state of the key is told
    // in the signature record. The revoked key below is handled the same way.
    ASSERT_EQ(expired.error, kPGPError_NoErr);
    ASSERT_EQ(expired.signatures.size(), 1u);
    EXPECT_NE(expired.signatures[0].record.signingKey, nullptr);
    EXPECT_TRUE(expired.signatures[0].record.keyExpired);
    EXPECT_EQ(expired.signatures[0].record.keyValidity, kPGPValidity_Invalid);

    const Decoded revoked = session.decode(signedBy("revoked"));
    ASSERT_EQ(revoked.error, kPGPError_NoErr);
    ASSERT_EQ(revoked.signatures.size(), 1u);
    EXPECT_NE(revoked.signatures[0].record.signingKey, nullptr);
    EXPECT_TRUE(revoked.signatures[0].record.keyRevoked);
    EXPECT_EQ(revoked.signatures[0].record.keyValidity, kPGPValidity_Invalid);
}

TEST(KeyRingImport, KeepsWhatWasThereAndCreatesTheFolder) {
    GnupgHome gnupg;
    const std::string alice = gnupg.makeKey("Alice <alice@example.org>", kPass, "future-default");
    const std::string bob = gnupg.makeKey("Bob <bob@example.org>", kPass, "future-default");
    GnupgHome target;
    // Two levels that do not exist yet. Listing such a folder gives an empty list and no error;
    // the first import creates it.
    const std::filesystem::path folder = target.path() / "new" / "rings";
    KeyRing ring(folder);
    EXPECT_TRUE(ring.list().empty());

    testsupport::writeFile(target.path() / "alice.asc", gnupg.gpg({"--armor", "--export", alice}).output);
    const ImportSummary first = ring.importFile(target.path() / "alice.asc");
    ASSERT_EQ(first.keys.size(), 1u);                 // a key, its subkey not counted apart
    EXPECT_TRUE(first.keys[0].isNew);
    EXPECT_FALSE(first.keys[0].secretKeyNew);
    EXPECT_EQ(first.keys[0].key.userIds, std::vector<std::string>{"Alice <alice@example.org>"});
    EXPECT_EQ(first.publicKeys, 1u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // This export is binary while Alice's was armoured, so both forms are accepted, from memory as
    // well as from a file.
    const ImportSummary secret = ring.importKeys(gnupg.gpg({"--passphrase", kPass, "--export-secret-keys", bob}).output);
    EXPECT_EQ(secret.secretKeys, 1u);
    ASSERT_EQ(secret.keys.size(), 1u);
    EXPECT_TRUE(secret.keys[0].secretKeyNew);
    EXPECT_EQ(modeOf(folder / "secring.gpg"), 0600u);
    const ImportSummary again = ring.importKeys(gnupg.gpg({"--armor", "--export", alice}).output);
    EXPECT_EQ(again.publicKeys, 0u);
    // Importing Alice again counts her as unchanged and not as new. She is still reported in keys,
    // so the host can tell the user which key the file held.
    EXPECT_EQ(again.unchanged, 1u);
    EXPECT_FALSE(again.keys.at(0).changed);

    const auto keys = ring.list();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FALSE(listed(keys, alice).ownKey);
    EXPECT_TRUE(listed(keys, bob).hasSecretKey);

    const struct {
        std::string data;
        PGPError error;
        const char* message;
    } refused[] = {{"no keys here", kPGPError_CorruptData, "not an OpenPGP key file"},
                   {"", kPGPError_EmptyInput, "empty file"}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row.message);
        testsupport::writeFile(target.path() / "refused", row.data);
        try {
            ring.importFile(target.path() / "refused");
            // Reached when no exception came. It records the failure without leaving the loop, so
            // the next row is still tried.
            ADD_FAILURE() << "imported";
        } catch (const SdkError& e) {
            EXPECT_EQ(e.code(), row.error);
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
    EXPECT_THROW(ring.importFile(target.path() / "missing"), SdkError);
    // The same export that went into the target folder is refused for a home that gpg itself
    // manages.
    EXPECT_THROW(KeyRing(gnupg.path()).importKeys(gnupg.gpg({"--armor", "--export", alice}).output), SdkError);
    // None of the refused imports left a trace: Alice and Bob are still the two keys listed.
    EXPECT_EQ(ring.list().size(), 2u);
}

// An imported secret key (someone else's, maybe) is the user's own only once the user says so;
// the owner trust is written as gpg --export-ownertrust writes it, and gpg reads it back.
TEST(KeyRingTrust, IsGivenNotAssumed) {
    GnupgHome gnupg;
    const std::string bob = gnupg.makeKey("Bob <bob@example.org>", kPass, "future-default");
    const std::string carol = gnupg.makeKey("Carol <carol@example.org>", kPass, "future-default");
    gnupg.certify(bob, kPass, carol);
    GnupgHome target;
    KeyRing ring(target.path());
    ring.importKeys(gnupg.gpg({"--passphrase", kPass, "--export-secret-keys", bob}).output);
    ring.importKeys(gnupg.gpg({"--export", carol}).output);
    const auto before = ring.list();
    // The ring now holds Bob's secret key, but the folder has no owner trust yet, so Bob is not an
    // own key and his certification of Carol counts for nothing.
    EXPECT_FALSE(listed(before, bob).ownKey);
    EXPECT_EQ(listed(before, bob).ownerTrust, Trust::Unknown);
    EXPECT_EQ(listed(before, bob).validity, kPGPValidity_Unknown);
    EXPECT_EQ(listed(before, carol).validity, kPGPValidity_Unknown);

    // A key can be named by its key ID with 0x, by its full fingerprint, or by the bare 16 digits,
    // as the calls below show. A name such as "Bob" throws even though it occurs in a user ID, and
    // so does an ID that is not on the ring.
    const KeyListing trusted = ring.setOwnerTrust("0x" + bob.substr(24), Trust::Ultimate);
    EXPECT_TRUE(trusted.ownKey);
    EXPECT_EQ(trusted.validity, kPGPValidity_Complete);
    EXPECT_EQ(listed(ring.list(), carol).validity, kPGPValidity_Complete);   // certified by an own key
    EXPECT_EQ(ring.setOwnerTrust(bob, Trust::Marginal).ownerTrust, Trust::Marginal);
    // Carol falls back with Bob: once he is no longer ultimately trusted, nobody vouches for his
    // key, and an introducer whose own key is not valid gives no validity.
    EXPECT_EQ(listed(ring.list(), carol).validity, kPGPValidity_Unknown);
    EXPECT_THROW(ring.setOwnerTrust("0x0123456789ABCDEF", Trust::Full), SdkError);
    EXPECT_THROW(ring.setOwnerTrust("Bob", Trust::Full), SdkError);

    ring.setOwnerTrust(carol.substr(24), Trust::Never);
    const std::string written = testsupport::readFile(target.path() / "ownertrust.txt");
    // Bob's last setting was Marginal, so his line carries 4 and the earlier ultimate level is
    // gone; Carol's Never is written as 3.
    EXPECT_NE(written.find(bob + ":4:\n"), std::string::npos) << written;
    EXPECT_NE(written.find(carol + ":3:\n"), std::string::npos) << written;
    const GpgRun imported = gnupg.gpg({"--import-ownertrust", (target.path() / "ownertrust.txt").string()});
    EXPECT_EQ(imported.exitCode, 0) << imported.messages;
    const GpgRun exported = gnupg.gpg({"--export-ownertrust"});
    // gpg made Carol's key in this home and so trusted it ultimately. Finding level 3 in its
    // export shows that it took over the value from the imported file.
    EXPECT_NE(exported.output.find(carol + ":3:"), std::string::npos) << exported.output;
}

TEST(KeyRingGenerate, MakesKeysThatGnupgAccepts) {
    for (const KeyAlgorithm algorithm : {KeyAlgorithm::Curve25519, KeyAlgorithm::Rsa}) {
        SCOPED_TRACE(algorithm == KeyAlgorithm::Rsa ? "RSA" : "Curve25519");
        GnupgHome folder;
        const KeyListing made = KeyRing(folder.path()).generate(algorithm, "Demo <demo@example.org>", Passphrase("demo pass"));
        // A key generated here is the user's own and valid at once, without a call to
        // setOwnerTrust, unlike an imported secret key.
        EXPECT_TRUE(made.ownKey && made.canSign && made.canEncrypt);
        EXPECT_EQ(made.validity, kPGPValidity_Complete);

        SdkSession session(folder.path());
        KeySetPtr keys = session.findKeys({"demo@example.org"});
        PGPKeyRef key = session.firstKey(keys.get());
        const Encoded signature = session.sign("data\r\n", key, "demo pass", true, false);
        ASSERT_EQ(signature.error, kPGPError_NoErr);
        // Comes after a successful signature with the same key, so it also shows that the right
        // passphrase is not remembered for the next call.
        EXPECT_EQ(session.sign("data\r\n", key, "wrong", true, false).error, kPGPError_BadPassphrase);

        // A fresh home knows nothing but the exported public key, so gpg judges the key and the
        // signature on their own.
        GnupgHome gnupg;
        const auto exported = testsupport::readFile(folder.path() / "pubring.gpg");
        ASSERT_EQ(gnupg.gpg({"--import"}, exported).exitCode, 0);
        // The signature is detached, so this file must hold the very bytes that were signed,
        // including the CRLF line end.
        testsupport::writeFile(gnupg.path() / "data", "data\r\n");
        const GpgRun verified = gnupg.gpg({"--verify", "-", (gnupg.path() / "data").string()}, signature.text);
        // Looks for gpg's GOODSIG status, which states that the signature is correct; this home
        // has no trust set for the key, and none is needed for that.
        EXPECT_NE(verified.status.find("GOODSIG"), std::string::npos) << verified.messages;
    }
}

}  // namespace
}  // namespace pgpsdk::test
