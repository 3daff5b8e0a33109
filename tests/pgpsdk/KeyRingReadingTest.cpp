// Reading key rings: a context reads them again only when their files changed, and librnp's own
// diagnostics never reach the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "GnupgHome.h"
#include "SdkSession.h"
#include "engine/StderrFilter.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/SdkError.h"

namespace pgpsdk::test {
namespace {

using testsupport::GnupgHome;

// Opens the rings anew through the same session. If counting fails, the result stays 0 and the
// caller's expectation fails.
PGPUInt32 keysIn(SdkSession& session) {
    KeySetPtr rings = session.openKeyRings();
    PGPUInt32 count = 0;
    PGPCountKeys(rings.get(), &count);
    return count;
}

TEST(KeyRingReading, AContextSeesEveryChangeOfTheFiles) {
    GnupgHome folder;
    KeyRing ring(folder.path());
    const KeyListing ann = ring.generate(KeyAlgorithm::Curve25519, "Ann <ann@example.org>", Passphrase(""));
    SdkSession session(folder.path());
    EXPECT_EQ(keysIn(session), 1u);
    // Nothing changed in between, so the repeated opening must give the same count.
    EXPECT_EQ(keysIn(session), 1u);
    // The change goes through KeyRing, not through the session, which has to notice it from the
    // files.
    ring.generate(KeyAlgorithm::Curve25519, "Ben <ben@example.org>", Passphrase(""));
    EXPECT_EQ(keysIn(session), 2u);

    // Owner trust is part of what is read: Ann's key stops being the user's own.
    ring.setOwnerTrust(ann.keyId, Trust::Unknown);
    session.dialogs().answerRecipients({0});
    ASSERT_EQ(session.chooseRecipients({"ann@example.org"}).error, kPGPError_NoErr);
    // at() throws if no question or candidate was recorded, where an index would read past the
    // end.
    EXPECT_EQ(session.dialogs().asked().at(0).candidates.at(0).validity, kPGPValidity_Unknown);
}

// Redirects descriptor 2 into a file for as long as it lives.
class CapturedStderr {
public:
    CapturedStderr() : m_path(m_folder.path() / "stderr") {
        // Flushed before the switch, or text buffered earlier would end up in the file.
        std::fflush(stderr);
        // Keeps the real stderr reachable, so that restore can put it back.
        m_saved = ::dup(2);
        const int file = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
    }
    ~CapturedStderr() { restore(); }
    // Ends the capture before reading, so what is written to stderr later is not in the file.
    std::string text() {
        restore();
        return testsupport::readFile(m_path);
    }

private:
    void restore() {
        // Makes a second call harmless: after text() the destructor finds -1 and does nothing.
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    // Must stay above m_path, which the constructor builds from it; members are initialized in the
    // order of declaration.
    GnupgHome m_folder;
    std::filesystem::path m_path;
    int m_saved = -1;
};

TEST(LibraryDiagnostics, NeverReachTheTerminal) {
    GnupgHome home;
    home.makeKey("Gina <gina@example.org>", "pass", "future-default");   // secret keys librnp cannot read
    GnupgHome empty;
    // Starts after the key is made, so gpg's own chatter is left out.
    CapturedStderr captured;
    const KeyRingContents contents = KeyRing(home.path()).contents();
    EXPECT_THROW(KeyRing(empty.path()).importKeys("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nbroken\n"), SdkError);
    {
        // The inner block closes the session while stderr is still captured, so lines written on
        // closing count too.
        SdkSession session(empty.path());
        EXPECT_NE(session.decode("-----BEGIN PGP MESSAGE-----\n\nnot armour at all\n-----END PGP MESSAGE-----\n").error,
                  kPGPError_NoErr);
    }
    // A control line: it proves that the capture works and that the filter lets other output
    // through.
    std::fputs("a line of the program's own\n", stderr);
    const std::string shown = captured.text();
    EXPECT_EQ(contents.keys.size(), 1u);
    EXPECT_EQ(contents.notices.size(), 2u);   // its secret keys, and gpg's owner trust
    EXPECT_EQ(shown, "a line of the program's own\n");
}

TEST(LibraryDiagnostics, AreToldFromOtherLines) {
    const struct {
        const char* line;
        bool library;
    } lines[] = {
        {"[g10_parse_seckey() ./src/librekey/key_store_g10.cpp:797] Failed to parse s-exp.\n", true},
        {"[rnp_op_verify_execute()] Error 0x12000006 (No suitable key)\n", true},
        {"[process_pgp_key_auto() ./src/librepgp/stream-key.cpp:341] wrong key tag: -1 at pos 0\n", true},
        {"[x] a checkbox\n", false},
        {"[a b()] not a function\n", false},
        {"b2host: no key\n", false},
        {"\n", false},
    };
    // The table sets the border: a bracketed single name with "()" marks a library line, with or
    // without a source position. "[x]" lacks the parentheses, and "[a b()]" has a space in the
    // name.
    for (const auto& row : lines) EXPECT_EQ(engine::StderrFilter::isLibraryLine(row.line), row.library) << row.line;
}

}  // namespace
}  // namespace pgpsdk::test
