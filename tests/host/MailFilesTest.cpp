// A command's input and result files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MailFiles.h"
#include "TempFolder.h"
#include "UsageError.h"

namespace b2host {
namespace {

TEST(MailFiles, ReadsAndWritesBytesExactly) {
    const TempFolder folder;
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

// A draft read with room for its result reads the same bytes, and a result half as large again
// fits without new memory.
TEST(MailFiles, ADraftReadWithRoomForItsResultIsTheSame) {
    const TempFolder folder;
    const std::string bytes(300000, 'x');
    const std::string path = (folder.path() / "draft").string();
    std::ostringstream unused;
    MailFiles::write(path, unused, bytes);
    std::istringstream noInput;
    std::string draft = MailFiles::read(path, noInput, true);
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
}

}  // namespace
}  // namespace b2host
