// Room for secret bytes on their way into a Passphrase (a line read from a file, a terminal or
// pinentry). Its size is fixed when it is made, so it never moves its bytes and leaves no copy
// behind; it is wiped when cleared and when freed.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace pgpsdk {

// How reading a line into the buffer ended.
enum class LineEnd { Newline, EndOfFile, TooLong, Failed, Stopped };

class SecretBuffer {
public:
    explicit SecretBuffer(std::size_t capacity);
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    ~SecretBuffer();

    // False when the buffer is full; the byte is then dropped.
    bool push(char c) noexcept;
    void popBack() noexcept;
    void clear() noexcept;
    // Appends the bytes of fd up to its next LF (which is read but not kept), one byte at a time,
    // so that nothing after the line is taken from fd. Failed leaves errno set. When stopFd is
    // given, the read ends with Stopped as soon as stopFd becomes readable.
    LineEnd readLine(int fd, int stopFd = -1) noexcept;
    std::string_view view() const noexcept { return {m_data.get(), m_size}; }
    bool full() const noexcept { return m_size == m_capacity; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};

}  // namespace pgpsdk
