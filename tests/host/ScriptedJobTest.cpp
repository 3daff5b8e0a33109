// The host with the plug-in's frame running a scripted engine: jobs that succeed hand their result
// back into the composer, "TEMP" or the message view; a second job while one runs is refused with
// the plug-in's status text; ISO-2022-JP texts go through the host's converter in both directions.
#include <gtest/gtest.h>

#include <thread>

#include "Drafts.h"
#include "Iso2022JpCalls.h"
#include "MimeDocument.h"
#include "ScriptedHost.h"
#include "TestText.h"

namespace b2host {
namespace {

using test::Iso2022JpCalls;
using test::ScriptedHost;

using test::kDraft;

TEST(ScriptedJob, ASucceedingComposerJobWritesTheMailBackIntoTheComposer) {
    for (const bool pgpMime : {true, false}) {
        for (const UINT caption : {40u, 41u, 42u}) {
            ScriptedHost scripted;
            scripted.engine().m_succeeds = true;
            scripted.engine().m_pgpMime = pgpMime;
            ComposerWindow& composer = scripted.host().openComposer(kDraft);
            EXPECT_EQ(scripted.host().runMenuItem(composer, scripted.caption(caption)), Host::CommandResult::WroteBack)
                << caption << pgpMime;
            EXPECT_EQ(MimeDocument(composer.message().sourceCopy()).text().bytes, "Hello Bob\r\n");
            if (pgpMime) {
                EXPECT_EQ(composer.message().sourceCopy(), kDraft);
            }
            EXPECT_TRUE(::IsWindowEnabled(composer.handle()));
        }
    }
}

// The composer stays usable while encryption runs, so its enabling tells nothing of the job's
// end. Whether the job is still held or has ended when the command returns, the host waits for
// it and counts its hand-back, and the plug-in sees nothing but the one command: no job of the
// host's own, no refusal shown in another window.
TEST(ScriptedJob, AnEncryptionIsSeenToEndWithoutAnyOtherCommand) {
    for (const bool holds : {true, false}) {
        for (int round = 0; round < 10; ++round) {
            ScriptedHost scripted;
            Host& host = scripted.host();
            host.store().setCurrent(host.store().add(kDraft));
            scripted.engine().m_succeeds = true;
            scripted.engine().m_holds = holds;
            ComposerWindow& composer = host.openComposer(kDraft);
            std::thread releaser([&] {
                if (!holds) return;
                scripted.engine().m_begun.acquire();
                scripted.engine().Release();
            });
            EXPECT_EQ(host.runMenuItem(composer, scripted.caption(40)), Host::CommandResult::WroteBack);
            releaser.join();
            EXPECT_EQ(scripted.engine().Jobs().size(), 1u) << "held: " << holds;
            EXPECT_EQ(host.statusText(host.mainWindow().handle()), "") << "held: " << holds;
            EXPECT_EQ(scripted.statusLines(), "");
            EXPECT_TRUE(::IsWindowEnabled(composer.handle()));
        }
    }
}

TEST(ScriptedJob, ASecondJobWhileOneRunsIsRefusedWithTheStatusText) {
    ScriptedHost scripted;
    Host& host = scripted.host();
    scripted.engine().m_holds = true;
    host.store().setCurrent(host.store().add(kDraft));
    ComposerWindow& first = host.openComposer(kDraft);
    ComposerWindow& second = host.openComposer(kDraft);
    ::SendMessageA(first.handle(), WM_COMMAND, first.findMenuItem(scripted.caption(41)), 0);
    scripted.engine().m_begun.acquire();

    EXPECT_EQ(host.runMenuItem(second, scripted.caption(41)), Host::CommandResult::Refused);
    EXPECT_EQ(host.statusText(second.handle()), "Another PGP procedure runs");
    EXPECT_EQ(host.runMenuItem(host.mainWindow(), scripted.caption(46)), Host::CommandResult::Refused);
    EXPECT_EQ(host.statusText(host.mainWindow().handle()), "Another PGP procedure runs");
    EXPECT_EQ(scripted.statusLines(), "Another PGP procedure runs\nAnother PGP procedure runs\n");
    EXPECT_EQ(second.message().sourceCopy(), kDraft);
    EXPECT_TRUE(::IsWindowEnabled(second.handle()));

    scripted.engine().Release();
    host.serveUntilWorkerIdle();
    EXPECT_TRUE(::IsWindowEnabled(first.handle()));
    scripted.engine().m_holds = false;
    EXPECT_EQ(host.runMenuItem(second, scripted.caption(41)), Host::CommandResult::Failed);
    EXPECT_EQ(scripted.engine().Jobs().size(), 2u);
}

TEST(ScriptedJob, APgpMimeDecryptionWritesTempAndLeavesTheCurrentMail) {
    ScriptedHost scripted;
    Host& host = scripted.host();
    scripted.engine().m_succeeds = true;
    const std::string current = host.store().add(kDraft);
    host.store().setCurrent(current);
    EXPECT_EQ(host.runMenuItem(host.mainWindow(), scripted.caption(46)), Host::CommandResult::WroteBack);
    EXPECT_EQ(host.store().sourceCopy("TEMP"), kDraft);
    EXPECT_STREQ(host.store().currentId(), current.c_str());
    EXPECT_EQ(host.store().sourceCopy(current), kDraft);
    EXPECT_TRUE(::IsWindowEnabled(host.mainWindow().handle()));
}

TEST(ScriptedJob, InlineTextsGoIntoIso2022JpBeforeTheJobAndBackAfterIt) {
    ScriptedHost scripted(true);
    Host& host = scripted.host();
    scripted.engine().m_succeeds = true;
    const std::string jis = "\x1b$B$3$s$K$A$O\x1b(B\r\n";
    const std::string current =
        host.store().add("Subject: j\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\n" + jis);
    host.store().setCurrent(current);
    const std::string shown = host.viewText();
    ASSERT_EQ(shown, test::inCharset("こんにちは\r\n", "CP932"));
    EXPECT_EQ(host.runMenuItem(host.mainWindow(), scripted.caption(47)), Host::CommandResult::WroteBack);
    ASSERT_EQ(Iso2022JpCalls::calls.size(), 2u);
    EXPECT_EQ(Iso2022JpCalls::calls[0], std::make_pair(shown, BOOL(1)));
    EXPECT_EQ(Iso2022JpCalls::calls[1], std::make_pair(jis, BOOL(0)));
    EXPECT_EQ(std::string(host.viewText()), shown);
    EXPECT_EQ(host.store().sourceCopy(current)->find("Subject: j"), 0u);
}

// An inline job in a Japanese composer (ISO-2022-JP named, or no charset on code page 932): the
// text goes into ISO-2022-JP before the job and comes back from it after, so the composer shows
// it as before.
TEST(ScriptedJob, AnInlineComposerWriteBackKeepsAJapaneseComposersText) {
    const std::string jis = "\x1b$B$3$s$K$A$O\x1b(B\r\n";
    const std::string shiftJis = test::inCharset("こんにちは\r\n", "CP932");
    struct Case {
        const char* contentType;
        std::string body;
    };
    const Case cases[] = {
        {"text/plain; charset=ISO-2022-JP", jis},
        {"text/plain", shiftJis},
    };
    for (const Case& c : cases) {
        ScriptedHost scripted(true);
        Host& host = scripted.host();
        scripted.engine().m_succeeds = true;
        scripted.engine().m_pgpMime = false;
        ComposerWindow& composer =
            host.openComposer(std::string("Subject: j\r\nContent-Type: ") + c.contentType + "\r\n\r\n" + c.body);
        const std::string shown = composer.message().text();
        ASSERT_EQ(shown, shiftJis) << c.contentType;
        EXPECT_EQ(host.runMenuItem(composer, scripted.caption(41)), Host::CommandResult::WroteBack);
        ASSERT_EQ(Iso2022JpCalls::calls.size(), 2u) << c.contentType;
        EXPECT_EQ(Iso2022JpCalls::calls[1], std::make_pair(jis, BOOL(0))) << c.contentType;
        EXPECT_EQ(std::string(composer.message().text()), shown) << c.contentType;
        EXPECT_EQ(MimeDocument(composer.message().sourceCopy()).text().bytes, c.body) << c.contentType;
    }
}

}  // namespace
}  // namespace b2host
