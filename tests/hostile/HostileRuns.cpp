// Running the hostile mails through b2host.
#include "HostileRuns.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "GnupgHome.h"
#include "KeyWeb.h"
#include "ProgramRun.h"
#include "Reader.h"
#include "TempFolder.h"

namespace hostile::test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Runs a mail through b2host in two ways. The first starts a child process for each command and
// checks its exit, its memory and the files it leaves, against a bound that grows with the mail.
// The second works through a Reader in this process: it reads the mail, signs it and reads the
// signed result again.
constexpr long kSanitizerKiB = 1L << 20;
constexpr bool kAddressSpaceCanBeLimited = false;  // the sanitizer reserves terabytes
#else
constexpr long kSanitizerKiB = 0;
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

// Address space that threads' stacks and the allocator's arenas reserve without using it.
constexpr long kReservedKiB = 256 * 1024;

// For 100 MiB without the sanitizer: 102,400 * 10 + 262,144 = 1,286,144 KiB.
long memoryBoundKiB(const std::string& mail) {
    return static_cast<long>(mail.size() / 1024) * 10 + 256 * 1024 + kSanitizerKiB;
}

}  // namespace

void expectEveryCommandToEndCleanly(const std::string& mail) {
    b2host::TempFolder folder;
    const auto in = folder.path() / "mail.eml", out = folder.path() / "out.eml", ring = folder.path() / "ring";
    std::filesystem::create_directory(ring);
    testsupport::writeFile(in, mail);
    for (const char* command : {"decrypt-mime", "decrypt-inline", "sign", "encrypt", "sign-encrypt", "tree"}) {
        SCOPED_TRACE(command);
        const bool reading = std::string_view(command) == "tree";
        std::vector<std::string> args{B2HOST_PROGRAM, "--homedir", ring.string(), "--batch", command, "--in", in.string()};
        if (!reading) args.insert(args.end(), {"--out", out.string()});
        if (kAddressSpaceCanBeLimited) {
            // prlimit takes bytes, hence the factor 1024. It replaces itself with the program
            // after --, so signal, status and peak memory are b2host's own.
            args.insert(args.begin(), {"/usr/bin/prlimit", "--as=" + std::to_string((memoryBoundKiB(mail) + kReservedKiB) * 1024), "--"});
        }
        const auto run = testsupport::ProgramRun::of(args);
        EXPECT_EQ(run.signal, 0) << run.err;
        // An allocation failure that is caught and reported could end with status 1 too, just like
        // a job that cannot succeed, so the message is checked as well.
        EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << run.err;
        EXPECT_EQ(run.status, reading ? 0 : 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_LE(run.peakKiB, memoryBoundKiB(mail));
        // EXPECT_TRUE on a comparison, as EXPECT_EQ would print both mails on failure, up to 100
        // MiB each.
        EXPECT_TRUE(testsupport::readFile(in) == mail) << "the mail file was changed";
    }
}

void expectSignedAndVerifiedInProcess(const std::string& mail, bool reportable) {
    using reading::test::KeyWeb;
    reading::test::Reader reader(KeyWeb::shared().ring());
    EXPECT_EQ(reader.decryptMime(mail), std::nullopt);
    EXPECT_EQ(reader.decryptInline(mail), std::nullopt);

    // The answers are set before the job starts, as signing takes its key and passphrase from
    // these dialogs.
    reader.dialogs().answerSigningKey(0);
    reader.dialogs().answerPassphrase(reading::test::kAlicePassphrase);
    const auto signedMail = reader.run("sign", mail);
    ASSERT_TRUE(signedMail.has_value());
    const auto verified = reader.decryptMime(*signedMail);
    // Checked in both directions: a reportable mail must give a result, and one that is not must
    // give none. Stopping here also guards the dereference below.
    ASSERT_EQ(verified.has_value(), reportable);
    if (!reportable) return;
    const auto report = reading::test::ReportIn(*verified);
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("Good signature from user Alice"), std::string::npos) << *report;
}

}  // namespace hostile::test
