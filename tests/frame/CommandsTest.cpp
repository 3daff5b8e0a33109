// The menus and commands as the host runs them: entries and registrations, the handlers that
// read the mail and hand it over, the refusal while a job runs, the charset conversions before
// and after a job, and the write-back commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeHost.h"
#include "Pump.h"
#include "ScriptedEngine.h"
#include "frame/BkaFunctions.h"
#include "frame/SharedState.h"
#include "win32/Settings.h"

// Drives the plug-in's frame through its entry points against a fake host, with a scripted engine
// doing the jobs. A test makes a window and its menu, chooses a command by its registered id and
// waits for the worker; the engine notes what each job was given, the host what came back. The
// engine's settings have to be made before the command is chosen, since the job may begin at once.
// Tests that look at a running job hold it, wait on m_begun, and release it before they wait for
// its end.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

constexpr char kDraft[] =
    "From: Alice <alice@example.org>\r\n"
    "To: Bob <bob@example.org>\r\n"
    "Subject: plans\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\n"
    "\r\n"
    "See you at noon.\r\n";

// The ids stand in the order in which the plug-in registers its commands, because Composer() fills
// them by position: moving a member would make the tests choose another command.
struct ComposerWindow {
    HWND window;
    HMENU menu;
    int encrypt, sign, signAndEncrypt, writeSource, writeText;
};

struct MainWindow {
    HWND window;
    HMENU menu;
    int decryptMime, decryptInline, writeCurrentMail, writeTempMail, writeViewText;
};

std::string MenuText(HMENU menu, int position) {
    // Zeroed, so that a position without an entry gives an empty string and a failed comparison
    // rather than stray bytes.
    char text[128] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

class Commands : public testing::Test {
protected:
    void SetUp() override {
        fakehost::Install();
        // Set before the load below, which names the library without a path.
        win32::setLibraryFolder(TAVIK_PLUGIN_DIR);
        // The plug-in's own module gives the string table.
        m_resources = ::LoadLibraryA("Tavik.dll");
        ASSERT_NE(m_resources, nullptr);
        Attach();
    }

    // The frame as the host's load and BKC_OnStart leave it, with a scripted engine.
    void Attach() {
        // An ASSERT in a helper leaves only the helper, not the test that called it, so a failure
        // here still lets the caller run on.
        ASSERT_TRUE(DllMain(m_resources, DLL_PROCESS_ATTACH, nullptr));
        auto engine = std::make_unique<ScriptedEngine>();
        // The worker takes ownership of the engine below. This plain pointer is kept for the tests
        // to script and question it, and is good only as long as that worker lives.
        m_engine = engine.get();
        Shared().worker = std::make_unique<TavikThread>(m_resources, Shared().workerSlot, std::move(engine));
        ASSERT_EQ(BKC_OnStart(), 0);
    }

    // The unload test has already detached when it ends, so both calls have to bear being made a
    // second time.
    void TearDown() override {
        BKC_OnExit();
        DllMain(m_resources, DLL_PROCESS_DETACH, nullptr);
        ::FreeLibrary(m_resources);
        // Some tests switch the code page to 932; the next test has to find 1252 again, as several
        // rely on it without setting it.
        win32::setAnsiCodePage(1252);
    }

    ComposerWindow Composer(const std::string& charset = "", const std::string& text = "See you at noon.") {
        const HWND window = fakehost::MakeWindow();
        fakehost::Host().composers[window] = {kDraft, text, charset, {}};
        const HMENU menu = fakehost::MakeMenu();
        // Registrations pile up over a test, so the new ones are counted from here: for a second
        // composer first is 5, the size afterwards 10, and its ids are at 5 to 9.
        const std::size_t first = fakehost::Host().registrations.size();
        EXPECT_EQ(BKC_OnMenuInit(window, menu, BKC_MENU_COMPOSER), 0);
        const auto& r = fakehost::Host().registrations;
        // With any other number the indexing below could run past the end; ids of 0 let the test
        // fail in its own checks instead.
        if (r.size() != first + 5) return {window, menu, 0, 0, 0, 0, 0};
        return {window, menu, r[first].id, r[first + 1].id, r[first + 2].id, r[first + 3].id, r[first + 4].id};
    }

    MainWindow Main() {
        const HWND window = fakehost::MakeWindow();
        const HMENU menu = fakehost::MakeMenu();
        const std::size_t first = fakehost::Host().registrations.size();
        EXPECT_EQ(BKC_OnMenuInit(window, menu, BKC_MENU_MAIN), 0);
        const auto& r = fakehost::Host().registrations;
        if (r.size() != first + 5) return {window, menu, 0, 0, 0, 0, 0};
        return {window, menu, r[first].id, r[first + 1].id, r[first + 2].id, r[first + 3].id, r[first + 4].id};
    }

    void StoreCurrentMail(const std::string& id, const std::string& source) {
        fakehost::Host().sources[id] = source;
        fakehost::Host().currentMail = id;
    }

    // The job in the window has ended: its window is enabled again and the worker is free.
    static bool JobEnded(HWND window) {
        // The window is looked at only once the worker has come out idle; looked at earlier, it
        // could still be disabled by the running job.
        return WorkerIdle(Shared().worker->HiddenWindow()) && ::IsWindowEnabled(window);
    }

    std::size_t JobsRun() { return m_engine->Jobs().size(); }

    HMODULE m_resources = nullptr;
    ScriptedEngine* m_engine = nullptr;
};

TEST_F(Commands, AComposerMenuGetsASeparatorAndThreeEntriesAndFiveCommands) {
    const ComposerWindow composer = Composer();
    // Positions count from 0. The separator takes position 0 of this submenu, which is why the
    // texts are compared from 1 on.
    const HMENU tools = ::GetSubMenu(composer.menu, 3);
    ASSERT_EQ(::GetMenuItemCount(tools), 4);
    EXPECT_EQ(MenuText(tools, 1), "TAVIK: Encrypt...");
    EXPECT_EQ(MenuText(tools, 2), "TAVIK: Sign...");
    EXPECT_EQ(MenuText(tools, 3), "TAVIK: Sign And Encrypt...");
    // The entry has to carry the registered id, or choosing it in the menu would not reach the
    // command.
    EXPECT_EQ(static_cast<int>(::GetMenuItemID(tools, 1)), composer.encrypt);
    EXPECT_EQ(static_cast<int>(::GetMenuItemID(tools, 3)), composer.signAndEncrypt);

    const auto& registrations = fakehost::Host().registrations;
    ASSERT_EQ(registrations.size(), 5u);
    EXPECT_EQ(registrations[0].description, "Encrypt with PGP");
    EXPECT_EQ(registrations[1].description, "Sign with PGP");
    EXPECT_EQ(registrations[2].description, "Encrypt And Sign with PGP");
    // The two write-backs are registered without a description and get no menu entry: the plug-in
    // uses them itself to hand a result back.
    EXPECT_EQ(registrations[3].description, "");
    EXPECT_EQ(registrations[4].description, "");
    for (const auto& registration : registrations) EXPECT_EQ(registration.target, BKC_TARGET_COMPOSER);
    // The worker keeps the write-back ids by kind, here 3 for the source and 7 for the text; the
    // main window's kinds are 1, 2 and 6, so the two windows do not overwrite each other.
    EXPECT_EQ(Shared().worker->CommandIds(), (std::map<int, int>{{3, composer.writeSource}, {7, composer.writeText}}));
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(composer.menu, 4)), 0);
}

TEST_F(Commands, TheMainMenuGetsTwoEntriesAndTheThreeWriteBacksInOrder) {
    const MainWindow main = Main();
    const HMENU message = ::GetSubMenu(main.menu, 4);
    ASSERT_EQ(::GetMenuItemCount(message), 3);
    EXPECT_EQ(MenuText(message, 1), "TAVIK: Decrypt And Verify (PGP/MIME Only)...");
    EXPECT_EQ(MenuText(message, 2), "TAVIK: Decrypt And Verify (NOT PGP/MIME Only)...");
    const auto& registrations = fakehost::Host().registrations;
    ASSERT_EQ(registrations.size(), 5u);
    EXPECT_EQ(registrations[0].description, "Decrypt and Verify PGP message (PGP/MIME Only)");
    EXPECT_EQ(registrations[1].description, "Decrypt and Verify PGP message (NOT PGP/MIME Only)");
    for (const auto& registration : registrations) EXPECT_EQ(registration.target, BKC_TARGET_MAIN);
    EXPECT_EQ(Shared().worker->CommandIds(),
              (std::map<int, int>{{1, main.writeCurrentMail}, {2, main.writeTempMail}, {6, main.writeViewText}}));
}

TEST_F(Commands, OtherMenuTypesAreLeftAlone) {
    for (const int type : {1, 2, 9, 11, -1}) {
        const HMENU menu = fakehost::MakeMenu();
        EXPECT_EQ(BKC_OnMenuInit(fakehost::MakeWindow(), menu, type), 0);
        for (int position = 0; position < 5; ++position)
            EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(menu, position)), 0) << "type " << type;
    }
    EXPECT_TRUE(fakehost::Host().registrations.empty());
    EXPECT_TRUE(Shared().worker->CommandIds().empty());
}

// The worker's map has one place for each kind of write-back, so the second composer's ids replace
// the first's. A job in the first window is therefore handed back with the second's id, which is
// what the last check pins down.
TEST_F(Commands, ASecondComposerGetsItsOwnEntriesAndAJobHandsBackItsIds) {
    const ComposerWindow first = Composer();
    const ComposerWindow second = Composer();
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(first.menu, 3)), 4);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(second.menu, 3)), 4);
    ASSERT_NE(first.writeSource, second.writeSource);

    m_engine->m_succeeds = true;
    fakehost::Choose(first.window, first.sign);
    ASSERT_TRUE(JobEnded(first.window));
    EXPECT_EQ(fakehost::Host().commandsReceived, std::vector<WPARAM>{static_cast<WPARAM>(second.writeSource)});
}

TEST_F(Commands, AnotherJobWhileOneRunsIsRefusedInTheAskingWindow) {
    const ComposerWindow composer = Composer();
    const ComposerWindow other = Composer();
    const MainWindow main = Main();
    StoreCurrentMail("inbox/1", kDraft);
    m_engine->m_holds = true;
    fakehost::Choose(composer.window, composer.sign);
    // Blocks until the engine has begun the job, so that the commands below meet a running job and
    // not one still on its way to the worker.
    m_engine->m_begun.acquire();

    fakehost::Choose(other.window, other.sign);
    fakehost::Choose(main.window, main.decryptMime);
    const auto& shown = fakehost::Host().messageTexts;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(other.window, std::string("Another PGP procedure runs")));
    EXPECT_EQ(shown[1], std::make_pair(main.window, std::string("Another PGP procedure runs")));
    EXPECT_TRUE(::IsWindowEnabled(other.window)) << "a refused command leaves its window as it was";

    // Cleared before the release, so that a job that had slipped past the refusal would run
    // through and show up in the count below.
    m_engine->m_holds = false;
    m_engine->Release();
    ASSERT_TRUE(JobEnded(composer.window));
    EXPECT_EQ(JobsRun(), 1u);
    EXPECT_EQ(fakehost::Host().composers[other.window].source, kDraft);
}

TEST_F(Commands, TheRefusalIsShownInTheUsersLanguage) {
    // Language and code page are both switched, since the expected bytes depend on the text chosen
    // and on its encoding.
    win32::setUserLanguage(0x411);
    win32::setAnsiCodePage(932);
    const ComposerWindow composer = Composer();
    const ComposerWindow other = Composer();
    m_engine->m_holds = true;
    fakehost::Choose(composer.window, composer.sign);
    m_engine->m_begun.acquire();
    fakehost::Choose(other.window, other.encrypt);
    m_engine->m_holds = false;
    m_engine->Release();
    ASSERT_TRUE(JobEnded(composer.window));
    // TearDown puts back the code page but not the language, so the test does this itself.
    win32::setUserLanguage(0x409);

    ASSERT_EQ(fakehost::Host().messageTexts.size(), 1u);
    // "一度に複数のPGP処理は出来ません" in code page 932.
    EXPECT_EQ(fakehost::Host().messageTexts[0].second,
              "\x88\xea\x93\x78\x82\xc9\x95\xa1\x90\x94\x82\xcc\x50\x47\x50\x8f\x88\x97\x9d\x82\xcd\x8f\x6f\x97\x88"
              "\x82\xdc\x82\xb9\x82\xf1");
}

TEST_F(Commands, EncryptingLeavesTheComposerUsableWhileTheJobRuns) {
    const ComposerWindow composer = Composer();
    m_engine->m_holds = true;
    fakehost::Choose(composer.window, composer.encrypt);
    m_engine->m_begun.acquire();
    // Checked while the job is held: after its end an enabled window would prove nothing. Signing,
    // in the next test, gives the opposite answer at the same point.
    EXPECT_TRUE(::IsWindowEnabled(composer.window));
    m_engine->Release();
    // Nothing here waits for the job's end, so the count relies on the engine noting a job when it
    // begins.
    ASSERT_EQ(m_engine->Jobs().size(), 1u);
    EXPECT_EQ(m_engine->Jobs()[0].job, "Encrypt");
}

TEST_F(Commands, SigningKeepsTheComposerDisabledUntilTheJobEnds) {
    const ComposerWindow composer = Composer();
    m_engine->m_holds = true;
    fakehost::Choose(composer.window, composer.sign);
    m_engine->m_begun.acquire();
    EXPECT_FALSE(::IsWindowEnabled(composer.window));
    m_engine->m_holds = false;
    m_engine->Release();
    ASSERT_TRUE(JobEnded(composer.window));
    const auto jobs = m_engine->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].job, "Sign");
    EXPECT_EQ(jobs[0].window, composer.window);
    EXPECT_EQ(jobs[0].source, kDraft) << "the job's mail is the composer's message";
    EXPECT_EQ(jobs[0].text, "See you at noon.") << "and its text the composer's text";
}

// One composer setting and whether its text has to be converted; name becomes the last part of the
// test's name.
struct CharsetCase {
    const char* name;
    const char* charset;
    UINT codePage;
    bool converted;
};

class ComposerCharset : public Commands, public testing::WithParamInterface<CharsetCase> {};

TEST_P(ComposerCharset, TheTextIsConvertedBeforeTheJobOnlyForIso2022Jp) {
    win32::setAnsiCodePage(GetParam().codePage);
    const ComposerWindow composer = Composer(GetParam().charset, "kanji text");
    fakehost::Choose(composer.window, composer.sign);
    ASSERT_TRUE(JobEnded(composer.window));

    const auto jobs = m_engine->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // For "Iso-2022-Jp" the engine has to see the converted form and the host one conversion; for
    // "Shift_JIS" the text as typed and no conversion, although the code page is 932 in both
    // cases.
    EXPECT_EQ(jobs[0].text, GetParam().converted ? fakehost::Jis("kanji text") : "kanji text");
    const auto& conversions = fakehost::Host().conversions;
    ASSERT_EQ(conversions.size(), GetParam().converted ? 1u : 0u);
    for (const auto& conversion : conversions) EXPECT_EQ(conversion.encode, TRUE);
    EXPECT_EQ(fakehost::Host().allocations, 0) << "converted texts go back to the host";
}

// The way back from an inline job takes the composer's own character set and the code page, as
// the way in did; the main window's mail (here in another set) has no say.
TEST_P(ComposerCharset, AnInlineResultIsConvertedBackAsTheTextWasBeforeTheJob) {
    win32::setAnsiCodePage(GetParam().codePage);
    // The opposite of what the composer's case calls for, so a hand-back that went by the main
    // window's mail would fail in every case.
    fakehost::Host().mailCharset = GetParam().converted ? "us-ascii" : "ISO-2022-JP";
    const ComposerWindow composer = Composer(GetParam().charset, "kanji text");
    m_engine->m_succeeds = true;
    // Marks the result as inline, so it is written back as the composer's text; a PGP/MIME result
    // would replace the whole source.
    m_engine->m_pgpMime = false;
    const bool converted = GetParam().converted;
    m_engine->m_result = [converted](PgpMail& mail) {
        // The engine answers in the encoding it was given, so a converted case has to be converted
        // back before the composer shows it.
        mail.SetText(converted ? fakehost::Jis("-----BEGIN PGP SIGNED MESSAGE-----") : "-----BEGIN PGP SIGNED MESSAGE-----");
    };
    fakehost::Choose(composer.window, composer.sign);
    ASSERT_TRUE(JobEnded(composer.window));

    const auto& host = fakehost::Host();
    EXPECT_EQ(host.composers.at(composer.window).text, "-----BEGIN PGP SIGNED MESSAGE-----");
    EXPECT_EQ(host.composers.at(composer.window).source, kDraft) << "only the text is written";
    // Two conversions are the way in and the way back. The loop starts at 1 to skip the way in,
    // and does not run at all when nothing was converted.
    ASSERT_EQ(host.conversions.size(), converted ? 2u : 0u);
    for (std::size_t i = 1; i < host.conversions.size(); ++i) EXPECT_EQ(host.conversions[i].encode, FALSE);
    EXPECT_TRUE(host.charsetQueries.empty()) << "the main window's character set is not asked for";
    EXPECT_EQ(host.allocations, 0);
}

// The character set's name counts in any mix of letter cases. An empty one is taken as ISO-2022-JP
// only with code page 932, and the Shift_JIS row shows that the code page alone does not decide.
constexpr CharsetCase kCharsetCases[] = {
    {"Iso2022Jp", "ISO-2022-JP", 1252, true}, {"SmallLetters", "iso-2022-jp", 1252, true},
    {"MixedCase", "Iso-2022-Jp", 932, true},  {"EmptyOnJapaneseSystem", "", 932, true},
    {"EmptyElsewhere", "", 1252, false},      {"ShiftJis", "Shift_JIS", 932, false},
    {"Ascii", "us-ascii", 1252, false},
};

// The names may hold only letters, digits and underscores, which is why the table has a name
// beside each character set.
INSTANTIATE_TEST_SUITE_P(Charsets, ComposerCharset, testing::ValuesIn(kCharsetCases),
                         [](const testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

// A failed conversion must not cost the user the job: it still runs, with the text as the composer
// gave it.
TEST_F(Commands, ATextTheConverterCannotTakeStaysAsItIs) {
    fakehost::Host().conversionFails = true;
    const ComposerWindow composer = Composer("ISO-2022-JP", "kanji text");
    fakehost::Choose(composer.window, composer.sign);
    ASSERT_TRUE(JobEnded(composer.window));
    ASSERT_EQ(m_engine->Jobs().size(), 1u);
    EXPECT_EQ(m_engine->Jobs()[0].text, "kanji text");
}

TEST_F(Commands, APgpMimeResultReplacesTheComposersMessageAndGoesToItsTop) {
    const ComposerWindow composer = Composer();
    m_engine->m_succeeds = true;
    m_engine->m_result = [](PgpMail& mail) { mail.Parse("Content-Type: multipart/encrypted\r\n\r\nsealed\r\n", ""); };
    fakehost::Choose(composer.window, composer.encrypt);
    auto& host = fakehost::Host();
    // Waits for the command itself, because encrypting leaves the window enabled and so its state
    // tells nothing about the end. The source checked next has to be written before the cursor is
    // sent to the top.
    ASSERT_TRUE(PumpUntil([&] { return !host.composers[composer.window].commands.empty(); }));

    EXPECT_EQ(host.composers[composer.window].source, "Content-Type: multipart/encrypted\r\n\r\nsealed\r\n");
    EXPECT_EQ(host.composers[composer.window].commands, std::vector<std::string>{"TextTop"});
    EXPECT_TRUE(::IsWindowEnabled(composer.window));
}

// A host may unload the plug-in without BKC_OnExit: a job that succeeds meanwhile is handed back
// all the same. This thread serves nothing before the unload, so the hand-back waits for it.
TEST_F(Commands, AJobThatEndsDuringTheUnloadIsHandedBackWithOrWithoutOnExit) {
    // Declared outside the loop because the engine's result below captures it by reference and may
    // run as late as during the unload.
    const std::string sealed = "Content-Type: multipart/signed\r\n\r\nsigned\r\n";
    for (const bool onExit : {true, false}) {
        // The first pass ended with a detach, which leaves no worker; the second needs a frame and
        // an engine of its own.
        if (!onExit) Attach();
        const ComposerWindow composer = Composer();
        m_engine->m_succeeds = true;
        m_engine->m_result = [&](PgpMail& mail) { mail.Parse(sealed, ""); };
        fakehost::Choose(composer.window, composer.sign);
        if (onExit) BKC_OnExit();
        // No messages are pumped between the choice and this call, so in the pass without
        // BKC_OnExit the detach alone has to see the job through and hand it back.
        DllMain(m_resources, DLL_PROCESS_DETACH, nullptr);

        EXPECT_EQ(fakehost::Host().composers[composer.window].source, sealed) << "BKC_OnExit first: " << onExit;
        EXPECT_TRUE(::IsWindowEnabled(composer.window)) << "BKC_OnExit first: " << onExit;
    }
}

TEST_F(Commands, AMimeDecryptionWritesTempAndLeavesTheCurrentMail) {
    const MainWindow main = Main();
    StoreCurrentMail("inbox/7", kDraft);
    m_engine->m_succeeds = true;
    m_engine->m_result = [](PgpMail& mail) { mail.Parse("Content-Type: multipart/mixed\r\n\r\nopened\r\n", ""); };
    fakehost::Choose(main.window, main.decryptMime);
    ASSERT_TRUE(JobEnded(main.window));

    const auto& host = fakehost::Host();
    // The opened mail goes to the entry "TEMP", so the stored mail stays encrypted as it was
    // received.
    EXPECT_EQ(host.sources.at("TEMP"), "Content-Type: multipart/mixed\r\n\r\nopened\r\n");
    EXPECT_EQ(host.sources.at("inbox/7"), kDraft);
    ASSERT_EQ(m_engine->Jobs().size(), 1u);
    EXPECT_EQ(m_engine->Jobs()[0].job, "DecryptMime");
    EXPECT_EQ(m_engine->Jobs()[0].text, "") << "the PGP/MIME command takes no shown text";
}

TEST_F(Commands, AnInlineDecryptionTakesTheShownTextAndShowsItsResult) {
    win32::setAnsiCodePage(932);
    const MainWindow main = Main();
    StoreCurrentMail("inbox/8", kDraft);
    auto& host = fakehost::Host();
    host.mailCharset = "ISO-2022-JP";
    host.shownText = "-----BEGIN PGP MESSAGE-----";
    m_engine->m_succeeds = true;
    m_engine->m_result = [](PgpMail& mail) { mail.SetText(fakehost::Jis("plain text")); };
    fakehost::Choose(main.window, main.decryptInline);
    ASSERT_TRUE(JobEnded(main.window));

    ASSERT_EQ(m_engine->Jobs().size(), 1u);
    EXPECT_EQ(m_engine->Jobs()[0].text, fakehost::Jis("-----BEGIN PGP MESSAGE-----"));
    // The way in asks for the character set of the current mail by its id; the way back asks
    // without an id, which the list shows as "(null)".
    EXPECT_EQ(host.charsetQueries, (std::vector<std::string>{"inbox/8", "(null)"}));
    EXPECT_EQ(host.viewTexts, std::vector<std::string>{"plain text"});
    EXPECT_EQ(host.sources.at("inbox/8"), kDraft);
}

TEST_F(Commands, WithoutACurrentMailTheMainCommandsDoNothing) {
    const MainWindow main = Main();
    fakehost::Choose(main.window, main.decryptMime);
    fakehost::Choose(main.window, main.decryptInline);
    EXPECT_TRUE(::IsWindowEnabled(main.window));
    EXPECT_TRUE(fakehost::Host().messageTexts.empty());
    // A job posted now is served after anything the commands could have posted.
    const ComposerWindow composer = Composer();
    fakehost::Choose(composer.window, composer.sign);
    ASSERT_TRUE(JobEnded(composer.window));
    // Only the composer's job may be counted; a job from either main command would have been
    // served before it and made this 2.
    EXPECT_EQ(JobsRun(), 1u);
}

// The write-back commands are registered with the host like any other, so they can arrive when no
// result is waiting. Each of the five then has to leave source, text, view and stored mails as
// they were.
TEST_F(Commands, WriteBacksOutsideAHandBackChangeNothing) {
    const ComposerWindow composer = Composer();
    const MainWindow main = Main();
    StoreCurrentMail("inbox/9", kDraft);
    // A job ran before, so the engine's last mail is gone.
    fakehost::Choose(composer.window, composer.sign);
    ASSERT_TRUE(JobEnded(composer.window));

    for (const int id : {composer.writeSource, composer.writeText})
        fakehost::Choose(composer.window, id);
    for (const int id : {main.writeCurrentMail, main.writeTempMail, main.writeViewText})
        fakehost::Choose(main.window, id);
    const auto& host = fakehost::Host();
    EXPECT_EQ(host.composers.at(composer.window).source, kDraft);
    EXPECT_EQ(host.composers.at(composer.window).text, "See you at noon.");
    EXPECT_TRUE(host.composers.at(composer.window).commands.empty());
    // Asked with count, since at() would throw for the entry that is expected to be absent.
    EXPECT_EQ(host.sources.count("TEMP"), 0u);
    EXPECT_EQ(host.sources.at("inbox/9"), kDraft);
    EXPECT_TRUE(host.viewTexts.empty());
}

}  // namespace
