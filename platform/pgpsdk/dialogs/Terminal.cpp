// Line-oriented talk on the user's terminal.
#include "Terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "EchoOff.h"
#include "SecretBuffer.h"

namespace pgpsdk {

namespace {

// A visible line is cut at this length, while a passphrase over its own limit is refused whole,
// since a shortened one would be wrong.
constexpr std::size_t kMaxLine = 1024;
constexpr std::size_t kMaxPassphrase = 4096;

}  // namespace

std::optional<Terminal> Terminal::open(const std::filesystem::path& device) {
    // O_NOCTTY keeps the open from making the device the controlling terminal; O_CLOEXEC keeps the
    // descriptor out of programs started later, such as pinentry.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (::isatty(fd) == 0) {
        ::close(fd);
        return std::nullopt;
    }
    return Terminal(fd, device);
}

Terminal::Terminal(Terminal&& other) noexcept : m_fd(other.m_fd), m_device(std::move(other.m_device)) {
    // The destructor skips -1, so only the new owner closes the descriptor.
    other.m_fd = -1;
}

Terminal::~Terminal() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string Terminal::name() const {
    char name[256] = {};
    // /dev/tty names whichever terminal controls the process; pinentry is told the real one.
    if (::ttyname_r(m_fd, name, sizeof name) == 0 && std::string_view(name) != "/dev/tty") return name;
    // Falls back to the first standard stream that is a terminal, and last to the path the
    // terminal was opened by.
    for (const int standard : {STDIN_FILENO, STDERR_FILENO, STDOUT_FILENO})
        if (::isatty(standard) != 0 && ::ttyname_r(standard, name, sizeof name) == 0) return name;
    return m_device.string();
}

std::string Terminal::type() {
    const char* term = std::getenv("TERM");
    return term != nullptr ? term : "";
}

// Continues after partial writes; on an error the rest of the text is dropped without a report.
void Terminal::write(std::string_view text) const {
    while (!text.empty()) {
        const ssize_t written = ::write(m_fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::optional<std::string> Terminal::readLine() const {
    std::string line;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(m_fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        if (c == '\n') return line;
        // Bytes past the limit are read and dropped up to the line end, so they do not turn up as
        // the next answer.
        if (line.size() < kMaxLine) line += c;
    }
}

std::optional<Passphrase> Terminal::readSecretLine(std::string_view prompt) const {
    SecretBuffer line(kMaxPassphrase);
    for (;;) {
        int signal = 0;
        {
            // The inner block ends this object before the signal is raised again below.
            const EchoOff quiet(m_fd);
            if (!quiet.active()) return std::nullopt;
            write(prompt);
            const LineEnd end = line.readLine(m_fd, quiet.signalled());
            if (end == LineEnd::Newline) return Passphrase(line.view());
            // End of input after some typed bytes gives nullopt too; the partial line is not used.
            if (end != LineEnd::Stopped) return std::nullopt;
            signal = quiet.caughtSignal();
        }
        // Echo and the program's own handling are back: the signal now does what it always did.
        if (signal != 0) ::raise(signal);
        // Any other signal that the program survives ends the question, and so does a failed wait,
        // which leaves signal at 0.
        if (signal != SIGTSTP) return std::nullopt;
        // Continued after the stop: the prompt starts again.
        line.clear();
    }
}

}  // namespace pgpsdk
