// The resource script generator: what it refuses, and how -D and #define give string 11 its
// address. It runs as the build runs it, on scripts written to a temporary folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class Rc2table : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("rc2table-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs the generator; returns its exit status and leaves its output in m_output.
    int run(const std::string& script, const std::string& options = "") {
        std::ofstream(m_dir / "in.rc", std::ios::binary) << script;
        const std::string command = std::string(RC2TABLE) + " " + options + " -o " + (m_dir / "out.cpp").string() +
                                    " " + (m_dir / "in.rc").string() + " 2>" + (m_dir / "err.txt").string();
        const int status = std::system(command.c_str());
        std::stringstream output;
        output << std::ifstream(m_dir / "out.cpp").rdbuf();
        m_output = output.str();
        return WEXITSTATUS(status);
    }

    std::filesystem::path m_dir;
    std::string m_output;
};

TEST_F(Rc2table, RefusesWhatItCannotTranslateFaithfully) {
    const char* const refused[] = {
        "STRINGTABLE BEGIN 1 \"caf\xc3\xa9\" END",                                       // UTF-8 without the pragma
        "#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"\xc3\" END",                     // broken UTF-8
        "#pragma code_page(932)\nSTRINGTABLE BEGIN 1 \"x\" END",                          // another code page
        "LANGUAGE 9, 1\nSTRINGTABLE BEGIN 1 \"a\" 1 \"b\" END",                           // one id twice
        "STRINGTABLE BEGIN 1 \"a\\q\" END",                                               // unknown escape
        "STRINGTABLE BEGIN 1 \"open END",                                                 // open string
        "#include <windows.h>\nSTRINGTABLE BEGIN 1 \"a\" END",                            // includes
        "1 ICON \"x.ico\"",                                                               // other resources
        "#ifndef X\nSTRINGTABLE BEGIN 1 \"a\" END",                                       // open #if
        "1 VERSIONINFO FILEVERSION 1,2,3 BEGIN END",                                      // short version
    };
    for (const char* script : refused) EXPECT_EQ(run(script), 1) << script;
}

TEST_F(Rc2table, DefineGivesTheAddressAndWinsOverTheScriptsDefault) {
    const std::string script =
        "#ifndef ADDRESS\n#define ADDRESS \"https://default.example/\"\n#endif\n"
        "LANGUAGE 0x09, 0x01\nSTRINGTABLE\nBEGIN\n    11 \"-- \\n\" ADDRESS \"\\n\"\nEND\n";
    ASSERT_EQ(run(script), 0);
    EXPECT_NE(m_output.find("\"-- \\012https://default.example/\\012\", 29"), std::string::npos) << m_output;
    ASSERT_EQ(run(script, "-D 'ADDRESS=https://ours.example/x?y'"), 0);
    EXPECT_NE(m_output.find("\"-- \\012https://ours.example/x\\077y\\012\", 29"), std::string::npos) << m_output;
}

}  // namespace
