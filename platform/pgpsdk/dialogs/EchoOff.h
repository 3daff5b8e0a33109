// Turns a terminal's echo off while a passphrase is typed, and back on however the prompt ends.
// The signals that commonly end or stop a program at a prompt (interrupt, quit, hang-up,
// terminate, terminal stop) are caught while it is off: the handler only notes the signal, the
// prompt then ends, echo and the program's own handling come back, and the signal is passed on.
#pragma once

#include <mutex>

namespace pgpsdk {

class EchoOff {
public:
    // Does nothing when fd is no terminal (active() is then false).
    explicit EchoOff(int fd);
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff();

    bool active() const noexcept { return m_active; }
    // Becomes readable when one of those signals arrived, on whichever thread it was delivered.
    int signalled() const noexcept;
    // The signal that arrived (0 if none), to be raised again once this guard is gone.
    int caughtSignal() const noexcept;

private:
    std::unique_lock<std::mutex> m_lock;   // one prompt at a time: the signal handler shares state
    bool m_active = false;
};

}  // namespace pgpsdk
