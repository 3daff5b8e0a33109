// Fixed-size, self-wiping storage for secret bytes.
#include "SecretBuffer.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace pgpsdk {

SecretBuffer::SecretBuffer(std::size_t capacity)
    : m_data(std::make_unique<char[]>(capacity)), m_capacity(capacity) {}

SecretBuffer::~SecretBuffer() {
    ::explicit_bzero(m_data.get(), m_capacity);
}

// With a capacity of 0 the buffer is full from the start and the first push fails.
bool SecretBuffer::push(char c) noexcept {
    if (full()) return false;
    m_data[m_size++] = c;
    return true;
}

void SecretBuffer::popBack() noexcept {
    if (m_size > 0) m_data[--m_size] = '\0';
}

// Wiping m_size bytes is enough: the array starts zeroed and popBack zeroes what it removes, so
// nothing is left beyond m_size.
void SecretBuffer::clear() noexcept {
    ::explicit_bzero(m_data.get(), m_size);
    m_size = 0;
}

namespace {

// Waits until fd has input; false when stopFd has it first (or the wait fails).
bool inputBeforeStop(int fd, int stopFd) {
    struct pollfd ready[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const int result = ::poll(ready, 2, -1);
        if (result < 0 && errno == EINTR) continue;
        // When both are ready, the stop wins. An error or hang-up on stopFd also counts as a stop.
        return result > 0 && ready[1].revents == 0;
    }
}

}  // namespace

// Appends without clearing first, so a caller that reuses the buffer must clear it.
LineEnd SecretBuffer::readLine(int fd, int stopFd) noexcept {
    for (;;) {
        if (stopFd >= 0 && !inputBeforeStop(fd, stopFd)) return LineEnd::Stopped;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return LineEnd::Failed;
        if (got == 0) return LineEnd::EndOfFile;
        // Tested before push, so a line of exactly the capacity still ends with Newline.
        if (c == '\n') return LineEnd::Newline;
        if (!push(c)) return LineEnd::TooLong;
    }
}

}  // namespace pgpsdk
