// Reading a passphrase given in advance from a file or a file descriptor.
#include "pgpsdk/PassphraseSource.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SecretBuffer.h"

namespace pgpsdk {

namespace {

constexpr std::size_t kMaxPassphrase = 4096;

// Closes the descriptor on every way out, including the exceptions that fail throws. A negative
// value, from a failed open, is left alone.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void fail(const std::string& source, const std::string& cause) {
    throw PassphraseSourceError(source + ": " + cause);
}

// Reads errno, so it has to be called before another call can change it.
std::string systemError() {
    return std::strerror(errno);
}

// Serves both the file and the descriptor. Input that ends without a newline is accepted as a
// whole line, and an empty first line gives an empty passphrase rather than an error.
Passphrase firstLine(int fd, const std::string& source) {
    SecretBuffer line(kMaxPassphrase);
    switch (line.readLine(fd)) {
    case LineEnd::Failed:
    case LineEnd::Stopped:
        fail(source, systemError());
    case LineEnd::TooLong:
        fail(source, "the first line is longer than " + std::to_string(kMaxPassphrase) + " bytes");
    case LineEnd::Newline:
    case LineEnd::EndOfFile:
        break;
    }
    // Takes off one '\r', so that a file with "\r\n" line ends gives the same passphrase as one
    // with "\n".
    if (!line.view().empty() && line.view().back() == '\r') line.popBack();
    return Passphrase(line.view());
}

// An inode number is unique only within its device, so both must match.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

Passphrase readPassphraseFile(const std::filesystem::path& file) {
    const std::string source = "passphrase file " + file.string();
    // Looked at before it is opened, so that a FIFO or a device is never opened at all; looked at
    // again once open, in case it was swapped in between.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) fail(source, systemError());
    if (!S_ISREG(before.st_mode)) fail(source, "not a regular file");

    // O_NONBLOCK keeps the open from waiting if the path has become a FIFO since the first look,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) fail(source, systemError());
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) fail(source, systemError());
    if (!S_ISREG(opened.st_mode) || !sameFile(before, opened)) fail(source, "changed while it was opened");
    return firstLine(fd.get(), source);
}

Passphrase readPassphraseFd(int fd) {
    const std::string source = "passphrase file descriptor " + std::to_string(fd);
    // F_GETFD changes nothing and fails when the number is not an open descriptor.
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) fail(source, "not an open file descriptor");
    // The descriptor is not wrapped in FileDescriptor, so it stays open and remains the caller's
    // to close.
    return firstLine(fd, source);
}

}  // namespace pgpsdk
