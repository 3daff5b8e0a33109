// The module loader: names it takes and refuses, DllMain calls, reference counts, and
// GetProcAddress on the host module and on loaded modules.
#include <windows.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "win32/Settings.h"

namespace {

// Exercises the win32 layer's module loader through the public Windows calls, using small test
// modules in TEST_MODULE_DIR. The fixture registers TestEvent as a host export, and its calls fill
// the shared events list, so a test can compare the exact order of attaches and detaches with what
// it expects. Export list and library folder are process-wide settings, set before each fixture
// test and emptied after it. A test that loads a module must free it again, because a leftover
// reference would hide the next test's attach.
std::vector<std::string> events;

extern "C" void TestEvent(const char* event) {
    events.emplace_back(event);
}

extern "C" int HostAnswer() {
    return 7;
}

class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives the fixture object, so events from an earlier test would otherwise
        // break the exact comparisons.
        events.clear();
        const win32::HostExport exports[] = {{"TestEvent", reinterpret_cast<FARPROC>(&TestEvent)},
                                             {"HostAnswer", reinterpret_cast<FARPROC>(&HostAnswer)}};
        win32::setHostExports(exports);
        win32::setLibraryFolder(TEST_MODULE_DIR);
    }
    void TearDown() override {
        win32::setHostExports({});
        win32::setLibraryFolder({});
    }
};

using Events = std::vector<std::string>;

TEST_F(Modules, HostModuleServesTheRegisteredExportsOnly) {
    const HMODULE host = ::GetModuleHandleA(nullptr);
    // Values below 32 were error codes in the 16-bit LoadLibrary convention, so a handle must not
    // look like one.
    ASSERT_GE(reinterpret_cast<uintptr_t>(host), 32u);
    using Answer = int (*)();
    const auto answer = reinterpret_cast<Answer>(::GetProcAddress(host, "HostAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 7);
    // Defined in the executable but not registered; and names are matched with their case.
    EXPECT_EQ(::GetProcAddress(host, "TestEventMissing"), nullptr);
    EXPECT_EQ(::GetProcAddress(host, "hostanswer"), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

TEST_F(Modules, RefusesEverythingButABareFileName) {
    // This file exists and loads by its bare name, so a refusal here is about the form of the
    // name, not a missing file.
    const std::string absolute = std::string(TEST_MODULE_DIR) + "/Probe.dll";
    for (const char* name : {"../modules/Probe.dll", "sub/Probe.dll", "sub\\Probe.dll", "C:Probe.dll", "..",
                             "..Probe.dll", "Probe.dll/", "", absolute.c_str()}) {
        ::SetLastError(0);
        // The error is reset before each call, so the check below cannot pass on a code left by
        // the previous name.
        EXPECT_EQ(::LoadLibraryA(name), nullptr) << name;
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME)) << name;
    }
    // Refusal comes before any module code runs: no attach was recorded.
    EXPECT_TRUE(events.empty());
}

TEST_F(Modules, FindsTheFileIgnoringCaseAndAddsDllToABareName) {
    for (const char* name : {"Probe.dll", "PROBE.DLL", "probe.Dll", "probe"}) {
        const HMODULE module = ::LoadLibraryA(name);
        ASSERT_NE(module, nullptr) << name;
        char path[4096];
        ASSERT_GT(::GetModuleFileNameA(module, path, sizeof path), 0u);
        // The path carries the spelling on disk, not the one asked for: "probe" still reports
        // Probe.dll.
        EXPECT_EQ(std::filesystem::path(path).filename(), "Probe.dll");
        EXPECT_TRUE(::FreeLibrary(module));
    }
    EXPECT_EQ(::LoadLibraryA("Missing.dll"), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(Modules, NeverLoadsFromTheCurrentDirectory) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto elsewhere = std::filesystem::temp_directory_path() / ("win32-cwd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(elsewhere);
    std::filesystem::copy_file(std::filesystem::path(TEST_MODULE_DIR) / "Probe.dll", elsewhere / "Elsewhere.dll");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere);
    // The copy has a name the library folder lacks, so a non-null result could only come from the
    // current directory.
    EXPECT_EQ(::LoadLibraryA("Elsewhere.dll"), nullptr);
    // Step back out before deleting, or the process would be left in a removed directory.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(elsewhere);
}

TEST_F(Modules, LastFreeLibraryDetachesAndUnloads) {
    const HMODULE first = ::LoadLibraryA("Probe.dll");
    const HMODULE second = ::LoadLibraryA("probe.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The second load only raises the count to 2, so DllMain is not called again.
    EXPECT_EQ(events, Events{"Probe attach"});
    EXPECT_EQ(::GetModuleHandleA("PROBE.dll"), first);

    EXPECT_TRUE(::FreeLibrary(first));
    EXPECT_EQ(events, Events{"Probe attach"});
    EXPECT_EQ(::GetModuleHandleA("Probe.dll"), first);

    EXPECT_TRUE(::FreeLibrary(second));
    EXPECT_EQ(events, (Events{"Probe attach", "Probe detach"}));
    EXPECT_EQ(::GetModuleHandleA("Probe.dll"), nullptr);
    // The count is already zero, so a stale handle must be reported as a failure.
    EXPECT_FALSE(::FreeLibrary(first));
}

TEST_F(Modules, RefusedAttachFailsTheLoadWithoutDetach) {
    EXPECT_EQ(::LoadLibraryA("Refuse.dll"), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(events, Events{"Refuse attach"});
    EXPECT_EQ(::GetModuleHandleA("Refuse.dll"), nullptr);
    // Not kept half-loaded: the next load runs the attach again.
    EXPECT_EQ(::LoadLibraryA("Refuse.dll"), nullptr);
    EXPECT_EQ(events, (Events{"Refuse attach", "Refuse attach"}));
}

// Outer's attach is recorded before Inner's, so the nested load runs while Outer is still
// attaching. The loader must therefore let the same thread enter again; a plain non-recursive lock
// would hang here.
TEST_F(Modules, DllMainLoadsAnotherModuleUnderTheLoaderLock) {
    const HMODULE outer = ::LoadLibraryA("Outer.dll");
    ASSERT_NE(outer, nullptr);
    EXPECT_NE(::GetModuleHandleA("Inner.dll"), nullptr);
    EXPECT_TRUE(::FreeLibrary(outer));
    // The test frees Outer alone, yet Inner goes too: the reference taken during the attach is
    // given back during the detach.
    EXPECT_EQ(events, (Events{"Outer attach", "Inner attach", "Outer detach", "Inner detach"}));
    EXPECT_EQ(::GetModuleHandleA("Inner.dll"), nullptr);
}

TEST_F(Modules, GetProcAddressSeesOnlyTheModulesOwnExports) {
    const HMODULE probe = ::LoadLibraryA("Probe.dll");
    ASSERT_NE(probe, nullptr);
    using Value = int (*)();
    const auto value = reinterpret_cast<Value>(::GetProcAddress(probe, "ProbeValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
    // Probe links the layer, which defines LoadLibraryA; that is not Probe's export.
    EXPECT_EQ(::GetProcAddress(probe, "LoadLibraryA"), nullptr);
    // A name pointer with such a small value is an ordinal by Windows convention; the lookup must
    // answer null, not read address 1 as text.
    EXPECT_EQ(::GetProcAddress(probe, reinterpret_cast<LPCSTR>(1)), nullptr);
    EXPECT_TRUE(::FreeLibrary(probe));
}

TEST_F(Modules, GetModuleFileNameCutsAndReportsATooSmallBuffer) {
    const HMODULE probe = ::LoadLibraryA("Probe.dll");
    ASSERT_NE(probe, nullptr);
    char full[4096];
    const DWORD length = ::GetModuleFileNameA(probe, full, sizeof full);
    // Makes sure that the 4-byte buffer below really is too small.
    ASSERT_GT(length, 4u);
    EXPECT_EQ(std::string(full), std::string(TEST_MODULE_DIR) + "/Probe.dll");
    char small[4];
    // On a cut the result is the buffer size, 4, not the 3 characters stored before the NUL.
    EXPECT_EQ(::GetModuleFileNameA(probe, small, sizeof small), sizeof small);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), std::string(full, 3));
    EXPECT_TRUE(::FreeLibrary(probe));
}

TEST(LibraryFolder, DefaultsToLibB2BesideTheExecutablesFolder) {
    win32::setLibraryFolder({});
    // Path equality compares the text of the components, so the expected path is normalised to
    // drop parts such as "a/..".
    EXPECT_EQ(win32::libraryFolder(), std::filesystem::path(TAVIK_PLUGIN_DIR).lexically_normal());
}

}  // namespace
