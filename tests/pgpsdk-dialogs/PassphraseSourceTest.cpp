// Passphrases given in advance: the first line of a file or a file descriptor.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TempDir.h"
#include "pgpsdk/PassphraseSource.h"

using pgpsdk::PassphraseSourceError;
using pgpsdk::readPassphraseFd;
using pgpsdk::readPassphraseFile;

namespace {

// Checks how a passphrase is read from a path or from an open descriptor. Both readers return the
// first line without its end, and both throw PassphraseSourceError for a source they cannot use.
// The file tests cover which bytes belong to the line and which kinds of path are accepted; the
// descriptor tests cover what is left unread for the next reader.
struct FirstLineCase {
    const char* content;
    std::string_view passphrase;
};

// A CR at the end is dropped with or without an LF after it, while blanks are part of the
// passphrase. An empty first line gives an empty passphrase; the reader does not go on to the
// second line.
const FirstLineCase kFirstLines[] = {
    {"secret\nsecond line\n", "secret"},
    {"secret\r\nsecond line\r\n", "secret"},
    {"secret", "secret"},
    {"secret\r", "secret"},
    {"  spaced out \n", "  spaced out "},
    {"", ""},
    {"\nsecret\n", ""},
    {"\r\n", ""},
};

}  // namespace

TEST(PassphraseFile, TakesTheFirstLineWithoutItsEnd) {
    const TempDir dir;
    for (const FirstLineCase& c : kFirstLines) {
        const auto file = dir.write("pass", c.content);
        EXPECT_EQ(readPassphraseFile(file).view(), c.passphrase) << '"' << c.content << '"';
    }
}

TEST(PassphraseFile, RefusesWhatIsNoRegularFile) {
    const TempDir dir;
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO with no writer would block: it must be refused before that.
    for (const auto& path : {dir.path() / "missing", dir.path(), fifo, std::filesystem::path("/dev/zero")}) {
        try {
            readPassphraseFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const PassphraseSourceError& error) {
            // The message has to name the path, so that the user can tell which file was refused.
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        }
    }
}

TEST(PassphraseFile, FollowsALinkToARegularFile) {
    const TempDir dir;
    const auto file = dir.write("pass", "linked\n");
    // Only what the link leads to has to be a regular file; the link itself is no reason to
    // refuse.
    std::filesystem::create_symlink(file, dir.path() / "link");
    EXPECT_EQ(readPassphraseFile(dir.path() / "link").view(), "linked");
}

TEST(PassphraseFile, RefusesAFirstLineTooLongForAPassphrase) {
    const TempDir dir;
    const auto file = dir.write("pass", std::string(5000, 'x') + "\n");
    // The line must be refused as a whole, since a passphrase cut short would only fail later as a
    // wrong one.
    EXPECT_THROW(readPassphraseFile(file), PassphraseSourceError);
}

// The descriptor may carry more than the passphrase (a script's pipe): only the first line is
// taken from it, and it stays open.
TEST(PassphraseFd, ReadsOnlyTheFirstLine) {
    int ends[2];
    // What is read from a socket cannot be put back, so a reader that fetched a whole block would
    // lose the second line for whoever reads next.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const std::string_view sent = "from the pipe\r\nwhat follows\n";
    ASSERT_EQ(::write(ends[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    ::shutdown(ends[1], SHUT_WR);

    EXPECT_EQ(readPassphraseFd(ends[0]).view(), "from the pipe");
    char rest[64] = {};
    // The rest starts right after the LF, so the CR LF was consumed in full and nothing beyond it.
    EXPECT_EQ(std::string_view(rest, static_cast<std::size_t>(::read(ends[0], rest, sizeof rest))), "what follows\n");
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(PassphraseFd, RefusesADescriptorThatIsNotOpen) {
    // Duplicating and closing at once gives a number that was valid a moment ago and now refers to
    // nothing.
    const int closed = ::dup(0);
    ::close(closed);
    EXPECT_THROW(readPassphraseFd(closed), PassphraseSourceError);
    EXPECT_THROW(readPassphraseFd(-1), PassphraseSourceError);
}
