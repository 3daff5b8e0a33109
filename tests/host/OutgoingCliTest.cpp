// `b2host encrypt|sign|sign-encrypt [--inline]` on a draft between two test keys: in batch with a
// passphrase file (in-process), and run on a pseudo-terminal where a person answers the dialogs
// and pinentry asks for the passphrase. A result is written to --out with status 0; a job that
// fails writes nothing and ends with status 1.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CliRun.h"
#include "Drafts.h"
#include "OutgoingHost.h"

namespace b2host {
namespace {

using test::armourOf;
using test::b2host;
using test::CliRun;
using test::lineCount;
using test::curveKeys;

// Each test lays out a JobFiles folder, builds an argument list whose --in and --out point to it,
// and runs the program through CliRun or in a TerminalRun child. Successful results go to
// judged(), where gpg decrypts or verifies them, so the program's output is not checked by its own
// code. Failed jobs are known by their status and by an output file that is still missing. On the
// terminal, waitFor and type have to follow the order of the dialogs, and status() comes last
// because it blocks until the child ends.
const std::string kEntity =
    "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: \r\n\r\nHello Bob\r\n";

// A folder with the draft and a file of a passphrase; the results go there too.
class JobFiles {
public:
    JobFiles() : m_folder(testsupport::makeTemporaryFolder("outgoing-cli-")) { write("draft.eml", test::kDraft); }
    ~JobFiles() {
        std::error_code ignored;
        // The overload with an error code reports a failed removal in ignored instead of throwing,
        // since an exception leaving a destructor would end the whole test program.
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The object owns the folder on disk; a copy would remove it while the other still used it.
    JobFiles(const JobFiles&) = delete;
    JobFiles& operator=(const JobFiles&) = delete;

    // Returns the full path, so the result can go straight into an argument list.
    std::string write(const std::string& name, const std::string& content) const {
        testsupport::writeFile(m_folder / name, content);
        return path(name);
    }
    std::string path(const std::string& name) const { return (m_folder / name).string(); }
    bool exists(const std::string& name) const { return std::filesystem::exists(m_folder / name); }
    std::string read(const std::string& name) const { return testsupport::readFile(m_folder / name); }

private:
    std::filesystem::path m_folder;
};

// The judgement of gpg on a result: what the recipient decrypts, or what a signature covers.
testsupport::GpgRun judged(const testsupport::GnupgHome& gnupg, const std::string& command, bool inlineForm,
                           const std::string& result) {
    // A clear-signed text is checked with --decrypt too. The mail header in front is cut off,
    // since the signature does not cover it.
    if (command == "sign" && inlineForm) return gnupg.gpg({"--decrypt"}, result.substr(result.find("-----BEGIN")));
    if (command == "sign") {
        // The first part is the signed entity and the second holds the signature. partsOf leaves
        // out the CR LF before each delimiter, which belongs to the delimiter and is not signed;
        // one CR LF too many would spoil the signature. Any other number of parts gives an empty
        // run, in which the caller finds no GOODSIG.
        const auto parts = test::partsOf(result, test::boundaryOf(result));
        return parts.size() == 2 ? gnupg.verifyDetached(armourOf(parts[1], "SIGNATURE"), parts[0])
                                 : testsupport::GpgRun{};
    }
    // Bob is the recipient, so it takes his passphrase. armourOf finds the block wherever it
    // stands, so one line serves both the inline and the PGP/MIME form.
    return gnupg.gpg({"--passphrase", "bob pass", "--decrypt"}, armourOf(result, "MESSAGE"));
}

// Every job on the key ring folder homedir, judged by gpg in judge.
void everyJobWritesItsResult(const std::filesystem::path& homedir, const testsupport::GnupgHome& judge) {
    const JobFiles files;
    const std::string passphrase = files.write("passphrase", "alice pass\n");
    for (const std::string command : {"encrypt", "sign", "sign-encrypt"}) {
        for (const bool inlineForm : {false, true}) {
            SCOPED_TRACE(command + (inlineForm ? " --inline" : ""));
            // The passphrase file is passed to encrypt as well, so that the three commands share
            // one argument list.
            std::vector<std::string> args = {"--batch",
                                             "--homedir",
                                             homedir.string(),
                                             "--passphrase-file",
                                             passphrase,
                                             command,
                                             "--in",
                                             files.path("draft.eml"),
                                             "--out",
                                             files.path("result.eml")};
            if (inlineForm) args.push_back("--inline");
            const CliRun run = b2host(args);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            const std::string result = files.read("result.eml");
            EXPECT_TRUE(result.starts_with("From: Alice <alice@example.org>\r\n")) << result;
            const char* type =
                command == "sign" ? "Content-Type: multipart/signed;\r\n" : "Content-Type: multipart/encrypted;\r\n";
            // One comparison covers both forms: the PGP/MIME type must be there without --inline
            // and must be absent with it.
            EXPECT_EQ(result.find(type) != std::string::npos, !inlineForm) << result;
            const auto gpg = judged(judge, command, inlineForm, result);
            EXPECT_EQ(gpg.exitCode, 0) << gpg.messages;
            if (command != "sign") {
                // PGP/MIME encrypts the whole entity with its own header fields, the inline form
                // just the body, here "Hello Bob" and its line break.
                EXPECT_EQ(gpg.output, inlineForm ? "Hello Bob\r\n" : kEntity);
            }
            // For sign-encrypt the signature lies inside the encryption, so gpg reports it while
            // decrypting. Plain encrypt must show none.
            EXPECT_EQ(gpg.status.find("GOODSIG") != std::string::npos, command != "encrypt") << gpg.status;
        }
    }
}

TEST(OutgoingCli, InBatchEveryJobWritesItsResult) {
    everyJobWritesItsResult(curveKeys().keyRing(), curveKeys().gnupg());
}

// On a GnuPG home as gpg made it (nothing exported), through gpg itself; gpg in that same home
// accepts every result.
TEST(OutgoingCli, InBatchEveryJobWritesItsResultOnAGnupgHome) {
    const testsupport::GnupgHome home(curveKeys().gnupg().path());
    everyJobWritesItsResult(home.path(), home);
}

TEST(OutgoingCli, InBatchAFailedJobWritesNothing) {
    const JobFiles files;
    // The wrong passphrase is Bob's, which does not open Alice's secret key.
    const std::string right = files.write("right", "alice pass\n"), wrong = files.write("wrong", "bob pass\n");
    const auto draft = [&](const std::string& name, const std::string& fields) {
        return files.write(name, fields + "Subject: s\r\nContent-Type: text/plain\r\n\r\nHi\r\n");
    };
    const struct {
        const char* what;
        std::string draft;
        std::string passphrase;
        // The commands that the case must stop. A missing From or a wrong passphrase matters to
        // signing, missing recipients or keys to encrypting; sign-encrypt needs both and stands in
        // every row.
        std::vector<const char*> commands;
    } cases[] = {
        {"no From", draft("nofrom.eml", "To: bob@example.org\r\n"), right, {"sign", "sign-encrypt"}},
        {"no recipients", draft("norcpt.eml", "From: alice@example.org\r\n"), right, {"encrypt", "sign-encrypt"}},
        {"no key for the recipient",
         draft("nokey.eml", "From: alice@example.org\r\nTo: dave@example.org\r\n"),
         right,
         {"encrypt", "sign-encrypt"}},
        {"wrong passphrase", files.path("draft.eml"), wrong, {"sign", "sign-encrypt"}},
    };
    for (const auto& c : cases) {
        // The copy into a std::string is what lets the literal be joined with + in the trace
        // below.
        for (const std::string command : c.commands) {
            for (const bool inlineForm : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + ": " + command + (inlineForm ? " --inline" : ""));
                std::vector<std::string> args = {"--batch",
                                                 "--homedir",
                                                 curveKeys().keyRing().string(),
                                                 "--passphrase-file",
                                                 c.passphrase,
                                                 command,
                                                 "--in",
                                                 c.draft,
                                                 "--out",
                                                 files.path("none.eml")};
                if (inlineForm) args.push_back("--inline");
                const CliRun run = b2host(args);
                EXPECT_EQ(run.status, 1);
                // Nothing else writes none.eml in this folder, so its presence would mean that a
                // failed job had written output.
                EXPECT_FALSE(files.exists("none.eml"));
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(lineCount(run.err), 1u) << run.err;
            }
        }
    }
}

// Signing in a key ring folder that holds no secret key is one line naming the folder, not the
// general line of a job without a result.
TEST(OutgoingCli, SigningWithoutASecretKeyNamesTheKeyRingFolder) {
    const JobFiles files;
    // path() just joins the names; the test itself never creates this folder.
    const std::string folder = files.path("no-keys");
    for (const bool inlineForm : {false, true}) {
        SCOPED_TRACE(inlineForm ? "inline" : "PGP/MIME");
        std::vector<std::string> args = {"--batch", "--homedir", folder, "sign", "--in", files.path("draft.eml"),
                                         "--out", files.path("none.eml")};
        if (inlineForm) args.push_back("--inline");
        const CliRun run = b2host(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(files.exists("none.eml"));
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find("no secret key to sign with in '" + folder + "'"), std::string::npos) << run.err;
    }
}

// b2host on a pseudo-terminal of its own, with the terminal as its controlling terminal, so that
// its dialogs and pinentry talk to the test.
class TerminalRun {
public:
    // The strings are copied because execv wants writable char pointers. argv is filled after the
    // list is complete, since a growing vector would move the strings and leave the pointers
    // dangling; the null at the end marks where the arguments stop.
    explicit TerminalRun(const std::vector<std::string>& args) {
        std::vector<std::string> all = {B2HOST_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The child gets the new terminal as its standard input, output and error. argv is ready
        // before the fork, so the child has nothing to allocate before execv. If execv fails,
        // _exit ends the child without running the exit handlers it inherited from the test
        // program. A failed fork leaves -1, which started() reports.
        m_child = ::forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_child == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TerminalRun() {
        // After status() the child is already reaped and m_child is -1. Passing that to kill would
        // signal every process the user may signal, hence the test for a positive id. A child
        // still running is killed and then waited for, so no zombie stays behind.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        if (m_master >= 0) ::close(m_master);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return m_child > 0; }

    // What the terminal showed up to and including text; on a timeout, a failure and all it showed.
    std::string waitFor(std::string_view text) {
        // One deadline for the whole wait, so output that trickles in without the text cannot
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Looks at what is already there before reading, because an earlier read may have brought
        // this text along. Searching the collected output also finds a text split between two
        // reads, such as "Choi" and "ce: ".
        while (m_shown.find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            struct pollfd ready {
                m_master, POLLIN, 0
            };
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
            char bytes[512];
            const ssize_t got = ::read(m_master, bytes, sizeof bytes);
            // Once the child has closed its side, Linux fails the read on the master with EIO
            // instead of returning 0, so both count as the end.
            if (got <= 0) break;
            m_shown.append(bytes, static_cast<std::size_t>(got));
        }
        const auto at = m_shown.find(text);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the terminal never showed \"" << text << "\"; it showed:\n" << m_shown;
            return std::exchange(m_shown, {});
        }
        std::string shown = m_shown.substr(0, at + text.size());
        // What follows the text stays for the next call. From "abcChoice: xyz" a wait for "Choice:
        // " returns the first 11 characters and keeps "xyz", so a second wait for the same prompt
        // needs a new one.
        m_shown.erase(0, at + text.size());
        return shown;
    }
    void type(std::string_view keys) {
        ASSERT_EQ(::write(m_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // The exit status, once b2host has ended.
    int status() {
        int raw = 0;
        // A signal can interrupt the wait before the child has ended, so EINTR starts it again.
        while (::waitpid(m_child, &raw, 0) < 0 && errno == EINTR) {
        }
        m_child = -1;
        // A child ended by a signal has no exit status; -1 matches neither the 0 nor the 1 the
        // tests expect.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    pid_t m_child = -1;
    int m_master = -1;
    std::string m_shown;
};

// Leaves out --batch and --passphrase-file, which is what makes the program open its dialogs and
// pinentry ask.
std::vector<std::string> interactive(const JobFiles& files, const std::string& command, bool inlineForm = false) {
    std::vector<std::string> args = {"--homedir", curveKeys().keyRing().string(), command, "--in", files.path("draft.eml"),
                                     "--out",     files.path("result.eml")};
    if (inlineForm) args.push_back("--inline");
    return args;
}

TEST(OutgoingCli, OnATerminalThePersonChoosesAndPinentryAsksForThePassphrase) {
    const JobFiles files;
    TerminalRun run(interactive(files, "sign-encrypt"));
    ASSERT_TRUE(run.started());
    const std::string recipients = run.waitFor("Choice: ");
    EXPECT_NE(recipients.find("Bob <bob@example.org>"), std::string::npos) << recipients;
    EXPECT_NE(recipients.find("[x] PGP/MIME_RFC2015"), std::string::npos) << recipients;
    // A bare Enter accepts the dialog as it stands, here with Bob chosen and the PGP/MIME box
    // ticked.
    run.type("\n");
    EXPECT_NE(run.waitFor("Choice: ").find("Alice <alice@example.org>"), std::string::npos);
    run.type("\n");
    run.waitFor("Passphrase:");
    run.type("alice pass\n");
    // Waiting for the end comes before reading, so that the result file is complete.
    EXPECT_EQ(run.status(), 0);
    const std::string result = files.read("result.eml");
    EXPECT_NE(result.find("Content-Type: multipart/encrypted;\r\n"), std::string::npos) << result;
    const auto gpg = judged(curveKeys().gnupg(), "sign-encrypt", false, result);
    EXPECT_EQ(gpg.output, kEntity) << gpg.messages;
    EXPECT_NE(gpg.status.find("GOODSIG"), std::string::npos);
}

TEST(OutgoingCli, OnATerminalInlineSigningAsksOnlyForTheKeyAndItsPassphrase) {
    const JobFiles files;
    TerminalRun run(interactive(files, "sign", true));
    ASSERT_TRUE(run.started());
    // The first dialog is already the one for the key, as signing has no recipients to choose;
    // --inline shows in the unticked box.
    EXPECT_NE(run.waitFor("Choice: ").find("[ ] PGP/MIME_RFC2015"), std::string::npos);
    run.type("\n");
    run.waitFor("Passphrase:");
    run.type("alice pass\n");
    EXPECT_EQ(run.status(), 0);
    const auto gpg = judged(curveKeys().gnupg(), "sign", true, files.read("result.eml"));
    EXPECT_EQ(gpg.exitCode, 0) << gpg.messages;
    EXPECT_NE(gpg.status.find("GOODSIG"), std::string::npos);
}

TEST(OutgoingCli, OnATerminalACancelOrThreeWrongPassphrasesWriteNothing) {
    const JobFiles files;
    {
        TerminalRun run(interactive(files, "encrypt"));
        run.waitFor("Choice: ");
        run.type("q\n");
        EXPECT_EQ(run.status(), 1);
    }
    {
        TerminalRun run(interactive(files, "sign"));
        run.waitFor("Choice: ");
        run.type("\n");
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Each attempt waits for its own prompt, so the keys are not sent before pinentry is
            // reading them. After the third there is no further prompt, just the end of the
            // program.
            run.waitFor("Passphrase:");
            run.type("not the passphrase\n");
        }
        EXPECT_EQ(run.status(), 1);
    }
    // Both runs were given the same output name, so one check at the end covers them.
    EXPECT_FALSE(files.exists("result.eml"));
}

}  // namespace
}  // namespace b2host
