// Faults around a reading or composing job, with the real host and plug-in: dialogs cancelled or
// answered wrongly, a key ring folder that is missing, unreadable or damaged, and a host whose
// BKA_GetSource or BKA_SetSource fails. Each job ends, hands nothing back, leaves the mail as it
// was and the window enabled, and the next job in the same host is accepted. Bounds: each test
// within its ctest timeout (120 s; a few seconds each).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "CliRun.h"
#include "GnupgHome.h"
#include "HostFixture.h"
#include "KeyWeb.h"
#include "PgpMimeLayout.h"
#include "Reader.h"
#include "TempFolder.h"
#include "frame/BkaFunctions.h"
#include "pgpsdk/ScriptedDialogs.h"

namespace hostile::test {
namespace {

using reading::test::KeyWeb;
using reading::test::Reader;
using reading::test::kAlicePassphrase;

constexpr char kPlainText[] = "secret words\r\n";

// What gets encrypted is a whole MIME text entity, so a decrypted part has its own header and
// body.
std::string encryptedToAlice() {
    return KeyWeb::shared().encrypted(reading::test::TextEntity(kPlainText));
}
// No key of the ring can open this one; only the passphrase does.
std::string encryptedWithPassphrase() {
    return KeyWeb::shared().encryptedWithPassphrase(reading::test::TextEntity(kPlainText), "the word");
}

// One way a passphrase dialog can come up while reading: the layout of the mail, what it is
// encrypted to, and the answer that opens it.
struct ReadingDialog {
    const char* what;
    bool inlineBlock;
    // A function instead of a finished string: the table is built before main runs, and this way
    // the shared keys are first used inside a test.
    std::string (*armour)();
    const char* passphrase;  // the right one
};

// Both layouts crossed with both kinds of encryption. Key and passphrase-only messages take
// different answers, so each row carries its own.
const ReadingDialog kReadingDialogs[] = {
    {"PGP/MIME, key", false, encryptedToAlice, kAlicePassphrase},
    {"PGP/MIME, passphrase only", false, encryptedWithPassphrase, "the word"},
    {"inline, key", true, encryptedToAlice, kAlicePassphrase},
    {"inline, passphrase only", true, encryptedWithPassphrase, "the word"},
};

// Wraps the same armour either as the body of a text mail or as a multipart/encrypted entity, and
// runs the matching job. The result is empty when the job wrote nothing back.
std::optional<std::string> read(Reader& reader, const ReadingDialog& dialog, const std::string& armour) {
    using reading::test::MailOf;
    return dialog.inlineBlock ? reader.decryptInline(MailOf(reading::test::TextEntity(armour)))
                              : reader.decryptMime(MailOf(reading::test::EncryptedEntity(armour)));
}

// A cancelled dialog is asked once, a wrong passphrase three times; then the same host decrypts
// with the right one.
TEST(Fault, ACancelledOrWrongPassphraseEndsTheJobAndTheNextOneIsAccepted) {
    for (const ReadingDialog& dialog : kReadingDialogs) {
        // With four rows this makes eight runs.
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(std::string(dialog.what) + (cancel ? ", cancelled" : ", wrong"));
            const std::string armour = dialog.armour();
            // A new reader for each run, so that the dialogs counted below are this run's alone.
            Reader reader(KeyWeb::shared().ring());
            // When cancel is true the loop queues nothing, and the one dialog finds no answer.
            // Otherwise three wrong answers are waiting, one for each dialog expected.
            for (int i = 0; !cancel && i < 3; ++i) reader.dialogs().answerPassphrase("not it");
            EXPECT_EQ(read(reader, dialog, armour), std::nullopt);
            // Counted before the next read, which opens a dialog of its own.
            EXPECT_EQ(reader.passphraseDialogs().size(), cancel ? 1u : 3u);
            // The reader is kept on purpose: the failed job must leave nothing behind that stops
            // this one.
            reader.dialogs().answerPassphrase(dialog.passphrase);
            const auto result = read(reader, dialog, armour);
            ASSERT_TRUE(result.has_value());
            EXPECT_NE(result->find("secret words"), std::string::npos);
        }
    }
}

// Jobs on a key ring folder they cannot use: each command ends with status 1 and one line, and
// writes nothing.
class UnusableKeyRing : public ::testing::Test {
protected:
    // The inputs are made from the intact shared ring, so that the only thing wrong in a run is
    // the folder given with --homedir.
    void SetUp() override {
        testsupport::writeFile(m_mail, reading::test::MailOf(reading::test::TextEntity("hi\r\n")));
        testsupport::writeFile(m_encrypted, reading::test::MailOf(reading::test::EncryptedEntity(encryptedToAlice())));
        testsupport::writeFile(m_passphrase, std::string(kAlicePassphrase) + "\n");
    }

    // A copy of Alice's key ring folder.
    std::filesystem::path copyOfRing(const char* name) const {
        // A copy, because the tests damage or lock it while the shared ring serves the other tests
        // of this process. Without the recursive option only the files directly in the folder are
        // copied, not its subfolders.
        const auto ring = m_folder.path() / name;
        std::filesystem::copy(KeyWeb::shared().ring(), ring);
        return ring;
    }

    // Runs the five commands one after the other on the given folder. The checks are EXPECTs, so a
    // failing command does not keep the others from running, and control returns to the caller,
    // which may have clean-up to do.
    void expectEveryJobToEndWithOneLine(const std::filesystem::path& ring) const {
        const auto out = m_folder.path() / "out.eml";
        for (const char* command : {"sign", "encrypt", "sign-encrypt", "decrypt-mime", "decrypt-inline"}) {
            SCOPED_TRACE(ring.filename().string() + ", " + command);
            // The decrypt commands get the encrypted mail, the signing and encrypting ones the
            // plain mail.
            const bool reading = std::string_view(command).starts_with("decrypt");
            const auto run = b2host::test::b2host({"--homedir", ring.string(), "--batch", "--passphrase-file",
                                                   m_passphrase.string(), command, "--in",
                                                   (reading ? m_encrypted : m_mail).string(), "--out", out.string()});
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(b2host::test::lineCount(run.err), 1u) << run.err;
            // All commands share one output path, so this is checked after each of them and the
            // trace names the one that wrote.
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }

    // Must stay declared before the paths below: members are initialised in the order of their
    // declaration, and the paths are built from this folder.
    b2host::TempFolder m_folder;
    const std::filesystem::path m_mail = m_folder.path() / "mail.eml", m_encrypted = m_folder.path() / "encrypted.eml",
                                m_passphrase = m_folder.path() / "passphrase";
};

TEST_F(UnusableKeyRing, Missing) {
    // Nothing creates this path, so the folder itself does not exist.
    expectEveryJobToEndWithOneLine(m_folder.path() / "missing");
}

TEST_F(UnusableKeyRing, HoldingADamagedKeyFile) {
    const auto ring = copyOfRing("damaged");
    // Only the public key file is overwritten; the other copied files stay as they were.
    testsupport::writeFile(ring / "pubring.gpg", std::string("\x99\x01\xff\x04 not a key", 13));
    expectEveryJobToEndWithOneLine(ring);
}

TEST_F(UnusableKeyRing, Unreadable) {
    const auto ring = copyOfRing("unreadable");
    ::chmod(ring.c_str(), 0);
    // Mode 000 does not stop root. Asking for a file inside the folder shows whether this process
    // is really kept out; if not, the mode is put back and the test skipped.
    if (::access((ring / "pubring.gpg").c_str(), R_OK) == 0) {
        ::chmod(ring.c_str(), 0700);
        GTEST_SKIP() << "running as root: a folder of mode 000 is still readable";
    }
    // The mode is restored afterwards because, without access to the folder, an ordinary user
    // could not delete the files in it.
    expectEveryJobToEndWithOneLine(ring);
    ::chmod(ring.c_str(), 0700);
}

// The host's source functions, failing while the test says so.
struct FailingSources {
    // All state is static because the export table holds bare function addresses, with no object
    // to go with them. The flags are atomic since the plug-in may call from another thread than
    // the test's.
    static inline std::atomic<bool> getFails{false}, setFails{false};
    static inline PFN_BKA_GetSource realGet = nullptr;
    static inline PFN_BKA_SetSource realSet = nullptr;

    // While the flag is set, every id gets a null source, and the real function is not called at
    // all.
    static LPCSTR WINAPI get(LPCSTR id) { return getFails ? nullptr : realGet(id); }
    static BOOL WINAPI set(LPCSTR id, LPCSTR source) { return setFails ? FALSE : realSet(id, source); }

    // Puts get and set in place of the host's own entries, found by name, and keeps the real
    // addresses to forward to. The table must still hold the real functions: were get already in
    // it, realGet would point to get, which would then call itself without end. The flags are
    // cleared so that each host starts working.
    static void install(std::vector<win32::HostExport>& exports) {
        getFails = setFails = false;
        for (auto& e : exports) {
            if (e.name == "BKA_GetSource") {
                realGet = reinterpret_cast<PFN_BKA_GetSource>(e.address);
                e.address = reinterpret_cast<FARPROC>(&get);
            } else if (e.name == "BKA_SetSource") {
                realSet = reinterpret_cast<PFN_BKA_SetSource>(e.address);
                e.address = reinterpret_cast<FARPROC>(&set);
            }
        }
    }
};

TEST(Fault, AHostWhoseSourceCannotBeReadOrWrittenKeepsTheMailAndTakesTheNextJob) {
    // The loop goes over pointers to the flags, so the same steps run once with reading broken and
    // once with writing broken, each time on a new host.
    for (std::atomic<bool>* failing : {&FailingSources::getFails, &FailingSources::setFails}) {
        SCOPED_TRACE(failing == &FailingSources::getFails ? "BKA_GetSource fails" : "BKA_SetSource fails");
        b2host::test::HostFixture fixture(false, &FailingSources::install);
        pgpsdk::setKeyRingFolder(KeyWeb::shared().ring());
        auto dialogs = std::make_shared<pgpsdk::ScriptedDialogs>();
        pgpsdk::setDialogProvider(dialogs);
        b2host::Host& host = fixture.host();
        const std::string mail = reading::test::MailOf(reading::test::EncryptedEntity(encryptedToAlice()));
        const std::string id = host.store().add(mail);
        host.store().setCurrent(id);
        // The menu item is run by its caption, which is taken from the plug-in's own texts.
        const std::string caption = fixture.plugIn().text(46);

        *failing = true;
        // Answers are queued before the job starts. Both jobs get the same passphrase, so it does
        // not matter to the second whether the first used its answer.
        dialogs->answerPassphrase(kAlicePassphrase);
        // The command's result is not looked at here; the stored mail and the window tell whether
        // the failure did harm.
        host.runMenuItem(host.mainWindow(), caption);
        *failing = false;
        EXPECT_EQ(host.store().sourceCopy(id), mail);
        // A decrypted mail is handed back under the id TEMP, as the second job shows, so an empty
        // TEMP means that nothing was.
        EXPECT_EQ(host.store().sourceCopy("TEMP"), "");
        // A main window left disabled would take no more input from the user.
        EXPECT_TRUE(::IsWindowEnabled(host.mainWindow().handle()));

        dialogs->answerPassphrase(kAlicePassphrase);
        // Same host, same mail, with the function working again: the earlier failure must not have
        // left the plug-in busy.
        EXPECT_EQ(host.runMenuItem(host.mainWindow(), caption), b2host::Host::CommandResult::WroteBack);
        EXPECT_NE(host.store().sourceCopy("TEMP")->find("secret words"), std::string::npos);
    }
}

}  // namespace
}  // namespace hostile::test
