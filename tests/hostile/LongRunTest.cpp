// A thousand jobs in a row in one host: sign, encrypt, decrypt and verify in turn, each with its
// dialogs answered in batch (which keep no record that would grow), and the process's resident
// memory sampled after every job. Once warmed up it must not grow: at most 16 MiB between the
// sample after a fifth of the jobs and the last (320 MiB under AddressSanitizer, whose quarantine
// holds up to 256 MiB of freed memory; LeakSanitizer checks that nothing is left at the exit).
// TAVIK_LONG_RUN_JOBS sets the number of jobs, 1000 by default; bound in time: the ctest timeout
// (600 s; a few seconds, plain or under AddressSanitizer).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "HostSession.h"
#include "KeyWeb.h"
#include "MailJobCommand.h"
#include "Reader.h"
#include "pgpsdk/BatchDialogs.h"

namespace hostile::test {
namespace {

using reading::test::KeyWeb;
using reading::test::kAlicePassphrase;

#if defined(__SANITIZE_ADDRESS__)
constexpr long kGrowthKiB = 320 * 1024;
#else
constexpr long kGrowthKiB = 16 * 1024;
#endif

int jobCount() {
    const char* count = std::getenv("TAVIK_LONG_RUN_JOBS");
    return count && *count ? std::atoi(count) : 1000;
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

const std::string kDraft = "From: Alice <alice@example.org>\r\nTo: Alice <alice@example.org>\r\nSubject: round\r\n"
                           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nround and round\r\n";

// The result of the command on the mail, failing the test when there is none.
std::string resultOf(b2host::HostSession& session, const char* command, const std::string& mail) {
    std::ostringstream why;
    auto result = b2host::MailJobCommand::runJob(session, *b2host::MailJobCommand::find(command), mail, why);
    EXPECT_TRUE(result.has_value()) << command << ": " << why.str();
    return result.value_or("");
}

TEST(LongRun, AThousandJobsInOneHostLeaveItsMemoryWhereItWas) {
    const int jobs = jobCount();
    ASSERT_GE(jobs, 8);
    reading::test::UseTokyoTime();
    b2host::SessionSettings settings;
    settings.keyRingFolder = KeyWeb::shared().ring();
    pgpsdk::GivenAnswers answers;
    answers.passphrase = pgpsdk::Passphrase(kAlicePassphrase);
    settings.dialogs = std::make_shared<pgpsdk::BatchDialogs>(std::move(answers));
    std::ostringstream status;
    b2host::HostSession session(settings, status);

    std::string signedMail, encryptedMail;
    long warm = 0, peak = 0;
    for (int i = 0; i < jobs && !HasFailure(); ++i) {
        SCOPED_TRACE(i);
        switch (i % 4) {
        case 0:
            signedMail = resultOf(session, "sign", kDraft);
            break;
        case 1:
            encryptedMail = resultOf(session, "encrypt", kDraft);
            break;
        case 2:
            EXPECT_NE(resultOf(session, "decrypt-mime", encryptedMail).find("round and round"), std::string::npos);
            break;
        case 3:
            EXPECT_NE(reading::test::ReportIn(resultOf(session, "decrypt-mime", signedMail)).value_or("").find("Good signature"),
                      std::string::npos);
            break;
        }
        const long now = residentKiB();
        if (i == jobs / 5) warm = now;
        peak = std::max(peak, now);
    }
    const long last = residentKiB();
    std::printf("resident memory: %ld KiB after job %d, %ld KiB after job %d, peak %ld KiB\n", warm, jobs / 5, last,
                jobs, peak);
    EXPECT_LE(last - warm, kGrowthKiB);
    EXPECT_EQ(status.str(), "");
}

}  // namespace
}  // namespace hostile::test
