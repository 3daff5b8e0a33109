// The worker's one-job-at-a-time rule under strain, with a scripted engine: a job that ends while
// the host unloads the plug-in, and a thousand commands while a job runs. Nothing is lost, the
// busy flag is always freed, the window always enabled again. Bounds: each test within its ctest
// timeout (ctest's default here; a few seconds each on a 2-core machine); a job that never ended
// or a hand-back nobody served would hang until it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CliRun.h"
#include "Drafts.h"
#include "ScriptedHost.h"

namespace b2host {
namespace {

using test::ScriptedHost;
using test::kDraft;

constexpr char kResult[] = "Subject: the job's result\r\n\r\ndone\r\n";

// BKC_OnExit waits for the worker to take its quit message; a job that ends meanwhile still hands
// its result back, on the host thread that waits. The job is let go at moments around the unload.
TEST(JobFault, AJobThatEndsWhileThePlugInExitsStillHandsItsResultBack) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ScriptedHost scripted;
        Host& host = scripted.host();
        ScriptedEngine& engine = scripted.engine();
        engine.m_succeeds = true;
        engine.m_holds = true;
        engine.m_result = [](PgpMail& mail) { mail.Parse(kResult, ""); };
        const std::string current = host.store().add(kDraft);
        host.store().setCurrent(current);
        const HWND main = host.mainWindow().handle();
        ::SendMessageA(main, WM_COMMAND, host.mainWindow().findMenuItem(scripted.caption(46)), 0);
        engine.m_begun.acquire();
        std::thread releaser([&engine, round] {
            std::this_thread::sleep_for(std::chrono::microseconds(round * 250));
            engine.Release();
        });
        host.unloadPlugIn();
        releaser.join();
        EXPECT_EQ(host.store().sourceCopy("TEMP"), kResult);
        EXPECT_EQ(host.store().sourceCopy(current), kDraft);
        EXPECT_TRUE(::IsWindowEnabled(main));
    }
}

// Every command while the job runs is refused with the plug-in's status text and changes nothing;
// the job's own window stays disabled until its end, then the next command is accepted.
TEST(JobFault, AThousandCommandsWhileAJobRunsAreAllRefused) {
    constexpr int kCommands = 1000;
    ScriptedHost scripted;
    Host& host = scripted.host();
    ScriptedEngine& engine = scripted.engine();
    engine.m_holds = true;
    host.store().setCurrent(host.store().add(kDraft));
    ComposerWindow& first = host.openComposer(kDraft);
    ComposerWindow& other = host.openComposer(kDraft);
    ::SendMessageA(first.handle(), WM_COMMAND, first.findMenuItem(scripted.caption(41)), 0);
    engine.m_begun.acquire();

    for (int i = 0; i < kCommands; ++i) {
        const bool inComposer = i % 2 == 0;
        HostWindow& window = inComposer ? static_cast<HostWindow&>(other) : host.mainWindow();
        ASSERT_EQ(host.runMenuItem(window, scripted.caption(inComposer ? 40 + i % 3 : 46 + i % 2)),
                  Host::CommandResult::Refused)
            << i;
    }
    EXPECT_EQ(test::lineCount(scripted.statusLines()), static_cast<std::size_t>(kCommands));
    EXPECT_FALSE(::IsWindowEnabled(first.handle()));
    EXPECT_TRUE(::IsWindowEnabled(other.handle()));
    EXPECT_EQ(other.message().sourceCopy(), kDraft);
    EXPECT_EQ(engine.Jobs().size(), 1u);

    engine.Release();
    host.serveUntilWorkerIdle();
    EXPECT_TRUE(::IsWindowEnabled(first.handle()));
    engine.m_holds = false;
    EXPECT_EQ(host.runMenuItem(other, scripted.caption(41)), Host::CommandResult::Failed);
    EXPECT_EQ(engine.Jobs().size(), 2u);
}

}  // namespace
}  // namespace b2host
