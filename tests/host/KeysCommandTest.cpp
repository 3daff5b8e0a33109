// b2host keys: import says per file what it brought or why it could not, list shows owner trust
// and the validity of each user ID, and trust gives a key its owner trust.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostMain.h"
#include "TempFolder.h"
#include "pgpsdk/KeyRing.h"

namespace b2host {
namespace {

// Runs the host's whole command line inside the test process, with string streams in place of the
// standard ones, and compares exit status, output and error text exactly. The fixture makes one
// key pair in a source folder and names a separate key ring folder that does not exist yet. A
// command given through keys() works on that ring, so a test can import, list and trust in turn,
// each run seeing what the one before it stored.
struct HostRun {
    int status;
    std::string out;
    std::string err;
};

HostRun b2host(std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out, err;
    const int status = hostMain(args, in, out, err);
    return {status, out.str(), err.str()};
}

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete before a command reads it. An empty text still creates the
// file.
void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Ann's key pair, made in a folder of its own: its pubring.gpg and secring.gpg are the key files.
class KeysCommand : public ::testing::Test {
protected:
    void SetUp() override {
        m_ann = pgpsdk::KeyRing(m_source.path()).generate(pgpsdk::KeyAlgorithm::Curve25519, "Ann <ann@example.org>",
                                                          pgpsdk::Passphrase(""));
        // Only the path is set. The folder is left uncreated, so the tests can see how a command
        // treats a missing one.
        m_ring = (m_folder.path() / "ring").string();
    }
    std::string file(const char* name) const { return (m_source.path() / name).string(); }
    // Puts the key ring option and the command word in front, so callers pass only what follows
    // keys. An empty list runs the bare command, which lists the keys.
    HostRun keys(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--homedir", m_ring, "keys"});
        return b2host(args);
    }

    TempFolder m_source;
    TempFolder m_folder;
    pgpsdk::KeyListing m_ann;
    std::string m_ring;
};

TEST_F(KeysCommand, ImportTriesEveryFileAndSaysWhatEachBrought) {
    write(m_source.path() / "notes.txt", "not a key\n");
    write(m_source.path() / "empty.asc", "");
    // The order matters: the public key is new, the secret key then updates that same key, and the
    // repeated public file brings nothing. The three bad files stand in between to show that a
    // failure does not stop the rest.
    const HostRun run = keys({"import", file("pubring.gpg"), file("notes.txt"), file("secring.gpg"), file("empty.asc"),
                          file("missing.asc"), file("pubring.gpg")});
    // One unusable file is enough for status 1, although the good files were imported. Successes
    // go to the output and failures to the error text, each in argument order.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, file("pubring.gpg") + ": 1 new key\n"
                       "  " + m_ann.keyId + " Ann <ann@example.org>\n" +
                       file("secring.gpg") + ": 1 key updated\n"
                       "  " + m_ann.keyId + " Ann <ann@example.org> (with its secret key)\n"
                       "  if this secret key is your own, say so: b2host --homedir '" + m_ring + "' keys trust " +
                       m_ann.keyId + " ultimate\n" +
                       file("pubring.gpg") + ": already in the key ring\n");
    EXPECT_EQ(run.err, "b2host: " + file("notes.txt") + ": not an OpenPGP key file\n"
                       "b2host: " + file("empty.asc") + ": empty file\n"
                       "b2host: " + file("missing.asc") + ": cannot read: No such file or directory\n");
}

TEST_F(KeysCommand, AnImportedSecretKeyIsTheUsersOwnOnceTrusted) {
    ASSERT_EQ(keys({"import", file("secring.gpg")}).status, 0);
    // Having the secret key is not enough: until the trust command runs, the owner trust and the
    // user ID's validity both stay unknown and the key is not listed as the user's own.
    EXPECT_EQ(keys({"list"}).out, m_ann.keyId + "  trust unknown  sign  encrypt\n    [unknown] Ann <ann@example.org>\n");

    const HostRun trusted = keys({"trust", m_ann.keyId, "ultimate"});
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    EXPECT_EQ(trusted.out, m_ann.keyId + " Ann <ann@example.org>: owner trust ultimate\n");
    const HostRun listed = keys({});
    EXPECT_EQ(listed.out, m_ann.keyId + "  trust ultimate  own key  sign  encrypt\n    [complete] Ann <ann@example.org>\n");
    EXPECT_EQ(listed.err, "");

    // Status 2 is for wrong arguments, here an unknown trust word and a missing one. Status 1 is
    // for a well-formed command whose key is not found, which includes a user's name given in
    // place of the key ID.
    const struct {
        std::vector<std::string> args;
        int status;
    } refused[] = {
        {{"trust", m_ann.keyId, "total"}, 2},
        {{"trust", m_ann.keyId}, 2},
        {{"trust", "0x0123456789ABCDEF", "full"}, 1},
        {{"trust", "Ann", "full"}, 1},
    };
    for (const auto& row : refused) {
        const HostRun run = keys(row.args);
        EXPECT_EQ(run.status, row.status) << row.args.back();
        // Each refusal is a single line of error text, with no usage text after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(KeysCommand, AMissingOrEmptyFolderSaysSoInOneLine) {
    const HostRun missing = keys({"list"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "b2host: there is no key ring folder " + m_ring + "\n");
    std::filesystem::create_directory(m_ring);
    const HostRun empty = keys({"list"});
    // An existing folder without keys is a success, unlike a missing one; the note goes to the
    // error text, so the output stays empty.
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "b2host: no keys in " + m_ring + "\n");
}

// gpg keeps a GnuPG home's keys: librnp, chosen by hand for it, leaves them to gpg.
TEST_F(KeysCommand, ImportIntoAGnupgHomeIsRefusedWithHowToDoIt) {
    std::filesystem::create_directory(m_ring);
    // An empty pubring.kbx is enough for the folder to count as a GnuPG 2 home.
    write(std::filesystem::path(m_ring) / "pubring.kbx", "");
    // Calls b2host directly because the engine option has to come before the command word, where
    // keys() leaves no room for it.
    const HostRun run = b2host({"--engine", "rnp", "--homedir", m_ring, "keys", "import", file("pubring.gpg")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "b2host: " + m_ring + " is a GnuPG 2 home, whose keys gpg keeps, read here by librnp: import "
                       "with gpg --homedir '" + m_ring + "' --import FILE...\n");
    // The refusal must come before anything is written, so no key file may have appeared in the
    // home.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_ring) / "pubring.gpg"));
}

}  // namespace
}  // namespace b2host
