// PGP's log.
#include "LogSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "pgplog/ShownText.h"

namespace {

int Descriptor(int file) {
    return file < 0 ? STDERR_FILENO : file;
}

// One write may take only part of the data, so the loop goes on with the rest. An interrupted call
// (EINTR) is repeated, and any other error gives up, which can leave part of an entry written.
bool WriteAll(int descriptor, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(descriptor, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

LogSink& LogSink::Instance() {
    static LogSink sink;
    return sink;
}

LogSink::~LogSink() {
    if (m_file >= 0) ::close(m_file);
}

bool LogSink::Open(const std::string& path) {
    int file = -1;
    if (!path.empty()) {
        // With O_APPEND each write goes to the current end of the file, even when another process
        // has added to it. The mode 0600 counts only when the file is created.
        file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (file < 0) return false;
    }
    // The new file is open by now, so a failure above has left the old one in use. The lock keeps
    // the swap from closing a descriptor that Append is writing to.
    std::lock_guard guard(m_mutex);
    if (m_file >= 0) ::close(m_file);
    m_file = file;
    return true;
}

bool LogSink::Append(std::string_view message) {
    const std::string entry = Entry(Now(), message);
    std::lock_guard guard(m_mutex);
    return WriteAll(Descriptor(m_file), entry);
}

std::string LogSink::Entry(std::string_view stamp, std::string_view message) {
    // As wide as the stamp and the space after it: a stamp of 19 characters gives 20 spaces.
    const std::string indent(stamp.size() + 1, ' ');
    std::string entry(stamp);
    entry += ' ';
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto c = static_cast<unsigned char>(message[i]);
        const bool lineEnd = c == '\n' || c == '\r';
        // Steps over the '\r' of a "\r\n", so that the pair counts as one line end: "a\r\nb\n"
        // becomes "a", a line feed, the indent, "b" and the closing line feed.
        if (lineEnd && c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
        if (lineEnd) {
            // A line end that closes the message ends the entry.
            if (i + 1 < message.size()) entry += '\n' + indent;
        } else {
            entry += pgplog::IsReplacedControl(c) ? '?' : static_cast<char>(c);
        }
    }
    entry += '\n';
    return entry;
}

std::string LogSink::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(stamp, length);
}
