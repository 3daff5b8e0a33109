// The pinentry side of the passphrase dialogs: start, greeting, options, GETPIN, BYE, reaping.
#include "pgpsdk/PinentryClient.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SecretBuffer.h"

extern char** environ;

namespace pgpsdk {

namespace {

// An Assuan line holds at most 1000 bytes, its LF included.
constexpr std::size_t kMaxLine = 1000;
constexpr std::size_t kMaxPassphrase = 4096;
constexpr int kGreetingMs = 10000;
constexpr int kExitGraceMs = 2000;

bool needsEscape(unsigned char byte) {
    return byte == '%' || byte < 0x20 || byte == 0x7f;
}

// Escaped for a command line of the protocol, cut where the line would grow too long.
std::string escaped(std::string_view text, std::size_t room) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t width = needsEscape(byte) ? 3 : 1;
        if (out.size() + width > room) break;
        if (width == 1) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Appends the percent-decoded data of a D line; false when the passphrase does not fit.
bool decodeInto(std::string_view data, SecretBuffer& out) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        char c = data[i];
        if (c == '%' && i + 2 < data.size() && hexValue(data[i + 1]) >= 0 && hexValue(data[i + 2]) >= 0) {
            c = static_cast<char>(hexValue(data[i + 1]) * 16 + hexValue(data[i + 2]));
            i += 2;
        }
        if (!out.push(c)) return false;
    }
    return true;
}

bool startsWith(std::string_view line, std::string_view word) {
    return line == word || (line.starts_with(word) && line[word.size()] == ' ');
}

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// The program starts with no signal blocked, whatever the calling thread blocks.
class SpawnAttributes {
public:
    SpawnAttributes() {
        ::posix_spawnattr_init(&m_attributes);
        sigset_t none;
        ::sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&m_attributes, &none);
        ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&m_attributes); }
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

bool readableWithin(int fd, int milliseconds) {
    struct pollfd ready {fd, POLLIN, 0};
    int result = 0;
    while ((result = ::poll(&ready, 1, milliseconds)) < 0 && errno == EINTR) {}
    return result > 0;
}

}  // namespace

PinentryClient::PinentryClient(const std::filesystem::path& program, const std::string& ttyName,
                               const std::string& ttyType) {
    start(program);
    try {
        // A program that is no pinentry may wait for input forever instead of greeting.
        if (!readableWithin(m_socket, kGreetingMs) || readReply(nullptr) != Reply::Ok)
            throw PinentryError(program.string() + " did not greet as a pinentry");
        // A pinentry that does not know an option still works without it.
        if (!ttyName.empty()) command("OPTION ttyname=" + escaped(ttyName, kMaxLine - 20));
        if (!ttyType.empty()) command("OPTION ttytype=" + escaped(ttyType, kMaxLine - 20));
    } catch (...) {
        reap();
        throw;
    }
}

PinentryClient::~PinentryClient() {
    // Its answer is not waited for: a pinentry that no longer answers must not hold the job.
    send("BYE");
    reap();
}

void PinentryClient::start(const std::filesystem::path& program) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw PinentryError(std::string("cannot make a socket pair: ") + std::strerror(errno));
    m_socket = ends[0];
    const int theirs = ends[1];

    SpawnActions actions;
    SpawnAttributes attributes;
    ::posix_spawn_file_actions_adddup2(actions.get(), theirs, STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(actions.get(), theirs, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    const int failed = ::posix_spawn(&m_pid, path.c_str(), actions.get(), attributes.get(), argv, environ);
    ::close(theirs);
    if (failed != 0) {
        ::close(m_socket);
        m_socket = -1;
        m_pid = -1;
        throw PinentryError("cannot start " + path + ": " + std::strerror(failed));
    }
}

std::optional<Passphrase> PinentryClient::getPin(const PinentryRequest& request) {
    const bool described = setText("SETTITLE", request.title) == Reply::Ok &&
                           setText("SETDESC", request.description) == Reply::Ok &&
                           setText("SETPROMPT", request.prompt) == Reply::Ok &&
                           (request.error.empty() || setText("SETERROR", request.error) == Reply::Ok);
    if (!described || !send("GETPIN")) return std::nullopt;
    std::optional<Passphrase> pin;
    if (readReply(&pin) != Reply::Ok) return std::nullopt;
    // An OK without data is an empty passphrase.
    return pin ? std::move(pin) : Passphrase("");
}

PinentryClient::Reply PinentryClient::setText(std::string_view command, std::string_view text) {
    std::string line(command);
    line += ' ';
    line += escaped(text, kMaxLine - 1 - line.size());
    return this->command(line);
}

PinentryClient::Reply PinentryClient::command(std::string_view line) {
    if (!send(line)) return Reply::Broken;
    return readReply(nullptr);
}

bool PinentryClient::send(std::string_view line) {
    std::string out(line);
    out += '\n';
    std::string_view rest = out;
    while (!rest.empty()) {
        // MSG_NOSIGNAL: a pinentry that has gone ends the talk, not the program.
        const ssize_t sent = ::send(m_socket, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads lines up to the final OK or ERR. Data lines go into *data when the caller wants them.
PinentryClient::Reply PinentryClient::readReply(std::optional<Passphrase>* data) {
    SecretBuffer line(kMaxLine);
    SecretBuffer collected(kMaxPassphrase);
    bool gotData = false;
    for (;;) {
        line.clear();
        if (line.readLine(m_socket) != LineEnd::Newline) return Reply::Broken;
        const std::string_view text = line.view();
        if (startsWith(text, "OK")) {
            if (data != nullptr && gotData) *data = Passphrase(collected.view());
            return Reply::Ok;
        }
        if (startsWith(text, "ERR")) return Reply::Error;
        if (startsWith(text, "D")) {
            if (data == nullptr || !decodeInto(text.substr(std::min<std::size_t>(2, text.size())), collected))
                return Reply::Broken;
            gotData = true;
            continue;
        }
        // Status and comment lines carry nothing for us; anything else (an inquiry, or a
        // program that is no pinentry) ends the talk.
        if (!startsWith(text, "S") && !text.starts_with("#")) return Reply::Broken;
    }
}

void PinentryClient::reap() noexcept {
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
    if (m_pid <= 0) return;
    // The closed socket tells it to go; one that lingers is killed rather than waited for.
    // Through syscall(): the C library's pidfd_open declaration is not usable from C++ here.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (pidfd >= 0) {
        if (!readableWithin(pidfd, kExitGraceMs)) ::kill(m_pid, SIGKILL);
        ::close(pidfd);
    } else if (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
        ::kill(m_pid, SIGKILL);
    }
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {}
    m_pid = -1;
}

}  // namespace pgpsdk
