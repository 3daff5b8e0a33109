// How PGP's log writes its entries: layout of several lines, line ends, control characters, and
// appends from two threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LogSink.h"

namespace {

// Checks the text of an entry, the stamp and the file handling of the log separately. The table
// drives the pure formatting function with a fixed stamp, so whole entries can be compared; the
// file tests open a LogSink on a file in a folder of their own, append, and read the lines back.
// There the stamp is the current time, so those tests cut it off by its width of 19 characters or
// check only what follows it.
struct EntryCase {
    const char* name;
    const char* message;
    const char* entry;
};

class EntryLayout : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryLayout, StampOnTheFirstLineFurtherLinesIndentedUnderIt) {
    EXPECT_EQ(LogSink::Entry("2026-12-18 10:36:26", GetParam().message), GetParam().entry);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Messages, EntryLayout,
    testing::Values(
        EntryCase{"OneLine", "Good Signature", "2026-12-18 10:36:26 Good Signature\n"},
        EntryCase{"Empty", "", "2026-12-18 10:36:26 \n"},
        EntryCase{"SeveralLines", "Good Signature\nSubject\nAlice <a@example.org>\nValid Key\n12/18/2026 2:07:09 PM",
                  "2026-12-18 10:36:26 Good Signature\n"
                  "                    Subject\n"
                  "                    Alice <a@example.org>\n"
                  "                    Valid Key\n"
                  "                    12/18/2026 2:07:09 PM\n"},
        // A message that ends its last line has no empty line after it.
        EntryCase{"EndingLineEnd", "Bad Signature\nBad Signature\n",
                  "2026-12-18 10:36:26 Bad Signature\n                    Bad Signature\n"},
        // CR LF and a lone CR end lines as LF does.
        EntryCase{"CrLfAndCr", "one\r\ntwo\rthree", "2026-12-18 10:36:26 one\n                    two\n                    three\n"},
        // A subject from a mail cannot start a line of its own at the margin, nor send escapes.
        EntryCase{"ControlCharacters", "Good Signature\n2026-01-01 00:00:00 forged\x1b[2J\a\tend",
                  "2026-12-18 10:36:26 Good Signature\n"
                  "                    2026-01-01 00:00:00 forged?[2J?\tend\n"},
        // 8-bit texts (a subject in the ANSI code page) pass unchanged.
        EntryCase{"EightBit", "\x93\xfa\x96\x7b", "2026-12-18 10:36:26 \x93\xfa\x96\x7b\n"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST(LogStamp, IsLocalDateAndTime) {
    const std::string stamp = LogSink::Now();
    // A date of 10 characters, a blank and a time of 8 make 19. This has to be an ASSERT, since
    // the checks below index into the string.
    ASSERT_EQ(stamp.size(), 19u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], ' ');
    EXPECT_EQ(stamp[13], ':');
}

class LogFile : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test's name keeps the tests of one run
        // apart, so no test finds lines that another one wrote.
        m_folder = std::filesystem::temp_directory_path() /
                   ("pgplog-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        m_path = m_folder / "pgp.log";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::vector<std::string> Lines() const {
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        // getline drops the line end, and a file that cannot be opened gives no lines, so the size
        // checks in the tests also catch a missing file.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};

TEST_F(LogFile, AppendsToWhatTheFileHolds) {
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the sink opens it.
        std::ofstream(m_path) << "earlier entry\n";
    }
    LogSink sink;
    ASSERT_TRUE(sink.Open(m_path.string()));
    ASSERT_TRUE(sink.Append("first\nsecond"));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier entry");
    // Position 19 is the blank after the stamp, so the comparison covers the separator as well as
    // the text.
    EXPECT_EQ(lines[1].substr(19), " first");
    EXPECT_EQ(lines[2], std::string(20, ' ') + "second");
}

TEST_F(LogFile, MadeReadableByItsOwnerOnly) {
    LogSink sink;
    ASSERT_TRUE(sink.Open(m_path.string()));
    const auto permissions = std::filesystem::status(m_path).permissions();
    // Masking leaves only the bits of group and others, which must all be clear; the owner's own
    // bits are not compared.
    EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(LogFile, AnUnopenableFileKeepsTheSinkWhereItWas) {
    LogSink sink;
    ASSERT_TRUE(sink.Open(m_path.string()));
    // The parent folder does not exist, so the open has to fail. The entry appended next must
    // still reach the first file, which shows that a failed Open does not give up the sink already
    // in use.
    EXPECT_FALSE(sink.Open((m_folder / "missing" / "pgp.log").string()));
    ASSERT_TRUE(sink.Append("still here"));
    ASSERT_EQ(Lines().size(), 1u);
}

TEST_F(LogFile, EntriesOfTwoThreadsStayWhole) {
    LogSink sink;
    ASSERT_TRUE(sink.Open(m_path.string()));
    constexpr int kEntries = 200;
    auto writer = [&](const std::string& name) {
        // Each entry has two lines and both carry the writer's name, so a line of the other thread
        // between them shows up as a wrong tail.
        for (int i = 0; i < kEntries; ++i) sink.Append(name + " " + std::to_string(i) + "\n" + name + " tail");
    };
    std::thread a(writer, "alpha");
    std::thread b(writer, "bravo");
    // Both threads use the sink and the lambda's captures by reference, so they must end before
    // the file is read and before those locals go away.
    a.join();
    b.join();

    const auto lines = Lines();
    // Two threads with 200 entries of two lines each give 800 lines. The even count also keeps the
    // access to i + 1 below in range.
    ASSERT_EQ(lines.size(), 4u * kEntries);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        // The name starts at 20, after the stamp and its blank, and both names have five letters.
        // Which thread comes first is left open; only the pairing of lines counts.
        const std::string name = lines[i].substr(20, 5);
        ASSERT_TRUE(name == "alpha" || name == "bravo") << lines[i];
        EXPECT_EQ(lines[i + 1], std::string(20, ' ') + name + " tail");
    }
}

}  // namespace
