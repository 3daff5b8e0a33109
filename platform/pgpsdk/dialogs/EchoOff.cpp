// Echo off for a passphrase prompt, restored on every way out. The signal handlers only make
// async-signal-safe calls (tcsetattr, sigaction, raise) on state set up before they are installed.
#include "EchoOff.h"

#include <array>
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
struct termios s_quiet {};
std::array<struct sigaction, kSignals.size()> s_previous{};
std::array<bool, kSignals.size()> s_caught{};
int s_wake[2] = {-1, -1};   // the handler writes a byte to [1]; the prompt watches [0]

std::size_t slotOf(int sig) {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == sig) return i;
    return 0;
}

void onSignal(int sig);

void catchSignal(std::size_t slot) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    // No SA_RESTART: the pending read ends with EINTR if the program goes on after the signal.
    // SA_NODEFER: a stop raised from within the handler takes effect at once.
    action.sa_flags = SA_NODEFER;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(kSignals[slot], &action, nullptr);
}

void onSignal(int sig) {
    const std::size_t slot = slotOf(sig);
    ::tcsetattr(s_fd, TCSANOW, &s_normal);
    ::sigaction(sig, &s_previous[slot], nullptr);
    ::raise(sig);
    if (sig == SIGTSTP) {
        // Continued after the stop: back to the prompt as it was.
        ::tcsetattr(s_fd, TCSANOW, &s_quiet);
        catchSignal(slot);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(s_wake[1], &byte, 1);
}

}  // namespace

EchoOff::EchoOff(int fd) : m_lock(s_promptMutex) {
    if (::tcgetattr(fd, &s_normal) != 0) return;
    if (::pipe2(s_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    s_fd = fd;
    s_quiet = s_normal;
    s_quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
    s_quiet.c_lflag |= ECHONL;
    for (std::size_t slot = 0; slot < kSignals.size(); ++slot) {
        ::sigaction(kSignals[slot], nullptr, &s_previous[slot]);
        // A signal the program ignores stays ignored.
        s_caught[slot] = s_previous[slot].sa_handler != SIG_IGN;
        if (s_caught[slot]) catchSignal(slot);
    }
    // TCSAFLUSH: what was typed before the prompt appeared is not taken as the passphrase.
    m_active = ::tcsetattr(fd, TCSAFLUSH, &s_quiet) == 0;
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

}  // namespace pgpsdk
