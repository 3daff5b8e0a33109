// The log link: one shared, counted link to PGPSC.DLL, and what happens without the library or
// without its function.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/PGPlog.h"
#include "win32/Settings.h"

namespace {

class LogLink : public testing::Test {
protected:
    // The tests point the library folder elsewhere, so it is put back even when an assertion ends
    // a test early.
    void TearDown() override { win32::setLibraryFolder(TAVIK_PLUGIN_DIR); }

    // GetModuleHandleA adds no reference to the module, so asking does not itself keep the library
    // loaded and spoil the checks after a Release.
    static bool LogLibraryLoaded() { return ::GetModuleHandleA("PGPSC.DLL") != nullptr; }
};

TEST_F(LogLink, TwoAcquireShareOneLinkWhichTheSecondReleaseFrees) {
    win32::setLibraryFolder(TAVIK_PLUGIN_DIR);
    PGPlog* const first = PGPlog::Acquire();
    PGPlog* const second = PGPlog::Acquire();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(LogLibraryLoaded());

    // The library's Send writes to standard error, so the capture is opened just around this one
    // call.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(first->Send(nullptr, "Good Signature\nsubject"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Good Signature"), std::string::npos);

    first->Release();
    // Two Acquire calls count to two; the first Release leaves one, so the library has to be there
    // still, and the second brings the count to zero and unloads it.
    EXPECT_TRUE(LogLibraryLoaded());
    second->Release();
    EXPECT_FALSE(LogLibraryLoaded());

    PGPlog* const again = PGPlog::Acquire();
    ASSERT_NE(again, nullptr) << "a later Acquire loads the library again";
    again->Release();
    EXPECT_FALSE(LogLibraryLoaded());
}

TEST_F(LogLink, NoneWithoutTheLibrary) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto empty = std::filesystem::temp_directory_path() / ("no-pgplog-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    win32::setLibraryFolder(empty);
    EXPECT_EQ(PGPlog::Acquire(), nullptr);
    std::filesystem::remove_all(empty);
}

TEST_F(LogLink, NoneWithoutTheFunctionAndTheLibraryStaysLoaded) {
    win32::setLibraryFolder(NO_SEND_LIBRARY_DIR);
    EXPECT_EQ(PGPlog::Acquire(), nullptr);
    const HMODULE left = ::GetModuleHandleA("PGPSC.DLL");
    // The failed Acquire leaves the module loaded with no link to release it, so the test gives
    // that reference back itself; otherwise the last check below would still find the module.
    ASSERT_NE(left, nullptr);
    ::FreeLibrary(left);

    // A failed Acquire holds no reference: the next link is freed by its own one Release.
    win32::setLibraryFolder(TAVIK_PLUGIN_DIR);
    PGPlog* const link = PGPlog::Acquire();
    ASSERT_NE(link, nullptr);
    link->Release();
    EXPECT_FALSE(LogLibraryLoaded());
}

}  // namespace
