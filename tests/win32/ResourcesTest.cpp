// LoadStringA's counts, cuts, language choice and code pages, over the test modules' string
// tables; and the plug-in's own string table and version resource from res/Tavik.rc.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/ResourceTable.h"
#include "win32/Settings.h"

namespace {

// Checks string and version resources as a caller sees them through the Windows calls, and as they
// are stored in a module's own table. This fixture keeps Probe.dll loaded and puts language, code
// page and library folder back afterwards, since these are process-wide. LoadStringA picks a text
// by language and converts it to the current code page, so those tests set both before calling.
// The derived fixture adds TavikRes.dll, whose table is compared in UTF-8 without that conversion.
// The version tests read one block and query it by path.
class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to be set first, as the bare name below is looked up there.
        win32::setLibraryFolder(TEST_MODULE_DIR);
        m_probe = ::LoadLibraryA("Probe.dll");
        ASSERT_NE(m_probe, nullptr);
    }
    void TearDown() override {
        ::FreeLibrary(m_probe);
        // English and code page 1252 are the state the other tests start from; several never set a
        // locale themselves.
        win32::setUserLanguage(0x409);
        win32::setAnsiCodePage(1252);
        win32::setLibraryFolder({});
    }
    // Language selects the text and code page its bytes, so they are set as a pair; the table
    // below also mixes them, such as Japanese text on 1252.
    static void setLocale(LANGID language, UINT codePage) {
        win32::setUserLanguage(language);
        win32::setAnsiCodePage(codePage);
    }

    HMODULE m_probe = nullptr;
};

// One LoadStringA call and its result. The size includes room for the NUL, the count does not, and
// the text holds bytes in the row's code page, so size 3 on "one" gives count 2 and "on".
struct LoadCase {
    LANGID language;
    UINT codePage;
    UINT id;
    int size;
    int count;
    std::string text;
};

// A repeating pattern shows where a cut fell: digits(12) is "012345678901".
std::string digits(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}

// Same idea with a period of 26, so letters(28) ends in "zab" and cannot be confused with the
// digits.
std::string letters(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

// Code page 932 bytes. The literal is split after the escapes because a hex escape swallows every
// hex digit that follows: "\x81B" would be one oversized value instead of two bytes.
const std::string kJapaneseString6 =
    "\x8f""\x90""\x96""\xbc""\x82""\xcd"" %s (%s) \x82""\xc9""\x8d""\xec""\x90""\xac""\x82""\xb3""\x82""\xea""\x82"
    "\xdc""\x82""\xb5""\x82""\xbd""\x81""B";

TEST_F(Resources, LoadStringCountsCutsAndPicksTheLanguage) {
    // Counts are bytes, not characters. Japanese string 6 has 12 double-byte characters and 9
    // single-byte ones, so 21 characters give 33. Strings 3 and 4 probe the edge at size 256: 255
    // digits fit whole, while 300 letters are cut to 255.
    const std::vector<LoadCase> cases = {
        {0x409, 1252, 1, 16, 3, "one"},
        {0x409, 1252, 1, 3, 2, "on"},  // size - 1 characters and a NUL
        {0x409, 1252, 1, 1, 0, ""},
        {0x409, 1252, 3, 256, 255, digits(255)},  // fits exactly: the count is size - 1
        {0x409, 1252, 3, 512, 255, digits(255)},
        {0x409, 1252, 4, 256, 255, letters(255)},
        {0x409, 1252, 4, 512, 300, letters(300)},
        {0x409, 1252, 99, 16, 0, ""},  // missing
        {0x409, 1252, 6, 64, 24, "Signature made  %s (%s)."},
        {0x409, 1252, 8, 16, 6, "caf\xe9 \x80"},  // UTF-8 in, code page 1252 out
        {0x411, 932, 6, 64, 33, kJapaneseString6},
        {0x411, 932, 2, 16, 2, "\x93\xf1"},
        {0x411, 932, 1, 16, 3, "one"},  // no Japanese text: English
        {0x411, 932, 9, 3, 1, "A"},     // never half a double-byte character
        {0x411, 932, 9, 4, 3, "A\x8f\x90"},
        {0x411, 1252, 7, 16, 3, "???"},  // Japanese on a Western code page
        {0x409, 932, 6, 64, 24, "Signature made  %s (%s)."},
    };
    for (const LoadCase& c : cases) {
        setLocale(c.language, c.codePage);
        // The buffer has exactly the stated size and no zero bytes, so the comparison below
        // depends on LoadStringA writing the NUL itself.
        std::vector<char> buffer(static_cast<size_t>(c.size), '#');
        const int count = ::LoadStringA(m_probe, c.id, buffer.data(), c.size);
        EXPECT_EQ(count, c.count) << "id " << c.id << " size " << c.size;
        EXPECT_EQ(std::string(buffer.data()), c.text) << "id " << c.id << " size " << c.size;
    }
}

TEST_F(Resources, LoadStringRefusesAMissingBufferAndModulesWithoutStrings) {
    char buffer[8] = "x";
    EXPECT_EQ(::LoadStringA(m_probe, 1, buffer, 0), 0);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // With size 0 there is no room even for a NUL, so the old content must stay.
    EXPECT_STREQ(buffer, "x");
    EXPECT_EQ(::LoadStringA(m_probe, 1, nullptr, 8), 0);

    const HMODULE outer = ::LoadLibraryA("Outer.dll");  // links the layer, has no strings of its own
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(::LoadStringA(outer, 1, buffer, sizeof buffer), 0);
    // Here the buffer is usable, so a failed lookup still ends it with a NUL; the "x" from before
    // must be gone.
    EXPECT_STREQ(buffer, "");
    ::FreeLibrary(outer);
}

TEST_F(Resources, TheHostModuleHasItsOwnStrings) {
    char buffer[32];
    EXPECT_EQ(::LoadStringA(::GetModuleHandleA(nullptr), 1, buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "host string");
    // The same id gives "one" here and "host string" above, so ids are looked up per module.
    EXPECT_EQ(::LoadStringA(m_probe, 1, buffer, sizeof buffer), 3);
}

TEST_F(Resources, LocaleQueriesFollowTheSettings) {
    setLocale(0x411, 932);
    EXPECT_EQ(::GetACP(), 932u);
    EXPECT_EQ(::GetUserDefaultLangID(), 0x411);
    EXPECT_EQ(::GetUserDefaultLCID(), 0x411u);
    // Both ends of the two lead byte ranges of code page 932: 0x81 to 0x9F and 0xE0 to 0xFC.
    for (const BYTE lead : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(::IsDBCSLeadByte(lead)) << int(lead);
    // Values just outside those ranges, such as 0x80, 0xA0, 0xDF and 0xFD, catch an off-by-one in
    // either bound.
    for (const BYTE other : {0x00, 0x41, 0x80, 0xA0, 0xDF, 0xFD, 0xFF}) EXPECT_FALSE(::IsDBCSLeadByte(other)) << int(other);
    setLocale(0x409, 1252);
    // Code page 1252 is single-byte, so the byte that led a pair a moment ago no longer does.
    EXPECT_FALSE(::IsDBCSLeadByte(0x81));
    // Unsupported settings are refused by exception when they are set, not later when a string is
    // loaded.
    EXPECT_THROW(win32::setUserLanguage(0x407), std::invalid_argument);
    EXPECT_THROW(win32::setAnsiCodePage(65001), std::invalid_argument);
}

// The plug-in's table, as res/Tavik.rc declares it, read in UTF-8 straight from the module.
struct TavikString {
    UINT id;
    const char* english;
    const char* japanese;
};

// Must stay above the table: variables in one file are initialised in order, and the table keeps
// this string's c_str(). For the same reason it must not be changed afterwards.
const std::string kFooter = std::string("-- \nTAVIK version 0.01.2\n") + TAVIK_WEB_ADDRESS + "\n";

// Ids have gaps, and each row stands for two stored entries, even where both texts are equal as in
// 3, 4, 11 and 32. A string added to or removed from the script needs the same change here, or the
// count check fails.
const TavikString kTavikStrings[] = {
    {1, "This mail is signed in PGP MIME format.", "このメールはPGP/MIME署名されています。"},
    {2, "Good signature from user %s.\r\n", "%sからの正しい署名です。\r\n"},
    {3, "%Y/%m/%d %H:%M:%S GMT", "%Y/%m/%d %H:%M:%S GMT"},
    {4, "%Y/%m/%d %H:%M:%S %Z", "%Y/%m/%d %H:%M:%S %Z"},
    {5, "Signature made  %s (%s).", "署名は %s (%s) に作成されました。"},
    {6, "WARNING: Bad signature from user %s.\r\n", "%sからの不正な署名です。\r\n"},
    {7, "Signature doesn't match mail contents!\n", "本文の内容と署名が合致しません。"},
    {8, "The Public Key for decrypting was not found.", "この署名を検証するための公開鍵が見つかりません。"},
    {9, "WARNING: Bad signature.", "不正な署名です。"},
    {10, "Unknown, KeyID=%s.", "不明な鍵（KeyID=%s）です。"},
    {11, kFooter.c_str(), kFooter.c_str()},
    {12, "WARNING: Signature with Marginal Key.", "Marginal Keyでの署名です。"},
    {32, "version 0.01.2", "version 0.01.2"},
    {35, "This is the Velmora with GUI User Interface. This needs  PGP version 6.5.x.",
     "B2のGUI版PGPプラグインです。PGP version 6.5.x に対応します。"},
    {36, "Encrypt with PGP", "PGP暗号化をする"},
    {37, "Sign with PGP", "PGP署名をする"},
    {38, "Encrypt And Sign with PGP", "PGP署名と暗号化をする"},
    {40, "TAVIK: Encrypt...", "TAVIK: 暗号化..."},
    {41, "TAVIK: Sign...", "TAVIK: 署名..."},
    {42, "TAVIK: Sign And Encrypt...", "TAVIK: 署名と暗号化..."},  // the name spelt right
    {44, "Decrypt and Verify PGP message (PGP/MIME Only)", "PGPメッセージの復号化と検証 (PGP/MIME のみ)"},
    {45, "Decrypt and Verify PGP message (NOT PGP/MIME Only)", "PGPメッセージの復号化と検証 (PGP/MIME 以外)"},
    {46, "TAVIK: Decrypt And Verify (PGP/MIME Only)...", "TAVIK: 復号化と検証 (PGP/MIME のみ)..."},
    {47, "TAVIK: Decrypt And Verify (NOT PGP/MIME Only)...", "TAVIK: 復号化と検証 (PGP/MIME 以外)..."},
    {48, "Another PGP procedure runs", "一度に複数のPGP処理は出来ません"},
    {49, "WARNING: Nobody you trust has certified this key; the signature may not be from the user it names.",
     "警告: この鍵は信頼できる人に証明されていません。署名は鍵の名前の人からのものではないかもしれません。"},
    {50, "WARNING: The signing key has been revoked.", "警告: 署名した鍵は失効しています。"},
    {51, "WARNING: The signing key has expired.", "警告: 署名した鍵は有効期限が切れています。"},
    {52, "WARNING: The signing key is disabled.", "警告: 署名した鍵は使用停止に設定されています。"},
    {53,
     "Only part of this mail is signed in PGP MIME format: the %s part just above this report. The rest of the mail "
     "is not covered by this signature.",
     "このメールの一部だけがPGP/MIME署名されています（この報告のすぐ上の %s "
     "の部分）。それ以外の部分はこの署名の対象ではありません。"},
    {54,
     "WARNING: Other text in this mail looks like a signature report. TAVIK did not write it: only the report "
     "directly below a signed part is a result of checking.",
     "警告: このメールには署名の報告に似た別の文があります。それはTAVIKが書いたものではありません。検証の結果は署名"
     "された部分のすぐ下の報告だけです。"},
};

// Gets the table by calling the function the module exports under this name; a module without that
// export gives null. Going round LoadStringA shows the stored text itself, with no fallback
// language, cut or conversion.
const win32::ResourceTable* tableOf(HMODULE module) {
    const auto table = reinterpret_cast<Win32ResourceTableFunction>(::GetProcAddress(module, "Win32ResourceTable"));
    return table == nullptr ? nullptr : table();
}

class TavikResources : public Resources {
protected:
    void SetUp() override {
        // The base sets the library folder, so it has to run before TavikRes.dll is loaded.
        Resources::SetUp();
        m_tavik = ::LoadLibraryA("TavikRes.dll");
        ASSERT_NE(m_tavik, nullptr);
    }
    void TearDown() override {
        ::FreeLibrary(m_tavik);
        // Reverse order of SetUp: the base resets the folder and the locale last.
        Resources::TearDown();
    }
    // Scans for the exact pair of language and id. The result is built from the stored length, so
    // a wrong length shows up as a mismatch even if the text looks right.
    std::string stored(LANGID language, UINT id) const {
        const auto* table = tableOf(m_tavik);
        for (size_t i = 0; table != nullptr && i < table->stringCount; ++i)
            if (table->strings[i].language == language && table->strings[i].id == id)
                return {table->strings[i].text, table->strings[i].length};
        // Also returned when there is no table, so a failure prints this word instead of crashing.
        return "<missing>";
    }

    HMODULE m_tavik = nullptr;
};

TEST_F(TavikResources, EveryIdInBothLanguagesExactly) {
    const auto* table = tableOf(m_tavik);
    ASSERT_NE(table, nullptr);
    // 31 rows make 62 entries. Together with the loop, which finds every pair, this rules out
    // extra and doubled entries.
    EXPECT_EQ(table->stringCount, 2 * std::size(kTavikStrings));  // nothing beyond the table
    for (const TavikString& s : kTavikStrings) {
        EXPECT_EQ(stored(0x409, s.id), s.english) << s.id;
        EXPECT_EQ(stored(0x411, s.id), s.japanese) << s.id;
    }
}

TEST_F(TavikResources, JapaneseReachesTheCallerInCp932) {
    setLocale(0x411, 932);
    char buffer[256];
    // 14 double-byte characters and the 3 letters of PGP: 28 + 3 = 31 bytes.
    EXPECT_EQ(::LoadStringA(m_tavik, 48, buffer, sizeof buffer), 31);
    EXPECT_EQ(std::string(buffer),
              "\x88""\xea""\x93""x\x82""\xc9""\x95""\xa1""\x90""\x94""\x82""\xcc""PGP\x8f""\x88""\x97""\x9d""\x82"
              "\xcd""\x8f""o\x97""\x88""\x82""\xdc""\x82""\xb9""\x82""\xf1");
    ::LoadStringA(m_tavik, 42, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "TAVIK: \x8f""\x90""\x96""\xbc""\x82""\xc6""\x88""\xc3""\x8d""\x86""\x89""\xbb""...");
    ::LoadStringA(m_tavik, 10, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "\x95""s\x96""\xbe""\x82""\xc8""\x8c""\xae""\x81""iKeyID=%s\x81""j\x82""\xc5""\x82"
                                   "\xb7""\x81""B");
}

// Looks up one value in the string block 041104b0, which is the language 0x0411 and code page
// 0x04b0 of the Translation entry written as hex digits. The value points into the version block,
// so it is returned as a copy.
std::string versionValue(const std::vector<char>& block, const std::string& name) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(block.data(), ("\\StringFileInfo\\041104b0\\" + name).c_str(), &value, &length))
        return "<missing>";
    // The reported length includes the NUL: 6 for "TAVIK", 1 for an empty value.
    EXPECT_EQ(length, std::string(static_cast<const char*>(value)).size() + 1);
    return static_cast<const char*>(value);
}

TEST_F(TavikResources, VersionResource) {
    // Starts at a non-zero value so that the check below proves the call wrote 0.
    DWORD handle = 1;
    const DWORD size = ::GetFileVersionInfoSizeA("tavikres.dll", &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoA("TavikRes.dll", 0, size, block.data()));
    // One byte short must fail outright. The queries below read this same block, so the refused
    // call must not spoil what the first one wrote.
    EXPECT_FALSE(::GetFileVersionInfoA("TavikRes.dll", 0, size - 1, block.data()));

    LPVOID data = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", &data, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    // Each half packs two 16-bit numbers, the earlier one in the high word, so 0, 0, 1, 2 becomes
    // 0x00000000 and 0x00010002.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000000u);  // 0.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010002u);  // .1.2
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00000000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00010002u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x40004u);
    EXPECT_EQ(fixed->dwFileType, 2u);
    EXPECT_EQ(fixed->dwFileSubtype, 0u);

    ASSERT_TRUE(::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &data, &length));
    // One language and code page pair, two bytes each.
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(data);
    EXPECT_EQ(translation[0], 0x0411);
    EXPECT_EQ(translation[1], 0x04b0);

    // CompanyName is a single blank while others are empty; the two must stay distinct, and an
    // empty value must be found, not reported missing.
    const std::pair<const char*, const char*> values[] = {
        {"Comments", ""}, {"CompanyName", " "}, {"FileDescription", "TAVIK"}, {"FileVersion", "0, 0, 1, 2"},
        {"InternalName", "Tavik"}, {"LegalTrademarks", ""}, {"OriginalFilename", "Tavik.dll"}, {"PrivateBuild", ""},
        {"ProductName", "Velmora"}, {"ProductVersion", "0, 0, 1, 2"}, {"SpecialBuild", ""}};
    for (const auto& [name, expected] : values) EXPECT_EQ(versionValue(block, name), expected) << name;
    // Value names are matched without regard to case, unlike export names.
    EXPECT_EQ(versionValue(block, "productname"), "Velmora");
    EXPECT_EQ(versionValue(block, "Nothing"), "<missing>");
    // A loaded module without version data and a module that is not there both give size 0.
    EXPECT_EQ(::GetFileVersionInfoSizeA("Probe.dll", &handle), 0u);  // strings only, no VERSIONINFO
    EXPECT_EQ(::GetFileVersionInfoSizeA("NotLoaded.dll", &handle), 0u);
}

}  // namespace
