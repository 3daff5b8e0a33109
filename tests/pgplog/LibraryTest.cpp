// PGPSC.DLL as its users call it: SendPGPlogMsg for the plug-in, SetPGPlogSink for the host.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pgplog/PGPlogLibrary.h"

namespace {

// Loads the shared library at run time and calls its two functions through pointers looked up by
// name, so the exported names are tested along with the behaviour. SetUp opens the library and
// resolves both pointers before each test; TearDown puts the sink back, closes the library and
// removes the log file. The chosen sink is state of the library and not of the fixture, so a test
// that chooses a file relies on that reset.
class PgpLogLibrary : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes an unresolved symbol fail here, with dlerror's text, instead of at the
        // first call.
        m_library = ::dlopen(PGPLOG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        m_send = reinterpret_cast<PFN_SendPGPlogMsg>(::dlsym(m_library, "SendPGPlogMsg"));
        m_setSink = reinterpret_cast<PFN_SetPGPlogSink>(::dlsym(m_library, "SetPGPlogSink"));
        ASSERT_NE(m_send, nullptr);
        ASSERT_NE(m_setSink, nullptr);
        m_path = std::filesystem::temp_directory_path() / ("pgplog-library-" + std::to_string(::getpid()) + ".log");
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp has failed, so either pointer may still be
        // null here. The sink is reset while the library is still loaded.
        if (m_setSink) m_setSink(nullptr);
        if (m_library) ::dlclose(m_library);
        std::filesystem::remove(m_path);
    }

    std::string FileText() const {
        std::ifstream in(m_path);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void* m_library = nullptr;
    PFN_SendPGPlogMsg m_send = nullptr;
    PFN_SetPGPlogSink m_setSink = nullptr;
    std::filesystem::path m_path;
};

TEST_F(PgpLogLibrary, WritesToStandardErrorUntilTheHostChoosesAFile) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_send(nullptr, "Good Signature\nSubject"), 1);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find(" Good Signature\n"), std::string::npos) << written;
    // The 20 blanks are as wide as the 19 characters of the stamp and the blank after it.
    EXPECT_NE(written.find(std::string(20, ' ') + "Subject\n"), std::string::npos) << written;
}

TEST_F(PgpLogLibrary, TheChosenFileGetsTheEntriesAndANullPathReturnsToStandardError) {
    ASSERT_EQ(m_setSink(m_path.c_str()), 1);
    EXPECT_EQ(m_send(nullptr, "to the file"), 1);
    ASSERT_EQ(m_setSink(nullptr), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_send(nullptr, "to standard error"), 1);
    const std::string written = testing::internal::GetCapturedStderr();

    const std::string inFile = FileText();
    EXPECT_NE(inFile.find(" to the file\n"), std::string::npos) << inFile;
    EXPECT_EQ(inFile.find("to standard error"), std::string::npos);
    EXPECT_NE(written.find(" to standard error\n"), std::string::npos);
}

TEST_F(PgpLogLibrary, RefusesAFolderThatDoesNotExistAndANullText) {
    EXPECT_EQ(m_setSink("/nonexistent-folder/pgp.log"), 0);
    EXPECT_EQ(m_send(nullptr, nullptr), 0);
}

}  // namespace
