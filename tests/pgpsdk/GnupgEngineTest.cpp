// What only the GnuPG engine does: a key the user's agent holds unlocked needs no passphrase,
// validity is gpg's own (owner trust set through gpg counts at once), and a home without a usable
// agent says so in one line instead of falling back to librnp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "GnupgHome.h"
#include "SdkSession.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {
namespace {

using testsupport::GnupgHome;
using testsupport::GpgRun;

const std::string kMail = "Content-Type: text/plain\r\n\r\nFor Bob.\r\n";

class GnupgEngine : public ::testing::Test {
protected:
    void SetUp() override { setEngineChoice(EngineChoice::Automatic); }
    void TearDown() override { setEngineChoice(EngineChoice::Rnp); }
};

const KeyListing& listed(const std::vector<KeyListing>& keys, const std::string& fingerprint) {
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.fingerprint == fingerprint; });
    if (found == keys.end()) throw std::runtime_error("not listed: " + fingerprint);
    return *found;
}

TEST_F(GnupgEngine, AKeyTheAgentHoldsUnlockedAsksNoPassphrase) {
    GnupgHome home;
    // The agent keeps what it was given, as a user's agent does by default.
    const std::string bob = home.makeKey("Bob <bob@example.org>", "bob pass", "future-default");
    const GpgRun made = home.gpg({"--armor", "--recipient", bob, "--encrypt"}, kMail);
    ASSERT_EQ(made.exitCode, 0) << made.messages;
    ASSERT_EQ(home.gpg({"--passphrase", "bob pass", "--decrypt"}, made.output).exitCode, 0);

    SdkSession session(home.path());
    const Decoded decoded = session.decode(made.output);
    EXPECT_EQ(decoded.error, kPGPError_NoErr) << lastErrorMessage();
    EXPECT_EQ(decoded.output, kMail);
    EXPECT_TRUE(decoded.passphraseEvents.empty());
    EXPECT_TRUE(session.dialogs().asked().empty());

    // The signing dialog is still shown, as the plug-in asks it; whatever it is answered, gpg signs.
    KeySetPtr keys = session.findKeys({"bob@example.org"});
    session.freshDialogs().answerSigningKey(0);
    session.answerPassphrases({"anything"});
    PGPKeyRef key = nullptr;
    const PGPContextRef c = session.context();
    ASSERT_EQ(PGPSigningPassphraseDialog(c, keys.get(), &key, PGPOUIVerifyPassphrase(c, 1), PGPOLastOption(c)),
              kPGPError_NoErr);
    EXPECT_EQ(session.dialogs().asked().size(), 2u);   // the key, then its passphrase
    EXPECT_EQ(session.sign(kMail, key, "anything", true, false).error, kPGPError_NoErr);
}

TEST_F(GnupgEngine, ValidityIsGpgsAndOwnerTrustGivenThroughGpgCounts) {
    GnupgHome home, other;
    const std::string me = home.makeKey("Me <me@example.org>", "me pass", "future-default");
    const std::string friendKey = other.makeKey("Friend <friend@example.org>", "f pass", "future-default");
    const std::string byFriend = other.makeKey("ByFriend <byfriend@example.org>", "b pass", "future-default");
    const std::string stranger = other.makeKey("Stranger <stranger@example.org>", "s pass", "future-default");
    ASSERT_EQ(other.gpg({"--passphrase", "f pass", "--local-user", friendKey, "--quick-sign-key", byFriend}).exitCode, 0);
    KeyRing ring(home.path());
    ASSERT_TRUE(ring.keptByGnupg());
    ring.importKeys(other.gpg({"--armor", "--export"}).output);
    const GpgRun certified = home.gpg({"--passphrase", "me pass", "--local-user", me, "--quick-sign-key", friendKey});
    ASSERT_EQ(certified.exitCode, 0) << certified.messages;

    const auto before = ring.list();
    EXPECT_TRUE(listed(before, me).ownKey);
    EXPECT_EQ(listed(before, me).validity, kPGPValidity_Complete);
    EXPECT_EQ(listed(before, friendKey).validity, kPGPValidity_Complete);   // certified by an own key
    EXPECT_EQ(listed(before, byFriend).validity, kPGPValidity_Unknown);     // by a key nobody trusts yet
    EXPECT_EQ(listed(before, stranger).validity, kPGPValidity_Unknown);

    EXPECT_EQ(ring.setOwnerTrust(friendKey, Trust::Full).ownerTrust, Trust::Full);
    const auto after = ring.list();
    EXPECT_EQ(listed(after, byFriend).validity, kPGPValidity_Complete);
    EXPECT_NE(home.gpg({"--export-ownertrust"}).output.find(friendKey + ":5:"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "ownertrust.txt"));
}

TEST_F(GnupgEngine, AHomeWithoutAUsableAgentSaysSoInOneLine) {
    GnupgHome home;
    home.makeKey("Bob <bob@example.org>", "bob pass", "future-default");
    const std::string kill = "gpgconf --homedir '" + home.path().string() + "' --kill gpg-agent";
    ASSERT_EQ(std::system(kill.c_str()), 0);
    // An agent that cannot open the sockets it is told to does not start.
    testsupport::writeFile(home.path() / "gpg-agent.conf", "extra-socket /nonexistent/folder/S.gpg-agent.extra\n");

    SdkSession session(home.path());
    PGPError error = kPGPError_NoErr;
    session.openKeyRings(&error);
    EXPECT_EQ(error, kPGPError_FileOpFailed);
    const std::string line = lastErrorMessage();
    EXPECT_NE(line.find("no gpg-agent for the GnuPG home " + home.path().string()), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

}  // namespace
}  // namespace pgpsdk::test
