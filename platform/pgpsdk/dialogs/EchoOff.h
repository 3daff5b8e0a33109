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
    // Becomes readable when one of those signals arrived and the program went on after it: the
    // prompt then ends. (A flag would miss a signal that comes just before the read starts.)
    int signalled() const noexcept;

private:
    std::unique_lock<std::mutex> m_lock;   // one prompt at a time: the signal handlers share state
    bool m_active = false;
};

}  // namespace pgpsdk
