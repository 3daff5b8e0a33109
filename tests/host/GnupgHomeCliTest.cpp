// b2host on a GnuPG home as gpg made it, read through gpg itself: what gpg in that home encrypts
// and signs (also to a hidden recipient) decrypts and verifies, PGP/MIME and inline; `keys list`
// shows each user ID with the validity gpg gives it; `keys import` and `keys trust` go into gpg's
// own files and write nothing beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CliRun.h"
#include "Drafts.h"
#include "OutgoingHost.h"

namespace b2host {
namespace {

using test::b2host;
using test::CliRun;
using test::curveKeys;

// The line end is CRLF, as in a mail, because the tests look for this exact text in what b2host
// writes.
const std::string kText = "Hello Bob, from gpg\r\n";
// What a PGP/MIME message encrypts is a MIME entity: its header, then the text.
const std::string kEntity = "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + kText;

// GoogleTest builds this fixture anew for each test, with its own copy of the keys' home, so a key
// imported or trusted in one test is not there in the next.
class GnupgHomeCli : public ::testing::Test {
protected:
    GnupgHomeCli() : m_home(curveKeys().gnupg().path()), m_work(testsupport::makeTemporaryFolder("gnupg-cli-")) {
        // b2host reads the passphrase from a file in these batch runs. It lies in the work folder,
        // outside the home under test.
        testsupport::writeFile(m_work / "bob", curveKeys().person("bob").passphrase + "\n");
    }
    ~GnupgHomeCli() override {
        // With an error code remove_all reports a failure instead of throwing, which in a
        // destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(m_work, ignored);
    }

    // gpg in the home makes an armoured message of text for Bob with these options, signed by Alice.
    std::string fromAlice(const std::vector<std::string>& options, const std::string& text) const {
        std::vector<std::string> args = {"--passphrase", curveKeys().person("alice").passphrase, "--armor",
                                         "--local-user", curveKeys().person("alice").fingerprint, "--recipient",
                                         curveKeys().person("bob").fingerprint};
        // The caller's options include the gpg commands, --encrypt with or without --sign. Alice's
        // key and passphrase are passed either way but sign nothing without --sign.
        args.insert(args.end(), options.begin(), options.end());
        const testsupport::GpgRun made = m_home.gpg(args, text);
        // An ASSERT cannot be used in a method that returns a value, so after a failure the method
        // goes on and returns what gpg gave.
        EXPECT_EQ(made.exitCode, 0) << made.messages;
        std::string crlf;
        // The armour's lines end in LF and a mail's in CRLF, so "ab\n" becomes "ab\r\n".
        for (const char c : made.output) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return crlf;
    }

    // b2host as Bob on the home: the command on the mail, and what it wrote.
    CliRun asBob(const std::string& command, const std::string& mail, std::string& written) const {
        testsupport::writeFile(m_work / "in.eml", mail);
        // Several calls in one test share this name. Without the removal, a run that writes
        // nothing would seem to have written the mail of the run before.
        std::filesystem::remove(m_work / "out.eml");
        const CliRun run = b2host({"--batch", "--homedir", m_home.path().string(), "--passphrase-file",
                                   (m_work / "bob").string(), command, "--in", (m_work / "in.eml").string(), "--out",
                                   (m_work / "out.eml").string()});
        // No file and an empty file both give "", which the callers' searches for the text then
        // report.
        written = std::filesystem::exists(m_work / "out.eml") ? testsupport::readFile(m_work / "out.eml") : "";
        return run;
    }

    const testsupport::GnupgHome m_home;
    const std::filesystem::path m_work;
};

std::string mimeMail(const std::string& armour) {
    return test::encryptedMail(test::kDraft, "gpg-made", armour);
}

std::string inlineMail(const std::string& armour) {
    const std::string draft = test::kDraft;
    // The 4 keeps the blank line that ends the header, so the draft's own "Hello Bob" is dropped
    // and the armour becomes the whole body.
    return draft.substr(0, draft.find("\r\n\r\n") + 4) + armour;
}

TEST_F(GnupgHomeCli, DecryptsAndVerifiesWhatGpgMakesThere) {
    const struct {
        const char* what;
        std::vector<std::string> options;
        // Decides the expectation both ways: the signature report must be there when true and must
        // be absent when false.
        bool signedToo;
    } messages[] = {
        {"signed and encrypted", {"--sign", "--encrypt"}, true},
        {"encrypted", {"--encrypt"}, false},
        {"to a hidden recipient", {"--throw-keyids", "--sign", "--encrypt"}, true},
    };
    for (const auto& message : messages) {
        SCOPED_TRACE(message.what);
        std::string written;
        // The PGP/MIME run encrypts the entity with its header, the inline run further down only
        // the text. Each makes its own message with gpg, as one message cannot serve both.
        const CliRun mime = asBob("decrypt-mime", mimeMail(fromAlice(message.options, kEntity)), written);
        EXPECT_EQ(mime.status, 0) << mime.err;
        EXPECT_NE(written.find(kText), std::string::npos) << written;
        EXPECT_EQ(written.find("Good signature from user Alice") != std::string::npos, message.signedToo) << written;

        const CliRun shown = asBob("decrypt-inline", inlineMail(fromAlice(message.options, kText)), written);
        EXPECT_EQ(shown.status, 0) << shown.err;
        // The plain text has to come first and without a mail header before it; what follows it is
        // left open.
        EXPECT_TRUE(written.starts_with(kText)) << written;
    }
}

// The expected words are worked out from gpg's own listing of the same home, so the test holds no
// table of keys to keep up to date.
TEST_F(GnupgHomeCli, KeysListShowsTheValidityGpgGivesEachUserId) {
    const CliRun listed = b2host({"--homedir", m_home.path().string(), "keys", "list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const testsupport::GpgRun gpg = m_home.gpg({"--with-colons", "--list-keys"});
    std::istringstream lines(gpg.output);
    std::size_t userIds = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("uid:")) continue;
        std::vector<std::string> fields;
        std::istringstream record(line);
        for (std::string field; std::getline(record, field, ':');) fields.push_back(field);
        // gpg counts the fields of a record from 1, the vector from 0: index 1 is the validity and
        // index 9 the user ID. An empty validity is read as "-", which ends up as "unknown".
        const char validity = fields.at(1).empty() ? '-' : fields[1][0];
        // Ultimate and full validity both read "complete". Never, revoked, expired and invalid (n,
        // r, e, i) share "invalid", and a letter not named here, such as "q", gives "unknown".
        const std::string word = validity == 'u' || validity == 'f' ? "complete"
                                 : validity == 'm'                  ? "marginal"
                                 : std::string("nrei").find(validity) != std::string::npos ? "invalid"
                                                                                           : "unknown";
        // The indent and the line end are part of the search, so a user ID that is only the start
        // of a longer one does not match.
        EXPECT_NE(listed.out.find("    [" + word + "] " + fields.at(9) + "\n"), std::string::npos)
            << fields.at(9) << " is " << validity << " for gpg:\n" << listed.out;
        ++userIds;
    }
    // Without a uid record the loop checks nothing, and the test would pass on an empty listing.
    EXPECT_GT(userIds, 0u);
}

TEST_F(GnupgHomeCli, KeysImportAndTrustGoThroughGpg) {
    // Dave's key is made in a second home, so the tested home does not know it and the import must
    // count it as new.
    const testsupport::GnupgHome other;
    const std::string dave = other.makeKey("Dave <dave@example.org>", "dave pass", "future-default");
    testsupport::writeFile(m_work / "dave.gpg", other.exportPublic({dave}));
    const CliRun imported = b2host({"--homedir", m_home.path().string(), "keys", "import", (m_work / "dave.gpg").string()});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("1 new key"), std::string::npos) << imported.out;
    // Asks gpg itself, which finds the key only if the import reached its own key ring.
    EXPECT_EQ(m_home.gpg({"--list-keys", dave}).exitCode, 0);

    const CliRun trusted = b2host({"--homedir", m_home.path().string(), "keys", "trust", dave, "marginal"});
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    EXPECT_NE(trusted.out.find("owner trust marginal"), std::string::npos) << trusted.out;
    // gpg exports owner trust as fingerprint:number:, where 4 is marginal.
    EXPECT_NE(m_home.gpg({"--export-ownertrust"}).output.find(dave + ":4:"), std::string::npos);
    // A second set of key files would stop agreeing with gpg's at the next change made through
    // gpg.
    for (const char* name : {"pubring.gpg", "secring.gpg", "ownertrust.txt"}) {
        EXPECT_FALSE(std::filesystem::exists(m_home.path() / name)) << name;
    }
}

// librnp chosen by hand for a GnuPG home reads it as before, and leaves its keys to gpg.
TEST_F(GnupgHomeCli, TheEngineChosenByHandReadsTheHome) {
    // The file handed over holds Bob's passphrase, not a key. The look for "gpg --homedir" in the
    // message makes sure that the import was turned down in favour of gpg, not merely failed.
    const CliRun viaRnp = b2host({"--engine", "rnp", "--homedir", m_home.path().string(), "keys", "import",
                                  (m_work / "bob").string()});
    EXPECT_EQ(viaRnp.status, 1);
    EXPECT_NE(viaRnp.err.find("gpg --homedir"), std::string::npos) << viaRnp.err;
    const CliRun bad = b2host({"--engine", "openpgp", "keys"});
    // An engine name that is not known ends with status 2, unlike the refused import above with 1.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--engine takes gnupg or rnp"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace b2host
