// Fixed-size, self-wiping storage for secret bytes.
#include "SecretBuffer.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace pgpsdk {

SecretBuffer::SecretBuffer(std::size_t capacity)
    : m_data(std::make_unique<char[]>(capacity)), m_capacity(capacity) {}

SecretBuffer::~SecretBuffer() {
    ::explicit_bzero(m_data.get(), m_capacity);
}

bool SecretBuffer::push(char c) noexcept {
    if (full()) return false;
    m_data[m_size++] = c;
    return true;
}

void SecretBuffer::popBack() noexcept {
    if (m_size > 0) m_data[--m_size] = '\0';
}

void SecretBuffer::clear() noexcept {
    ::explicit_bzero(m_data.get(), m_size);
    m_size = 0;
}

LineEnd SecretBuffer::readLine(int fd, OnSignal onSignal) noexcept {
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR && onSignal == OnSignal::Retry) continue;
        if (got < 0) return LineEnd::Failed;
        if (got == 0) return LineEnd::EndOfFile;
        if (c == '\n') return LineEnd::Newline;
        if (!push(c)) return LineEnd::TooLong;
    }
}

}  // namespace pgpsdk
