// Turns a terminal's echo off while a passphrase is typed, and turns it back on however the
// prompt ends: normally, by an exception, or by one of the signals that commonly end or stop a
// program at a prompt (interrupt, quit, hang-up, terminate, terminal stop).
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
    // True once one of those signals arrived during the prompt (the read then ends with EINTR).
    static bool interrupted() noexcept;

private:
    std::unique_lock<std::mutex> m_lock;   // one prompt at a time: the signal handlers share state
    bool m_active = false;
};

}  // namespace pgpsdk
