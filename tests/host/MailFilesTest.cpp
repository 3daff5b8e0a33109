// A command's input and result files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MailFiles.h"
#include "TempFolder.h"
#include "UsageError.h"

namespace b2host {
namespace {

// Passes the same bytes through a named file and, when no path is given, through the streams, and
// checks that failures surface as UsageError.
TEST(MailFiles, ReadsAndWritesBytesExactly) {
    const TempFolder folder;
    // The length is given because the literal holds a zero byte that would otherwise end the
    // string after four bytes.
    const std::string bytes("a\r\nb\0c\xff", 7);
    const std::string path = (folder.path() / "mail").string();
    std::ostringstream unused;
    MailFiles::write(path, unused, bytes);
    EXPECT_EQ(unused.str(), "");
    std::istringstream noInput;
    EXPECT_EQ(MailFiles::read(path, noInput), bytes);

    std::ostringstream out;
    MailFiles::write(std::nullopt, out, bytes);
    EXPECT_EQ(out.str(), bytes);
    std::istringstream in(bytes);
    EXPECT_EQ(MailFiles::read(std::nullopt, in), bytes);
}

// Read in blocks up to the size the file tells, and from a stream of no told size until its end:
// the same bytes at and around a block's edge, and for nothing at all.
TEST(MailFiles, InputsOfAnySizeAreReadWhole) {
    const TempFolder folder;
    const std::string path = (folder.path() / "mail").string();
    std::ostringstream unused;
    std::istringstream noInput;
    constexpr std::size_t kBlock = 1 << 20;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 7}) {
        SCOPED_TRACE(size);
        std::string bytes(size, 'm');
        if (size > 0) bytes.back() = 'z';
        MailFiles::write(path, unused, bytes);
        EXPECT_EQ(MailFiles::read(path, noInput), bytes);
        std::istringstream in(bytes);
        EXPECT_EQ(MailFiles::read(std::nullopt, in), bytes);
    }
}

// An output file that is there already is written over: what is left is the new text alone,
// whether the old one was longer or shorter, in the same file.
TEST(MailFiles, AnOutputFileThereAlreadyHoldsTheNewTextAlone) {
    const TempFolder folder;
    const std::string path = (folder.path() / "out").string();
    std::ostringstream unused;
    std::istringstream noInput;
    for (const std::string& text : {std::string(100000, 'a'), std::string("short\r\n"), std::string(), std::string(3000, 'b')}) {
        MailFiles::write(path, unused, text);
        EXPECT_EQ(MailFiles::read(path, noInput), text);
        EXPECT_EQ(std::filesystem::file_size(path), text.size());
    }
}

// A write that fails part way (here at the process's limit on file sizes) is an error naming the
// file, and leaves what was written and nothing of the file before.
TEST(MailFiles, AnOutputThatFailsPartWayHoldsWhatWasWrittenAlone) {
    const TempFolder folder;
    const std::string path = (folder.path() / "out").string();
    std::ostringstream unused;
    MailFiles::write(path, unused, std::string(100000, 'a'));
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        MailFiles::write(path, unused, std::string(10000, 'b'));
    } catch (const UsageError& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(error, "cannot write " + path + ": " + std::strerror(EFBIG));
    std::istringstream noInput;
    EXPECT_EQ(MailFiles::read(path, noInput), std::string(4096, 'b'));
}

// A mail is read with room for a result half as large again (a job's result takes its place):
// the bytes are the same, and such a result fits without new memory.
TEST(MailFiles, AMailReadWithRoomForItsResultIsTheSame) {
    const TempFolder folder;
    const std::string bytes(300000, 'x');
    const std::string path = (folder.path() / "draft").string();
    std::ostringstream unused;
    MailFiles::write(path, unused, bytes);
    std::istringstream noInput;
    std::string draft = MailFiles::read(path, noInput);
    EXPECT_EQ(draft, bytes);
    const char* room = draft.data();
    draft.assign(bytes.size() * 3 / 2, 'y');
    EXPECT_EQ(draft.data(), room);
}

TEST(MailFiles, UnreadableInputAndUnwritableOutputAreUsageErrors) {
    const TempFolder folder;
    std::istringstream in;
    std::ostringstream out;
    EXPECT_THROW(MailFiles::read((folder.path() / "missing").string(), in), UsageError);
    EXPECT_THROW(MailFiles::read(folder.path().string(), in), UsageError);
    EXPECT_THROW(MailFiles::write((folder.path() / "no" / "such").string(), out, "x"), UsageError);
    try {
        MailFiles::write(folder.path().string(), out, "x");
        ADD_FAILURE() << "a folder was written";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write " + folder.path().string() + ": Is a directory");
    }
}

}  // namespace
}  // namespace b2host
