// The real host with the real plug-in: menus and commands, the charset conversion before a job,
// the end of every job as the host sees it, the composer's 7-bit re-encoding asked from the
// worker's side, and the host functions as the plug-in reaches them.
#include <gtest/gtest.h>

#include <thread>

#include "ComposerWindow.h"
#include "Drafts.h"
#include "HostFixture.h"
#include "Iso2022JpCalls.h"
#include "MimeDocument.h"
#include "TestText.h"
#include "frame/BkaFunctions.h"

namespace b2host {
namespace {

using test::HostFixture;
using test::Iso2022JpCalls;

using test::kDraft;

// Each test builds a fresh HostFixture, drives the plug-in through menu items, window messages or
// functions looked up by their exported names, and then compares what the host holds: captions,
// mail sources, window states and status lines. The fixture's key ring is empty, so a started job
// comes back as Failed, and the tests look at what happened before and after the failure. The
// draft below has one 8bit text part and one binary part, so re-encoding it to 7 bit would change
// its source. Its literal is split before the last e, which would otherwise be read as part of the
// hex escape.
const char kEightBitDraft[] =
    "From: alice@example.org\r\nTo: bob@example.org\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
    "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nGr\xc3\xbc\xc3\x9f""e\r\n--b\r\n"
    "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n\x01\xff\xfe\r\n--b--\r\n";

// Returns the captions from index from to the end. The index must not exceed the number of
// captions, since the iterator range would then be invalid.
std::vector<std::string> plugInEntries(const HostWindow& window, int submenu, size_t from = 0) {
    const auto all = window.captions(submenu);
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

TEST(HostPlugIn, MenusGetThePlugInsEntriesAtTheirPositions) {
    HostFixture fixture;
    ComposerWindow& composer = fixture.host().openComposer(kDraft);
    // The first entry has an empty caption, so the commands sit at indexes 1 to 3; the tests below
    // index the list on that basis.
    EXPECT_EQ(plugInEntries(composer, ComposerWindow::kPlugInSubmenu),
              (std::vector<std::string>{"", "TAVIK: Encrypt...", "TAVIK: Sign...", "TAVIK: Sign And Encrypt..."}));
    EXPECT_EQ(plugInEntries(fixture.host().mainWindow(), MainWindow::kPlugInSubmenu),
              (std::vector<std::string>{"", "TAVIK: Decrypt And Verify (PGP/MIME Only)...",
                                        "TAVIK: Decrypt And Verify (NOT PGP/MIME Only)..."}));
    // An entry put into the wrong popup would show up here: the submenus before the plug-in's own
    // must stay empty in both windows.
    for (int other = 0; other < ComposerWindow::kPlugInSubmenu; ++other) EXPECT_TRUE(composer.captions(other).empty());
    for (int other = 0; other < MainWindow::kPlugInSubmenu; ++other) {
        EXPECT_TRUE(fixture.host().mainWindow().captions(other).empty());
    }
}

TEST(HostPlugIn, ASecondMenuInitAppendsTheEntriesAgainWithNewCommands) {
    HostFixture fixture;
    ComposerWindow& composer = fixture.host().openComposer(kDraft);
    const auto firstIds = composer.itemIds(ComposerWindow::kPlugInSubmenu);
    // openComposer has already added four entries, so this further call on the same menu must
    // bring the total to eight.
    fixture.plugIn().menuInit(composer.handle(), composer.menu(), BKC_MENU_COMPOSER);
    const auto captions = composer.captions(ComposerWindow::kPlugInSubmenu);
    const auto ids = composer.itemIds(ComposerWindow::kPlugInSubmenu);
    // Must stop the test on failure, because the iterators at begin() + 4 and the ids up to index
    // 7 below rely on eight entries.
    ASSERT_EQ(captions.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(captions.begin() + 4, captions.end()),
              std::vector<std::string>(captions.begin(), captions.begin() + 4));
    // Starts at 1 because entry 0 has no caption. Entry i + 4 is the second copy of entry i, so
    // index 5 is compared with index 1; its id must be new and registered with the composer as its
    // target.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_NE(ids[i + 4], ids[i]);
        const auto command = fixture.host().commands().find(static_cast<int>(ids[i + 4]));
        ASSERT_TRUE(command);
        EXPECT_EQ(command->target, BKC_TARGET_COMPOSER);
    }
    // The menu item invoked by caption is the first with that caption; both run the same handler.
    EXPECT_EQ(composer.findMenuItem("TAVIK: Sign..."), firstIds[2]);
}

TEST(HostPlugIn, MenuTypesOtherThanMainAndComposerAddNothing) {
    HostFixture fixture;
    ComposerWindow& composer = fixture.host().openComposer(kDraft);
    const auto before = composer.captions(ComposerWindow::kPlugInSubmenu);
    const auto mainBefore = fixture.host().mainWindow().captions(MainWindow::kPlugInSubmenu);
    // Both windows get each type, so a type wrongly taken for the main or the composer menu shows
    // in one of the two comparisons after the loop.
    for (int type : {1, 2, 9, 11, -1, 100}) {
        fixture.plugIn().menuInit(composer.handle(), composer.menu(), type);
        fixture.plugIn().menuInit(fixture.host().mainWindow().handle(), fixture.host().mainWindow().menu(), type);
    }
    EXPECT_EQ(composer.captions(ComposerWindow::kPlugInSubmenu), before);
    EXPECT_EQ(fixture.host().mainWindow().captions(MainWindow::kPlugInSubmenu), mainBefore);
}

// With an empty key ring every job fails: each must end, hand nothing back, and leave the windows
// usable and the mails as they were. Repeated, since a job's end races the host.
TEST(HostPlugIn, EveryJobEndsAndAFailedOneLeavesEverythingAsItWas) {
    HostFixture fixture;
    Host& host = fixture.host();
    // This is the current mail while the decrypt commands run, and it has to be the same, and
    // still current, after all rounds.
    const std::string current = host.store().add(kDraft);
    ASSERT_TRUE(host.store().setCurrent(current));
    for (int round = 0; round < 25; ++round) {
        for (const char* caption : {"TAVIK: Encrypt...", "TAVIK: Sign...", "TAVIK: Sign And Encrypt..."}) {
            // A new composer for each command, so that every job starts from an untouched draft
            // and none depends on what an earlier one left.
            ComposerWindow& composer = host.openComposer(kEightBitDraft);
            EXPECT_EQ(host.runMenuItem(composer, caption), Host::CommandResult::Failed) << caption;
            // The draft has 8bit and binary parts, so equality also shows that the failed job left
            // no re-encoded message behind.
            EXPECT_EQ(composer.message().sourceCopy(), kEightBitDraft) << caption;
            EXPECT_TRUE(::IsWindowEnabled(composer.handle())) << caption;
            host.closeComposer(composer);
        }
        for (const char* caption :
             {"TAVIK: Decrypt And Verify (PGP/MIME Only)...", "TAVIK: Decrypt And Verify (NOT PGP/MIME Only)..."}) {
            EXPECT_EQ(host.runMenuItem(host.mainWindow(), caption), Host::CommandResult::Failed) << caption;
            EXPECT_TRUE(::IsWindowEnabled(host.mainWindow().handle())) << caption;
        }
    }
    EXPECT_STREQ(host.store().currentId(), current.c_str());
    EXPECT_EQ(host.store().sourceCopy(current), kDraft);
    // TEMP is where a decrypt job hands back its result, so it must still be empty when every job
    // has failed.
    EXPECT_EQ(host.store().sourceCopy("TEMP"), "");
    // A command refused because a job is running writes a status line. None here means that all
    // 125 commands, five in each of 25 rounds, were accepted, so the worker was free again each
    // time runMenuItem returned.
    EXPECT_EQ(fixture.statusLines(), "");
    EXPECT_EQ(host.runMenuItem(host.mainWindow(), "No Such Item"), Host::CommandResult::NoSuchItem);
}

TEST(HostPlugIn, ComposerTextIsConvertedToIso2022JpBeforeTheJobWhenItsCharsetSaysSo) {
    struct Case {
        const char* charsetParameter;
        bool japanese;
        bool converted;
    };
    // The charset parameter decides first, in any letter case and under either language. Only
    // without one does the language count: Japanese converts, English does not. Another charset is
    // left alone even when the language is Japanese.
    const Case cases[] = {
        {"; charset=iso-2022-jp", true, true}, {"; charset=ISO-2022-JP", false, true},
        {"; charset=Iso-2022-Jp", true, true}, {"", true, true},
        {"", false, false},                    {"; charset=utf-8", true, false},
        {"; charset=shift_jis", true, false},
    };
    for (const Case& c : cases) {
        // The recorder goes into the export table before the plug-in binds it, and install also
        // clears the calls, so each case counts only its own.
        HostFixture fixture(c.japanese, &Iso2022JpCalls::install);
        const std::string body = c.japanese ? "\x1b$B$3$s$K$A$O\x1b(B\r\n" : "hello\r\n";
        const std::string draft = std::string("From: a@example.org\r\nTo: b@example.org\r\nContent-Type: text/plain") +
                                  c.charsetParameter + "\r\n\r\n" + body;
        ComposerWindow& composer = fixture.host().openComposer(draft);
        // Read before the command runs, because this text, as the composer gives it, is what the
        // converter must receive.
        const std::string shown = composer.message().text();
        // The job itself fails for want of keys, but the conversion comes before it, so the call
        // is recorded all the same.
        EXPECT_EQ(fixture.host().runMenuItem(composer, fixture.plugIn().text(41)), Host::CommandResult::Failed);
        if (c.converted) {
            // Exactly one call, checked with ASSERT because the next line reads element 0. The
            // BOOL(1) there is the encode argument.
            ASSERT_EQ(Iso2022JpCalls::calls.size(), 1u) << c.charsetParameter << c.japanese;
            EXPECT_EQ(Iso2022JpCalls::calls[0], std::make_pair(shown, BOOL(1)));
        } else {
            EXPECT_TRUE(Iso2022JpCalls::calls.empty()) << c.charsetParameter << c.japanese;
        }
    }
}

TEST(HostPlugIn, ComposerReencodesToSevenBitWhenTheWorkerAsks) {
    HostFixture fixture;
    ComposerWindow& composer = fixture.host().openComposer(kEightBitDraft);
    const HWND window = composer.handle(), main = fixture.host().mainWindow().handle();
    std::atomic<bool> done{false};
    LRESULT answer = 0;
    // SendMessageA from another thread blocks until the window's own thread handles the message,
    // so this thread has to pump messages meanwhile; joining at once would deadlock.
    std::thread worker([&] {
        answer = ::SendMessageA(window, ComposerWindow::kReencodeEightBit, 1, 0);
        // Set before the WM_NULL is posted. GetMessageA serves sent messages without returning, so
        // the posted one is what wakes the loop; in the reverse order the loop could consume it,
        // still see done as false and wait forever.
        done = true;
        ::PostMessageA(main, WM_NULL, 0, 0);
    });
    MSG message;
    while (!done && ::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
    // The join also makes the worker's write to answer, which is not atomic, visible here.
    worker.join();
    EXPECT_EQ(answer, 1);
    const std::string source = composer.message().sourceCopy();
    // The bytes are taken as unsigned char, because where char is signed a byte such as 0xC3 would
    // be negative and pass the comparison.
    for (unsigned char c : source) ASSERT_LT(c, 0x80u) << source;
    EXPECT_NE(source.find("Content-Transfer-Encoding: quoted-printable"), std::string::npos);
    EXPECT_NE(source.find("Content-Transfer-Encoding: base64"), std::string::npos);
    // Decoding gives the original UTF-8 bytes back. The line break before the boundary belongs to
    // the delimiter, so it is not part of the text.
    EXPECT_EQ(MimeDocument(source).text().bytes, "Gr\xc3\xbc\xc3\x9f""e");
}

TEST(HostPlugIn, EveryHostFunctionIsExportedByName) {
    HostFixture fixture;
    const HMODULE self = ::GetModuleHandleA(nullptr);
// The function list applies this macro to each of its names, so an entry X is looked up as BKA_X.
// The lookup of an unknown name after it shows that a null answer is possible at all.
#define B2HOST_EXPECT_EXPORT(name) EXPECT_NE(::GetProcAddress(self, "BKA_" #name), nullptr) << #name;
    BKA_FUNCTION_LIST(B2HOST_EXPECT_EXPORT)
#undef B2HOST_EXPECT_EXPORT
    EXPECT_EQ(::GetProcAddress(self, "BKA_NoSuchFunction"), nullptr);
}

// The converters with the arguments the plug-in gives them; their results are the plug-in's to free.
TEST(HostPlugIn, ConvertersAnswerThroughTheirExports) {
    HostFixture fixture;
    const auto freeText = HostFixture::hostFunction<PFN_BKA_Free>("BKA_Free");
    const auto mimeHeader = HostFixture::hostFunction<PFN_BKA_MIMEHeader>("BKA_MIMEHeader");
    const auto serialize = HostFixture::hostFunction<PFN_BKA_SerializeRcpts>("BKA_SerializeRcpts");
    const auto utf8 = HostFixture::hostFunction<PFN_BKA_UTF_8>("BKA_UTF_8");
    const auto base64 = HostFixture::hostFunction<PFN_BKA_B64Convert>("BKA_B64Convert");
    // Copies the text before giving it back through the host's own BKA_Free, and turns null into a
    // visible word that can be compared. BKA_Free is called for null as well.
    auto taken = [&](LPSTR text) {
        std::string copy = text ? text : "(null)";
        freeText(text);
        return copy;
    };
    // Filled beforehand, so that the later comparison can only hold if the converter wrote the
    // charset of the encoded word here.
    char charset[80] = "untouched";
    EXPECT_EQ(taken(mimeHeader("=?ISO-8859-1?Q?Andr=E9?= <a@b>", charset, sizeof charset, FALSE)), "Andr\xe9 <a@b>");
    EXPECT_STREQ(charset, "ISO-8859-1");
    // The commas inside the quoted name and inside the parentheses do not separate recipients;
    // only the one between the two addresses does.
    EXPECT_EQ(taken(serialize("\"Last, First\" <first@example.org>, other@example.org (Other, Person)")),
              "first@example.org,other@example.org");
    EXPECT_EQ(taken(utf8("caf\xe9", TRUE)), "caf\xc3\xa9");
    EXPECT_EQ(taken(utf8(nullptr, TRUE)), "(null)");
    int length = 0;
    // Starts with a zero byte, so the length has to travel with the data and the results are
    // compared by length, not as C strings.
    const char binary[] = {'\0', '\x01', '\xff'};
    LPSTR encoded = base64(binary, 3, &length, TRUE);
    // The bytes 00 01 FF split into the six-bit values 0, 0, 7 and 63, which are A, A, H and /.
    // The length also counts the line feed, so it is 5.
    EXPECT_EQ(std::string(encoded, static_cast<size_t>(length)), "AAH/\n");
    // length is both input and output: its value 5 is passed as the input size before the call
    // overwrites it with 3. The encoded text must stay allocated until this call is done.
    LPSTR decoded = base64(encoded, length, &length, FALSE);
    EXPECT_EQ(std::string(decoded, static_cast<size_t>(length)), std::string(binary, 3));
    freeText(encoded);
    freeText(decoded);
}

TEST(HostPlugIn, MessageViewShowsTheDecodedTextAndSetTextReplacesOnlyTheView) {
    HostFixture fixture;
    const auto getText = HostFixture::hostFunction<PFN_BKA_GetText>("BKA_GetText");
    const auto setText = HostFixture::hostFunction<PFN_BKA_SetText>("BKA_SetText");
    const auto getCharSet = HostFixture::hostFunction<PFN_BKA_GetCharSet>("BKA_GetCharSet");
    const std::string mail =
        "Subject: x\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "caf=E9 =3D ok\r\n";
    const std::string id = fixture.host().store().add(mail);
    // The text and charset functions called below take no id; they answer for the current mail.
    fixture.host().store().setCurrent(id);
    char type[80], charset[80];
    // The body is decoded from quoted-printable: =E9 becomes the byte E9 and =3D becomes an equals
    // sign.
    EXPECT_STREQ(getText(type, sizeof type), "caf\xe9 = ok\r\n");
    EXPECT_STREQ(type, "text/plain");
    EXPECT_STREQ(getCharSet(nullptr, charset, sizeof charset), "iso-8859-1");
    EXPECT_TRUE(setText(BKC_SETTEXT_VIEW, "decrypted"));
    EXPECT_STREQ(getText(type, sizeof type), "decrypted");
    // Only the view was replaced; the stored source still has its quoted-printable body.
    EXPECT_EQ(fixture.host().store().sourceCopy(id), mail);
    EXPECT_FALSE(setText(0, "not the view"));
}

TEST(HostPlugIn, ComposerTextIsTheBodyInTheAnsiCodePageAndSettingItRewritesTheBody) {
    HostFixture fixture(true);
    const auto compGetText = HostFixture::hostFunction<PFN_BKA_CompGetText>("BKA_CompGetText");
    const auto compSetText = HostFixture::hostFunction<PFN_BKA_CompSetText>("BKA_CompSetText");
    const auto compGetCharSet = HostFixture::hostFunction<PFN_BKA_CompGetCharSet>("BKA_CompGetCharSet");
    const std::string jis = "\x1b$B$3$s$K$A$O\x1b(B";
    ComposerWindow& composer = fixture.host().openComposer(
        "Subject: s\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + jis +
        "\r\n");
    char type[80], charset[80];
    // The body is stored as ISO-2022-JP, but the caller gets it in code page 932, which the
    // Japanese fixture sets.
    EXPECT_EQ(compGetText(composer.handle(), type, sizeof type), test::inCharset("こんにちは", "CP932") + "\r\n");
    EXPECT_STREQ(compGetCharSet(composer.handle(), charset, sizeof charset), "ISO-2022-JP");
    EXPECT_TRUE(compSetText(composer.handle(), 0, test::inCharset("さようなら\r\n", "CP932").c_str()));
    const std::string source = composer.message().sourceCopy();
    // The new text came in as code page 932 and is written in the charset the draft declares, with
    // the other header fields kept.
    EXPECT_EQ(MimeDocument(source).text().bytes, test::inCharset("さようなら\r\n", "ISO-2022-JP"));
    EXPECT_NE(source.find("Subject: s\r\n"), std::string::npos);
    // A handle that belongs to no composer gives null instead of a text.
    EXPECT_EQ(compGetText(reinterpret_cast<HWND>(0x1234), type, sizeof type), nullptr);
}

}  // namespace
}  // namespace b2host
