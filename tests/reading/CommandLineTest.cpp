// b2host decrypt-mime and decrypt-inline as a user runs them, in-process: key ring folder,
// passphrase file, language and log file from the command line; exit status and output.
#include <gtest/gtest.h>

#include <sstream>

#include "HostMain.h"
#include "KeyWeb.h"
#include "MailRoundTrip.h"
#include "PgpMimeLayout.h"
#include "Reader.h"
#include "TempFolder.h"
#include "TestFiles.h"

namespace reading::test {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Calls hostMain directly with string streams in place of the standard ones, so a test can compare
// status, output and error text exactly. The arguments start at the first option, with no program
// name before it.
CliRun B2host(const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = b2host::hostMain(args, in, out, err);
    return {status, out.str(), err.str()};
}

class CommandLine : public ::testing::Test {
protected:
    // The report gives the signature time in GMT and in local time, so the zone must be fixed:
    // 12:00:00 GMT is expected as 21:00:00 JST, nine hours later.
    void SetUp() override { UseTokyoTime(); }

    const KeyWeb& web = KeyWeb::shared();
    b2host::TempFolder folder;
    // Reads web while the fixture is being built, so web must stay declared above it; members are
    // initialised in declaration order.
    std::vector<std::string> global = {"--batch", "--homedir", web.ring().string()};
    const std::string entity = TextEntity("From the command line.\r\n");
};

TEST_F(CommandLine, DecryptMimeWritesTheResultWithTheReportInTheUsersLanguage) {
    // The signature is made over the same entity string that goes into the mail; any byte of
    // difference would turn the good report into a bad one.
    const std::string mail = MailOf(SignedEntity(entity, web.detachedSignature(Person::Bob, entity)));
    const auto out = folder.path() / "temp.eml";
    std::vector<std::string> args = global;
    args.insert(args.end(), {"--lang", "ja", "decrypt-mime", "--out", out.string()});
    const CliRun run = B2host(args, mail);
    // Stops here on failure, with the error text shown, because the next check reads a file that
    // only a successful run is sure to have left.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReportIn(testsupport::readFile(out)),
              "このメールはPGP/MIME署名されています。\r\nBob <bob@example.org>からの正しい署名です。\r\n\r\n"
              "署名は 2026/01/01 12:00:00 GMT (2026/01/01 21:00:00 JST) に作成されました。\r\n" +
                  Footer());
}

TEST_F(CommandLine, DecryptInlineTakesThePassphraseFileAndShowsTheText) {
    const auto passphrase = folder.path() / "passphrase";
    // The file ends in a newline that is not part of the passphrase, so decryption succeeds only
    // if the line end is dropped.
    testsupport::writeFile(passphrase, std::string(kAlicePassphrase) + "\n");
    const auto log = folder.path() / "pgp.log";
    std::vector<std::string> args = global;
    args.insert(args.end(), {"--passphrase-file", passphrase.string(), "--log", log.string(), "decrypt-inline"});
    const CliRun run = B2host(args, MailOf(TextEntity(WithCrLfLineEnds(web.encrypted("Sealed.", Person::Bob)))));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Sealed.\r\n***************** Original PGP message follows *****************\r\n\r\n");
    // The signature result is looked for in the log, since the exact comparison above leaves no
    // place for it in the output.
    EXPECT_NE(testsupport::readFile(log).find("Good Signature\n"), std::string::npos);
}

// Without a passphrase a batch run cancels the dialog: nothing is decrypted and nothing written.
TEST_F(CommandLine, ACancelledDecryptionEndsWithStatusOneAndWritesNothing) {
    const auto out = folder.path() / "temp.eml";
    std::vector<std::string> args = global;
    args.insert(args.end(), {"decrypt-mime", "--out", out.string()});
    const CliRun run = B2host(args, MailOf(EncryptedEntity(web.encrypted(entity))));
    EXPECT_EQ(run.status, 1);
    // The folder is new for each test, so a file at this path could only come from this run.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
}  // namespace reading::test
