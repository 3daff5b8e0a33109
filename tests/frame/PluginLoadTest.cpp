// Tavik.dll as the host loads it: the load steps that refuse it, the information record in
// both languages, and a start and stop of its worker through the exports.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "frame/BkaFunctions.h"
#include "pgpsdk/SdkSettings.h"
#include "win32/Settings.h"

namespace {

// Expected texts are written in UTF-8 but the record holds code page 932 bytes, so they are
// converted here. Twice the input size is ample room, since a character takes at most two bytes in
// code page 932.
std::string InCodePage932(const std::string& utf8) {
    const iconv_t convert = ::iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    ::iconv(convert, &in, &inLeft, &to, &outLeft);
    ::iconv_close(convert);
    // iconv lowers outLeft by what it wrote, so the difference is the length used. For "B2の" the
    // input is 5 bytes and the buffer 10; the output takes 1 + 1 + 2 = 4, outLeft ends at 6, and
    // 10 - 6 = 4 bytes are kept.
    out.resize(out.size() - outLeft);
    return out;
}

template <class Function>
Function Export(HMODULE plugin, const char* name) {
    // The cast goes through the plain function type void (*)() because GCC can warn about a direct
    // cast between unlike function types. A missing export stays null.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(plugin, name)));
}

// Folder, language and code page are settings of the whole process, so they are set before each
// test and put back after it; a case may change them freely as long as it does so before it loads
// the plug-in.
class Plugin : public testing::Test {
protected:
    void SetUp() override {
        fakehost::Install();
        win32::setLibraryFolder(TAVIK_PLUGIN_DIR);
        win32::setUserLanguage(0x409);
        win32::setAnsiCodePage(1252);
    }
    void TearDown() override {
        win32::setLibraryFolder(TAVIK_PLUGIN_DIR);
        win32::setUserLanguage(0x409);
        win32::setAnsiCodePage(1252);
    }
};

// Each list entry becomes a string literal with its own comma, so an entry Foo would expand to
// "BKA_Foo", and the whole list forms the initializer below.
#define BKA_NAME(name) "BKA_" #name,
const std::vector<std::string> kHostFunctions = {BKA_FUNCTION_LIST(BKA_NAME)};
#undef BKA_NAME

TEST_F(Plugin, LoadsWithTheWholeHostAndUnloadsCleanly) {
    // The count is compared with its value at the start, not with zero, so the test does not
    // depend on what ran earlier in the process.
    const int initsBefore = pgpsdk::sdkInitCount();
    const HMODULE plugin = ::LoadLibraryA("Tavik.dll");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(pgpsdk::sdkInitCount(), initsBefore + 1);
    EXPECT_NE(::GetModuleHandleA("PGPSC.DLL"), nullptr) << "the plug-in holds the log library";
    ASSERT_TRUE(::FreeLibrary(plugin));
    EXPECT_EQ(pgpsdk::sdkInitCount(), initsBefore);
    EXPECT_EQ(::GetModuleHandleA("PGPSC.DLL"), nullptr);
}

TEST_F(Plugin, AHostLackingAnyOneFunctionIsRefusedBeforeAnySdkCall) {
    // The fixed count guards the loop below: a list that lost entries, or became empty, would
    // otherwise pass while checking less.
    ASSERT_EQ(kHostFunctions.size(), 54u);
    const int initsBefore = pgpsdk::sdkInitCount();
    for (const auto& missing : kHostFunctions) {
        // Each round installs a host that lacks just this one function, so a refusal can be put
        // down to it.
        fakehost::Install(missing);
        EXPECT_EQ(::LoadLibraryA("Tavik.dll"), nullptr) << "without " << missing;
        EXPECT_EQ(pgpsdk::sdkInitCount(), initsBefore) << "without " << missing;
        EXPECT_EQ(::GetModuleHandleA("PGPSC.DLL"), nullptr) << "without " << missing;
    }
    fakehost::Install();
    const HMODULE plugin = ::LoadLibraryA("Tavik.dll");
    EXPECT_NE(plugin, nullptr) << "the host table is bound again once the host is whole";
    ::FreeLibrary(plugin);
}

TEST_F(Plugin, WithoutTheLogLibraryTheLoadIsRefusedBeforeAnySdkCall) {
    const auto folder = std::filesystem::temp_directory_path() / ("tavik-alone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The plug-in is copied alone, which leaves PGPSC.DLL out of the only folder set for
    // libraries. Overwriting lets the test run over a folder that an aborted run left behind.
    std::filesystem::copy_file(std::filesystem::path(TAVIK_PLUGIN_DIR) / "Tavik.dll", folder / "Tavik.dll",
                               std::filesystem::copy_options::overwrite_existing);
    win32::setLibraryFolder(folder);
    const int initsBefore = pgpsdk::sdkInitCount();
    EXPECT_EQ(::LoadLibraryA("Tavik.dll"), nullptr);
    EXPECT_EQ(pgpsdk::sdkInitCount(), initsBefore);
    std::filesystem::remove_all(folder);
}

// The description is kept as the bytes expected in the record, already in the case's code page.
struct InfoCase {
    const char* name;
    LANGID language;
    UINT codePage;
    std::string description;
};

// Plugin is a plain test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class PluginInfo : public Plugin, public testing::WithParamInterface<InfoCase> {};

TEST_P(PluginInfo, FillsNameVendorVersionAndTheDescriptionOfTheUsersLanguage) {
    // Language and code page are set before the load, so the result holds whether they are read at
    // load time or when the record is filled.
    win32::setUserLanguage(GetParam().language);
    win32::setAnsiCodePage(GetParam().codePage);
    const HMODULE plugin = ::LoadLibraryA("Tavik.dll");
    ASSERT_NE(plugin, nullptr);
    const auto info = Export<PFN_BKC_OnPlugInInfo>(plugin, "BKC_OnPlugInInfo");
    ASSERT_NE(info, nullptr);

    BKPLUGININFO record;
    // Filling the record with 'X' makes a missing terminator show up: each string compares equal
    // only if the plug-in wrote its closing NUL too, which a zeroed record would hide.
    std::memset(&record, 'X', sizeof record);
    EXPECT_EQ(info(&record), 0);
    EXPECT_STREQ(record.name, "TAVIK");
    EXPECT_STREQ(record.vendor, "ORVO");
    EXPECT_STREQ(record.version, "version 0.01.2");
    EXPECT_STREQ(record.description, GetParam().description.c_str());
    ::FreeLibrary(plugin);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PluginInfo,
    testing::Values(
        InfoCase{"English", 0x409, 1252,
                 "This is the Velmora with GUI User Interface. This needs  PGP version 6.5.x."},
        InfoCase{"Japanese", 0x411, 932,
                 InCodePage932("B2のGUI版PGPプラグインです。PGP version 6.5.x に対応します。")}),
    [](const testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

// The second round shows that a stop and an unload leave nothing behind that would keep the
// plug-in from loading and starting again.
TEST_F(Plugin, StartsAndStopsItsWorkerAndLoadsAgainAfterwards) {
    for (int round = 0; round < 2; ++round) {
        const HMODULE plugin = ::LoadLibraryA("Tavik.dll");
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(Export<PFN_BKC_OnStart>(plugin, "BKC_OnStart")(), 0);
        EXPECT_EQ(Export<PFN_BKC_OnExit>(plugin, "BKC_OnExit")(), 0);
        ASSERT_TRUE(::FreeLibrary(plugin));
    }
}

TEST_F(Plugin, AnUnloadWithoutExitStillEndsTheWorker) {
    const HMODULE plugin = ::LoadLibraryA("Tavik.dll");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(Export<PFN_BKC_OnStart>(plugin, "BKC_OnStart")(), 0);
    ASSERT_TRUE(::FreeLibrary(plugin));
}

TEST_F(Plugin, ExportsOnlyTheEntryPointAndTheCallbacks) {
    const HMODULE plugin = ::LoadLibraryA("Tavik.dll");
    ASSERT_NE(plugin, nullptr);
    // GetProcAddress looks for these exact spellings, so each callback must be exported without
    // C++ name mangling.
    for (const char* name : {"BKC_OnStart", "BKC_OnExit", "BKC_OnMenuInit", "BKC_OnPlugInInfo", "BKC_OnOpenFolder",
                             "BKC_OnOpenMail", "BKC_OnSend", "BKC_OnFinishRetrieve", "BKC_OnPlugInSetup",
                             "BKC_OnOpenCompose", "BKC_OnOutgoing", "BKC_OnRetrieve", "BKC_OnKeyDispatch",
                             "BKC_OnEveryMinute", "DllMain"})
        EXPECT_NE(::GetProcAddress(plugin, name), nullptr) << name;
    // This is the mangled name of BkApi::Instance(), taken as a sample of the internal symbols.
    EXPECT_EQ(::GetProcAddress(plugin, "_ZN5BkApi8InstanceEv"), nullptr) << "internals stay hidden";
    ::FreeLibrary(plugin);
}

}  // namespace
