// The worker: one job at a time, the hand-back of a result, what a failed job leaves, stray
// messages, and stopping while a hand-back is in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "FakeHost.h"
#include "Pump.h"
#include "ScriptedEngine.h"
#include "frame/TavikThread.h"
#include "pgpsdk/PGPsdk.h"

namespace {

// Drives the worker through its posting methods, with a scripted engine in place of the real jobs
// and a fake host window. The test thread plays the host thread: it posts a mail, pumps messages
// until the worker is idle and the window enabled, and then compares what the engine recorded,
// which commands the host received and whether the mail was deleted. SetUp leaves the worker
// stopped, so a test calls Start before it expects a post to be accepted.
constexpr int kIdCurrentMail = 101, kIdTempMail = 102, kIdComposerSource = 103, kIdViewText = 106,
              kIdComposerText = 107;

class Worker : public testing::Test {
protected:
    void SetUp() override {
        fakehost::Install();
        ASSERT_EQ(::PGPsdkInit(), kPGPError_NoErr) << "the worker's context needs the SDK";
        m_slot = ::TlsAlloc();
        ASSERT_NE(m_slot, TLS_OUT_OF_INDEXES);
        m_host = fakehost::MakeWindow();
        ASSERT_NE(m_host, nullptr);
        auto engine = std::make_unique<ScriptedEngine>();
        // The raw pointer is taken before the move hands the engine to the worker, and holds as
        // long as m_worker does.
        m_engine = engine.get();
        m_worker = std::make_unique<TavikThread>(nullptr, m_slot, std::move(engine));
        m_worker->CommandIds() = {{1, kIdCurrentMail}, {2, kIdTempMail}, {3, kIdComposerSource},
                                  {6, kIdViewText}, {7, kIdComposerText}};
    }

    void TearDown() override {
        // The members die only after TearDown, so without this reset the worker would outlive the
        // slot, the window and the SDK it was set up with.
        m_worker.reset();
        ::TlsFree(m_slot);
        ::DestroyWindow(m_host);
        ::PGPsdkCleanup();
    }

    // An atomic cannot be copied, so the mail refers to the caller's flag; the tests declare the
    // flag before the mail so that it outlives it.
    std::unique_ptr<PgpMail> Mail(std::atomic<bool>& deleted) { return std::make_unique<WatchedMail>(deleted); }

    // A job ends with the host window enabled again and the flag free.
    bool JobEnded() { return WorkerIdle(m_worker->HiddenWindow()) && ::IsWindowEnabled(m_host); }

    DWORD m_slot = TLS_OUT_OF_INDEXES;
    HWND m_host = nullptr;
    ScriptedEngine* m_engine = nullptr;
    std::unique_ptr<TavikThread> m_worker;
};

TEST_F(Worker, ASecondJobIsRefusedWhileOneRunsAndTheNextAfterItsEndIsAccepted) {
    ASSERT_TRUE(m_worker->Start());
    m_engine->m_holds = true;
    std::atomic<bool> firstDeleted = false, secondDeleted = false;
    auto first = Mail(firstDeleted);
    // Kept for comparing addresses only: by the time it is checked the mail has been deleted.
    PgpMail* const firstMail = first.get();
    ASSERT_TRUE(m_worker->PostSign(m_host, first));
    EXPECT_EQ(first, nullptr) << "an accepted job takes the mail";
    EXPECT_FALSE(::IsWindowEnabled(m_host));
    // Waits until the engine is inside the job, so the second post meets a running job and not
    // just a queued one.
    m_engine->m_begun.acquire();

    auto second = Mail(secondDeleted);
    EXPECT_FALSE(m_worker->PostDecryptMime(m_host, second));
    EXPECT_NE(second, nullptr) << "a refused job leaves the mail with the caller";
    EXPECT_FALSE(::IsWindowEnabled(m_host));

    m_engine->m_holds = false;  // for the next job
    m_engine->Release();
    ASSERT_TRUE(JobEnded());
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(m_worker->PostDecryptMime(m_host, second));
    ASSERT_TRUE(JobEnded());
    EXPECT_TRUE(secondDeleted);

    const auto jobs = m_engine->Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].job, "Sign");
    EXPECT_EQ(jobs[0].mail, firstMail);
    EXPECT_EQ(jobs[0].window, m_host);
    EXPECT_TRUE(jobs[0].withContext);
    EXPECT_EQ(jobs[1].job, "DecryptMime");
}

TEST_F(Worker, AFailedJobSendsNoCommandYetFreesTheFlagAndEnablesTheWindow) {
    ASSERT_TRUE(m_worker->Start());
    // m_succeeds stays unset, so the first round is a job that reports failure and the second one
    // that leaves by an exception; both must end alike.
    for (const bool throws : {false, true}) {
        m_engine->m_throws = throws;
        std::atomic<bool> deleted = false;
        auto mail = Mail(deleted);
        ASSERT_TRUE(m_worker->PostEncrypt(m_host, mail));
        ASSERT_TRUE(JobEnded());
        EXPECT_TRUE(deleted);
    }
    EXPECT_TRUE(fakehost::Host().commandsReceived.empty());
    std::atomic<bool> deleted = false;
    auto mail = Mail(deleted);
    EXPECT_TRUE(m_worker->PostEncrypt(m_host, mail)) << "the flag is free again";
    ASSERT_TRUE(JobEnded());
}

// The host thread posts each job the moment the flag is free, so a post often lands while the
// worker is still ending the job before; that end must not enable the next job's window.
TEST_F(Worker, BackToBackJobsRunWithTheirWindowDisabledUntilEachEnds) {
    ASSERT_TRUE(m_worker->Start());
    constexpr std::size_t kJobs = 3000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::size_t accepted = 0; accepted < kJobs;) {
        // Turns a worker that no longer frees its flag into a failure instead of an endless loop.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker stopped taking jobs";
        auto mail = std::make_unique<PgpMail>();
        if (m_worker->PostSign(m_host, mail)) {
            ++accepted;
            continue;
        }
        // Served while the job before is in flight: what its end sends this thread.
        MSG message;
        ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    // An accepted job is merely queued, so the last records may still be missing when the loop
    // ends.
    ASSERT_TRUE(PumpUntil([&] { return m_engine->Jobs().size() == kJobs; }));
    ASSERT_TRUE(JobEnded());

    const auto jobs = m_engine->Jobs();
    // If the end of job 7 enabled the window after job 8 was posted, job 8 could be recorded with
    // its window enabled and the count would be 1.
    const auto enabled = std::count_if(jobs.begin(), jobs.end(), [](const auto& job) { return job.windowEnabled; });
    EXPECT_EQ(enabled, 0) << "jobs that ran with their window enabled, of " << kJobs;
}

struct HandBackCase {
    const char* name;
    bool (TavikThread::*post)(HWND, std::unique_ptr<PgpMail>&);
    bool pgpMime;
    WPARAM command;
};

class HandBack : public Worker, public testing::WithParamInterface<HandBackCase> {};

// What a write-back command finds when it runs.
TavikThread* g_worker = nullptr;
// A command callback is a plain function and captures nothing, so worker and result pass through
// globals; a test sets both before its post, since they keep the values of the test before.
PgpMail* g_handedBack = nullptr;
// The mail has to be asked for while the command runs, because HandBackMail gives null once the
// hand-back is over.
void WINAPI RecordHandBack(HWND, LPARAM) {
    g_handedBack = g_worker->HandBackMail();
}

TEST_P(HandBack, ASuccessSendsTheWriteBackOfTheJobAndItsChoiceThenDeletesTheMail) {
    for (const int id : {kIdCurrentMail, kIdTempMail, kIdComposerSource, kIdViewText, kIdComposerText})
        fakehost::Host().registrations.push_back({id, "", 0, &RecordHandBack});
    g_worker = m_worker.get();
    g_handedBack = nullptr;
    ASSERT_TRUE(m_worker->Start());
    m_engine->m_succeeds = true;
    m_engine->m_pgpMime = GetParam().pgpMime;
    std::atomic<bool> deleted = false;
    auto mail = Mail(deleted);
    PgpMail* const sent = mail.get();
    ASSERT_TRUE((m_worker.get()->*GetParam().post)(m_host, mail));
    ASSERT_TRUE(JobEnded());

    // Compares the whole list, so a second command fails the test as well as a wrong one.
    EXPECT_EQ(fakehost::Host().commandsReceived, std::vector<WPARAM>{GetParam().command});
    EXPECT_EQ(g_handedBack, sent);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(m_worker->HandBackMail(), nullptr) << "outside a hand-back no mail is offered";
}

// The format decides for the encrypting and signing jobs: Sign gives 103 with PGP/MIME and 107
// without. The decrypt jobs have a fixed target, and their flags are set against their names:
// DecryptMime sends 102 with false, DecryptInline 106 with true.
INSTANTIATE_TEST_SUITE_P(
    Jobs, HandBack,
    testing::Values(HandBackCase{"EncryptPgpMime", &TavikThread::PostEncrypt, true, kIdComposerSource},
                    HandBackCase{"EncryptInline", &TavikThread::PostEncrypt, false, kIdComposerText},
                    HandBackCase{"SignPgpMime", &TavikThread::PostSign, true, kIdComposerSource},
                    HandBackCase{"SignInline", &TavikThread::PostSign, false, kIdComposerText},
                    HandBackCase{"SignAndEncryptPgpMime", &TavikThread::PostSignAndEncrypt, true, kIdComposerSource},
                    HandBackCase{"SignAndEncryptInline", &TavikThread::PostSignAndEncrypt, false, kIdComposerText},
                    HandBackCase{"DecryptMime", &TavikThread::PostDecryptMime, false, kIdTempMail},
                    HandBackCase{"DecryptInline", &TavikThread::PostDecryptInline, true, kIdViewText}),
    [](const testing::TestParamInfo<HandBackCase>& info) { return std::string(info.param.name); });

TEST_F(Worker, MessagesThatNoAcceptedPostSentRunNoJob) {
    ASSERT_TRUE(m_worker->Start());
    const HWND hidden = m_worker->HiddenWindow();
    ASSERT_NE(hidden, nullptr);
    ASSERT_TRUE(::PostMessageA(hidden, WM_USER + 4, 0, 0));
    ASSERT_TRUE(::PostMessageA(hidden, WM_USER + 1, 0, 0));
    // Posted after them, so served after them.
    std::atomic<bool> deleted = false;
    auto mail = Mail(deleted);
    ASSERT_TRUE(m_worker->PostSign(m_host, mail));
    ASSERT_TRUE(JobEnded());

    // That a message starts nothing cannot be waited for; the Sign job queued behind them marks
    // the point where both have been served.
    const auto jobs = m_engine->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].job, "Sign");
    EXPECT_TRUE(fakehost::Host().commandsReceived.empty());
}

TEST_F(Worker, AJobIsRefusedWhenTheThreadDoesNotRunAndTheWindowStaysEnabled) {
    std::atomic<bool> deleted = false;
    auto mail = Mail(deleted);
    EXPECT_FALSE(m_worker->PostSign(m_host, mail));
    EXPECT_NE(mail, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(m_host));

    ASSERT_TRUE(m_worker->Start());
    EXPECT_FALSE(m_worker->Start()) << "one thread at a time";
    m_worker->Stop();
    EXPECT_EQ(m_worker->HiddenWindow(), nullptr);
    EXPECT_FALSE(m_worker->PostSign(m_host, mail));
    EXPECT_NE(mail, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(m_host));
}

// A stray WM_QUIT ends the worker's loop with the job posted after it still queued: the job
// never runs, and is given back as a failed one ends.
TEST_F(Worker, AnAcceptedJobThatWillNotRunGivesBackItsFlagWindowAndMail) {
    std::atomic<bool> deleted = false;
    std::unique_ptr<PgpMail> mail;
    // The post nearly always comes before the worker has taken the quit; when the worker was
    // quicker the post is refused, and the round is tried again.
    for (int round = 0;; ++round) {
        ASSERT_LT(round, 100) << "the worker always took the quit first";
        ASSERT_TRUE(m_worker->Start());
        ASSERT_TRUE(::PostMessageA(m_worker->HiddenWindow(), WM_QUIT, 0, 0));
        // The refused mail of the last round must die before the flag is cleared; otherwise the
        // assignment below would delete it afterwards and set the flag with no job behind it.
        mail.reset();
        deleted = false;
        mail = Mail(deleted);
        if (m_worker->PostSign(m_host, mail)) break;
        m_worker->Stop();
    }
    // Asks the mail and the window directly, because JobEnded goes through the hidden window of a
    // worker whose loop is ending.
    ASSERT_TRUE(PumpUntil([&] { return deleted && ::IsWindowEnabled(m_host); }));
    m_worker->Stop();
    EXPECT_TRUE(m_engine->Jobs().empty());

    ASSERT_TRUE(m_worker->Start());
    std::atomic<bool> nextDeleted = false;
    auto next = Mail(nextDeleted);
    ASSERT_TRUE(m_worker->PostSign(m_host, next)) << "a new start begins idle";
    ASSERT_TRUE(JobEnded());
    EXPECT_EQ(m_engine->Jobs().size(), 1u);
}

TEST_F(Worker, StopReturnsWhileAHandBackIsInFlightAndTheHandBackIsServed) {
    fakehost::Host().registrations.push_back({kIdComposerSource, "", 0, &RecordHandBack});
    g_worker = m_worker.get();
    g_handedBack = nullptr;
    ASSERT_TRUE(m_worker->Start());
    m_engine->m_succeeds = true;
    std::atomic<bool> deleted = false;
    auto mail = Mail(deleted);
    PgpMail* const sent = mail.get();
    ASSERT_TRUE(m_worker->PostSign(m_host, mail));
    // The worker is in the job or already waiting for this thread to serve its hand-back.
    m_engine->m_begun.acquire();
    // Stop runs on the very thread that must serve the worker's command. If it waited without
    // serving messages, the two would wait for each other forever; nothing pumps after it, so the
    // checks below need the hand-back finished when it returns.
    m_worker->Stop();

    EXPECT_EQ(fakehost::Host().commandsReceived, std::vector<WPARAM>{kIdComposerSource});
    EXPECT_EQ(g_handedBack, sent);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(::IsWindowEnabled(m_host));
}

}  // namespace
