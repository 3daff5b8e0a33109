// Reading a command's input and writing its result.
#include "MailFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "UsageError.h"
#include "mail/TextRoom.h"

namespace b2host {

namespace {

// The output file's descriptor, closed once whatever happens; a failed close is a failed write.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { close(); }
    int close() { return fd < 0 ? 0 : ::close(std::exchange(fd, -1)); }

    int fd;
};

// In large blocks, straight into the text: a mail can be hundreds of MiB, and a character at a
// time is slow. Room for size characters and the one block that finds the end keeps the text
// from growing by copies. A failed read is left in the stream's state.
//
// The room goes on for half the size again: a job hands its result back in the mail's place (an
// encrypted mail's armour is a third larger than the mail), and the host then writes it into the
// memory the mail was read into instead of into fresh memory. Room never written takes no memory.
std::string readAll(std::istream& in, std::size_t size) {
    constexpr std::size_t kBlock = 1 << 20;
    std::string text;
    ReserveText(text, size + size / 2 + kBlock);
    try {
        while (in) {
            const std::size_t at = text.size();
            text.resize(at + kBlock);
            in.read(text.data() + at, static_cast<std::streamsize>(kBlock));
            text.resize(at + static_cast<std::size_t>(in.gcount()));
        }
    } catch (const std::ios_base::failure&) {
        // A directory opens, and fails only when read.
        in.setstate(std::ios::badbit);
    }
    return text;
}

}  // namespace

std::string MailFiles::read(const std::optional<std::string>& path, std::istream& standardInput) {
    if (!path) return readAll(standardInput, 0);
    std::ifstream file(*path, std::ios::binary);
    std::error_code noSize;
    const auto size = std::filesystem::file_size(*path, noSize);
    std::string text = readAll(file, noSize ? 0 : size);
    if (!file && !file.eof()) throw UsageError("cannot read " + *path + ": " + std::strerror(errno));
    return text;
}

void MailFiles::checkOutput(const std::optional<std::string>& path) {
    if (!path) return;
    const std::filesystem::path file(*path);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw UsageError("cannot write " + *path + ": the folder " + folder.string() + " does not exist");
    }
    if (std::filesystem::is_directory(file, error)) throw UsageError("cannot write " + *path + ": it is a folder");
}

// An output file that is already there is written over in place and then cut to what was written,
// also when writing fails part way (as a file emptied first would be left): its pages in the page
// cache are written into, where emptying it first would give them all back and take as many anew.
// Anything else (a new file, a pipe, a device) is written as it is.
void MailFiles::write(const std::optional<std::string>& path, std::ostream& standardOutput, const std::string& text) {
    if (!path) {
        standardOutput.write(text.data(), static_cast<std::streamsize>(text.size()));
        standardOutput.flush();
        return;
    }
    const auto fail = [&](int error) { throw UsageError("cannot write " + *path + ": " + std::strerror(error)); };
    OpenFile file(::open(path->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (file.fd < 0) fail(errno);
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0) fail(errno);
    const auto cutAt = [&](std::size_t size) {
        return !S_ISREG(opened.st_mode) || ::ftruncate(file.fd, static_cast<off_t>(size)) == 0;
    };
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t wrote = ::write(file.fd, text.data() + at, text.size() - at);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : ENOSPC;
            cutAt(at);
            fail(error);
        }
        at += static_cast<std::size_t>(wrote);
    }
    if (!cutAt(text.size()) || file.close() != 0) fail(errno);
}

}  // namespace b2host
