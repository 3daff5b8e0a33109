// Echo off for a passphrase prompt, restored on every way out. The signal handler makes one
// async-signal-safe call: it writes the signal's number to a pipe that the prompt watches.
#include "EchoOff.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace pgpsdk {

namespace {

constexpr std::array kSignals{SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP};

std::mutex s_promptMutex;
int s_fd = -1;
struct termios s_normal {};
std::array<struct sigaction, kSignals.size()> s_previous{};
std::array<bool, kSignals.size()> s_caught{};
int s_wake[2] = {-1, -1};   // the handler writes to [1]; the prompt watches [0]

void onSignal(int sig) {
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t ignored = ::write(s_wake[1], &number, 1);
    errno = savedErrno;
}

void catchSignal(std::size_t slot) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    // Other threads of the program go on with their calls undisturbed.
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(kSignals[slot], &action, nullptr);
}

}  // namespace

EchoOff::EchoOff(int fd) : m_lock(s_promptMutex) {
    if (::tcgetattr(fd, &s_normal) != 0) return;
    if (::pipe2(s_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    s_fd = fd;
    for (std::size_t slot = 0; slot < kSignals.size(); ++slot) {
        ::sigaction(kSignals[slot], nullptr, &s_previous[slot]);
        // A signal the program ignores stays ignored.
        s_caught[slot] = s_previous[slot].sa_handler != SIG_IGN;
        if (s_caught[slot]) catchSignal(slot);
    }
    struct termios quiet = s_normal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
    quiet.c_lflag |= ECHONL;
    // TCSAFLUSH: what was typed before the prompt appeared is not taken as the passphrase.
    m_active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
}

EchoOff::~EchoOff() {
    if (s_fd < 0) return;
    ::tcsetattr(s_fd, TCSANOW, &s_normal);
    for (std::size_t slot = 0; slot < kSignals.size(); ++slot)
        if (s_caught[slot]) ::sigaction(kSignals[slot], &s_previous[slot], nullptr);
    s_fd = -1;
    ::close(s_wake[0]);
    ::close(s_wake[1]);
    s_wake[0] = s_wake[1] = -1;
}

int EchoOff::signalled() const noexcept {
    return s_wake[0];
}

int EchoOff::caughtSignal() const noexcept {
    unsigned char number = 0;
    return ::read(s_wake[0], &number, 1) == 1 ? number : 0;
}

}  // namespace pgpsdk
