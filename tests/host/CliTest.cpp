// b2host's command line, run in-process: usage, exit codes, what is written and what is not; and
// the demo, also as a program of its own, where nothing but the demo's steps may reach the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "CliRun.h"
#include "Corpus.h"
#include "HostOptions.h"
#include "ProgramRun.h"
#include "TempFolder.h"
#include "TreeCommand.h"
#include "pgpsdk/SdkSettings.h"
#include "win32/Settings.h"

namespace b2host {
namespace {

using test::b2host;
using test::CliRun;
using test::lineCount;

// Runs hostMain on string streams, so a test reads the status, the output and the error text of a
// whole command from one CliRun; the demo's main test starts the built program instead. Status 2
// stands for a command line refused before any job, 1 for a job or step without a result, and 0
// for success. Environment variables and the library folder belong to the process, so a test that
// changes one puts it back before its checks.
const char kDraft[] =
    "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: hello\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\n\r\nHello Bob\r\n";

TEST(Cli, NoCommandGivesTheUsageAndAWrongOneSaysWhereItIs) {
    const CliRun none = b2host({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, HostOptions::usage());
    EXPECT_EQ(none.out, "");

    const CliRun wrong = b2host({"--batch", "frobnicate"});
    EXPECT_EQ(wrong.status, 2);
    // An unknown command gets one line that points to --help, not the whole usage, which an empty
    // command line gets.
    EXPECT_EQ(wrong.err, "b2host: unknown command 'frobnicate' (b2host --help shows the usage)\n");
    EXPECT_EQ(wrong.out, "");
}

TEST(Cli, HelpPrintsTheUsageOnStandardOutput) {
    // Wherever --help stands in these lines it wins, even behind an unknown command, which alone
    // would end with status 2.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"help"}, {"--batch", "--help"}, {"sign", "--help"}, {"frobnicate", "--help"}}) {
        const CliRun help = b2host(args);
        EXPECT_EQ(help.status, 0) << args.front() << " " << args.back();
        EXPECT_EQ(help.out, HostOptions::usage());
        EXPECT_EQ(help.err, "");
    }
}

// A result that could not be written is known before the job runs: no dialog asks for a
// passphrase and no key is used for a result that would be lost.
TEST(Cli, AnOutputThatCannotBeWrittenIsAUsageErrorBeforeTheJob) {
    const TempFolder folder;
    const auto draft = folder.path() / "draft.eml";
    std::ofstream(draft, std::ios::binary) << kDraft;
    const auto log = folder.path() / "pgp.log";
    // Two ways to be unwritable: a file whose parent folders do not exist, and a path that is
    // itself a folder.
    for (const auto& out : {folder.path() / "no" / "such" / "out.eml", folder.path()}) {
        for (const char* command : {"encrypt", "sign", "sign-encrypt", "decrypt-mime", "decrypt-inline"}) {
            const CliRun run = b2host({"--batch", "--log", log.string(), "--homedir", folder.path().string(), command,
                                       "--in", draft.string(), "--out", out.string()});
            EXPECT_EQ(run.status, 2) << command << " " << out;
            EXPECT_EQ(lineCount(run.err), 1u) << run.err;
            EXPECT_NE(run.err.find(out.string()), std::string::npos) << run.err;
        }
    }
    // Loading the plug-in creates the log, as PgpLogGoesToTheFileGiven shows with info, so a
    // missing log tells that all ten runs stopped earlier.
    EXPECT_FALSE(std::filesystem::exists(log)) << "the plug-in was never loaded";
}

TEST(Cli, UsageErrorsEndWithStatusTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--lang", "fr", "info"},         {"--bogus", "info"},          {"--homedir"},
        {"--passphrase-fd", "x", "info"}, {"info", "--inline"},         {"tree", "--in"},
        {"tree", "--in", "/nonexistent/mail.eml"}, {"sign", "--in", "/nonexistent/draft.eml"},
        {"decrypt-mime", "--inline"},     {"keys", "delete"},           {"keys", "import"},
        {"--passphrase-file", "/nonexistent/pass", "sign"}, {"--log", "/nonexistent/dir/log", "info"},
        {"--homedir", "/tmp", "demo"},    {"demo", "--in", "mail.eml"},
    };
    for (const auto& args : cases) {
        const CliRun run = b2host(args);
        EXPECT_EQ(run.status, 2) << args.front() << " " << args.back();
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_TRUE(run.err.starts_with("b2host: ")) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(Cli, InfoPrintsTheRecordInEnglishAndJapanese) {
    EXPECT_EQ(b2host({"--lang", "en", "info"}).out,
              "TAVIK\nORVO\nversion 0.01.2\nThis is the Velmora with GUI User Interface. This needs  PGP version 6.5.x.\n");
    const CliRun ja = b2host({"--lang", "ja", "info"});
    EXPECT_EQ(ja.status, 0);
    EXPECT_EQ(ja.out, "TAVIK\nORVO\nversion 0.01.2\nB2のGUI版PGPプラグインです。PGP version 6.5.x に対応します。\n");
}

TEST(Cli, LanguageComesFromTheEnvironmentUnlessGiven) {
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // LC_ALL outranks LANG and the other locale variables, so the result does not depend on the
    // machine. Both runs happen while it is set: the second shows that --lang wins.
    const CliRun fromEnvironment = b2host({"info"});
    const CliRun given = b2host({"--lang", "en", "info"});
    ::unsetenv("LC_ALL");
    EXPECT_NE(fromEnvironment.out.find("B2のGUI版"), std::string::npos);
    EXPECT_EQ(given.out.find("B2のGUI版"), std::string::npos);
}

// With no keys in the key ring folder no job can succeed: each command ends with status 1 and
// writes nothing.
TEST(Cli, AJobWithoutAResultWritesNothingAndEndsWithStatusOne) {
    const TempFolder folder;
    const auto draft = folder.path() / "draft.eml";
    std::ofstream(draft, std::ios::binary) << kDraft;
    for (const char* command : {"encrypt", "sign", "sign-encrypt", "decrypt-mime", "decrypt-inline"}) {
        const auto out = folder.path() / (std::string(command) + ".out");
        const CliRun toFile = b2host({"--batch", "--homedir", folder.path().string(), command, "--in", draft.string(),
                                   "--out", out.string()});
        EXPECT_EQ(toFile.status, 1) << command;
        EXPECT_FALSE(std::filesystem::exists(out)) << command;
        EXPECT_EQ(lineCount(toFile.err), 1u) << toFile.err;

        const CliRun toStdout = b2host({"--batch", "--homedir", folder.path().string(), command}, kDraft);
        EXPECT_EQ(toStdout.status, 1) << command;
        EXPECT_EQ(toStdout.out, "") << command;
    }
    const auto kept = folder.path() / "kept.out";
    std::ofstream(kept) << "before";
    // The output is checked before the job runs, yet a failed job must leave an existing file as
    // it was: opening it with truncation at that point would lose "before".
    EXPECT_EQ(b2host({"--batch", "--homedir", folder.path().string(), "sign", "--inline", "--out", kept.string()}, kDraft)
                  .status,
              1);
    std::ifstream keptFile(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptFile), {}), "before");
}

TEST(Cli, PgpLogGoesToTheFileGiven) {
    const TempFolder folder;
    const auto log = folder.path() / "pgp.log";
    EXPECT_EQ(b2host({"--log", log.string(), "info"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(log));
}

TEST(Cli, TreeReadsAFileOrStandardInput) {
    const std::string mail =
        "Content-Type: multipart/signed; boundary=s; protocol=\"application/pgp-signature\"\r\n\r\n--s\r\n"
        "Content-Type: text/plain\r\n\r\nx\r\n--s\r\nContent-Type: application/pgp-signature\r\n\r\nsig\r\n--s--\r\n";
    const CliRun run = b2host({"tree"}, mail);
    EXPECT_EQ(run.status, 0);
    // Two spaces of indent stand for one level of nesting. Of the parameters the boundary is
    // shown, while protocol is left out.
    EXPECT_EQ(run.out, "multipart/signed boundary=s\n  text/plain\n  application/pgp-signature\n");
}

TEST(Cli, KeysOfAMissingFolderSayThereIsNone) {
    const TempFolder folder;
    // The folder is named but not made. The status is 1 and not 2, because the command line itself
    // is right.
    const CliRun run = b2host({"--homedir", (folder.path() / "none").string(), "keys"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
}

TEST(Cli, KeysImportedFromTheCorpusAreListed) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    const TempFolder folder;
    const std::string ring = (folder.path() / "ring").string();
    const std::string keys = (testsupport::Corpus::folder() / "thunderbird/keys/").string();
    const CliRun import = b2host({"--homedir", ring, "keys", "import",
                                  keys + "alice@openpgp.example-0xf231550c4f47e38e-secret.asc",
                                  keys + "bob@openpgp.example-0xfbfcc82a015e7330-pub.asc"});
    EXPECT_EQ(import.status, 0) << import.err;
    // Each file, each key, and for the secret key the command that makes it the user's own.
    EXPECT_EQ(lineCount(import.out), 5u) << import.out;
    // Two files, two keys and one command make the five lines. The command is for Alice, whose
    // file is the secret one; Bob's public key gets none.
    EXPECT_NE(import.out.find("keys trust 0xF231550C4F47E38E ultimate\n"), std::string::npos) << import.out;
    const CliRun list = b2host({"--homedir", ring, "keys", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("0xF231550C4F47E38E  trust unknown  sign  encrypt\n"
                            "    [unknown] Alice Lovelace <alice@openpgp.example>\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("0xFBFCC82A015E7330"), std::string::npos);
    EXPECT_NE(list.out.find("Bob Babbage <bob@openpgp.example>"), std::string::npos);
    // A key file that is missing counts as a failed import with status 1, unlike a missing --in
    // file, which is a usage error with status 2.
    EXPECT_EQ(b2host({"--homedir", ring, "keys", "import", keys + "no-such-key.asc"}).status, 1);
}

// The lines of the demo's steps and its last line, which stand at the start of their lines.
std::vector<std::string> StepLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        // The demo indents what belongs to a step, so "5. Composed a mail" is kept and the mail's
        // lines under it are dropped, as are empty lines.
        if (!line.empty() && line[0] != ' ') lines.push_back(line);
    }
    return lines;
}

// The key ring folder that the first step names.
std::filesystem::path DemoKeyRing(const std::string& out) {
    const std::string prefix = "1. A throw-away key ring: ";
    // An output that names no key ring gives an empty path, and an empty path never exists; a
    // caller that needs the ring must test for empty first.
    if (!out.starts_with(prefix)) return {};
    // The prefix is 26 characters long: with "/tmp/x" after it the line break is at 32, and 32 -
    // 26 = 6 characters are taken.
    return out.substr(prefix.size(), out.find('\n') - prefix.size());
}

TEST(Cli, DemoShowsEachStepOnceAndRemovesItsKeyRing) {
    const struct {
        const char* lang;
        const char* goodSignature;  // the report's line, in UTF-8
    } languages[] = {{"en", "    Good signature from user Alice Demo <alice@demo.invalid>.\n"},
                     {"ja", "    Alice Demo <alice@demo.invalid>からの正しい署名です。\n"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.lang);
        // A process of its own also shows what bypasses the streams given to hostMain, such as a
        // library writing straight to the terminal.
        const auto run = testsupport::ProgramRun::of({B2HOST_PROGRAM, "--lang", language.lang, "demo"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> steps = StepLines(run.out);
        // Compared as starts, because the folder and the key ids can differ from run to run.
        const std::vector<std::string> starts = {
            "1. A throw-away key ring: /",
            "2. Made a key pair for Alice Demo <alice@demo.invalid>: 0x",
            "3. Made a key pair for Bob Demo <bob@demo.invalid>: 0x",
            "4. Loaded the plug-in into b2host: TAVIK version 0.01.2",
            "5. Composed a mail from Alice to Bob:",
            "6. \"Sign And Encrypt\" in the composer, as PGP/MIME; the mail as it goes to Bob:",
            "7. \"Decrypt And Verify (PGP/MIME Only)\" in the main window, as Bob; the mail he reads",
            "Demo complete: ",
        };
        ASSERT_EQ(steps.size(), starts.size()) << run.out;
        for (size_t i = 0; i < starts.size(); ++i) EXPECT_TRUE(steps[i].starts_with(starts[i])) << steps[i];
        const auto ring = DemoKeyRing(run.out);
        EXPECT_FALSE(ring.empty());
        EXPECT_FALSE(std::filesystem::exists(ring)) << ring;

        const auto at = [&](const std::string& text) { return run.out.find(text); };
        // The line break in front ties the number to the start of a line. find gives the first
        // place, so a text that already stood before its step would fail the order.
        const auto composed = at("\n5. "), sent = at("\n6. "), read = at("\n7. ");
        EXPECT_LT(composed, at("    Content-Type: text/plain; charset=us-ascii\n"));
        EXPECT_LT(sent, at("    Content-Type: multipart/encrypted;\n"));
        EXPECT_LT(sent, at("    -----BEGIN PGP MESSAGE-----\n"));
        EXPECT_LT(read, at("    Content-Type: multipart/mixed; "));
        EXPECT_LT(read, at(language.goodSignature)) << run.out;
        // find gives npos for a missing text, which is larger than any position, so the order
        // check above cannot show that the line is there.
        EXPECT_NE(at(language.goodSignature), std::string::npos) << run.out;
    }
}

// A step that does not work ends the demo with status 1 and one line that names it; the key ring
// goes all the same, and so do the dialogs that knew its passphrase.
TEST(Cli, ADemoStepThatFailsIsNamedAndTheKeyRingStillGoes) {
    const TempFolder empty;
    const struct {
        const char* step;
        std::function<void()> breakIt, mendIt;
    } cases[] = {
        {"step 1 (make a throw-away key ring)", [] { ::setenv("TMPDIR", "/nonexistent", 1); },
         [] { ::unsetenv("TMPDIR"); }},
        {"step 4 (load the plug-in into b2host)", [&] { win32::setLibraryFolder(empty.path()); },
         [] { win32::setLibraryFolder({}); }},
    };
    for (const auto& c : cases) {
        c.breakIt();
        // Run in-process, since the library folder and the dialog provider are state of this
        // process. The break is mended right after, before a check can fail.
        const CliRun run = b2host({"demo"});
        c.mendIt();
        EXPECT_EQ(run.status, 1) << c.step;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_TRUE(run.err.starts_with(std::string("b2host: demo ") + c.step + " failed: ")) << run.err;
        EXPECT_EQ(run.out.find("Demo complete"), std::string::npos) << run.out;
        // If step 1 fails before it names a ring, the path is empty and passes; when step 4 fails,
        // the ring of step 1 was already made and has to be gone.
        EXPECT_FALSE(std::filesystem::exists(DemoKeyRing(run.out))) << run.out;
        // The provider is global, so one left behind would stay in place for later jobs in this
        // process.
        EXPECT_EQ(pgpsdk::dialogProvider(), nullptr) << c.step;
    }
}

}  // namespace
}  // namespace b2host
