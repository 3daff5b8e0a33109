// Bytes that may be secret (passphrases, plaintext): the buffer is wiped before it goes back to
// the heap, also the one left behind when it grows. Copies are deep; moves take the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace pgpsdk {

// Overwrites memory in a way the optimiser may not drop (glibc's explicit_bzero).
inline void wipeMemory(void* data, std::size_t size) noexcept {
    ::explicit_bzero(data, size);
}

class SecureBytes final {
public:
    SecureBytes() noexcept = default;
    SecureBytes(const void* data, std::size_t size);
    SecureBytes(const SecureBytes& other);
    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(const SecureBytes& other);
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    ~SecureBytes();

    const std::uint8_t* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    std::size_t capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_size == 0; }
    const std::uint8_t* begin() const noexcept { return m_data; }
    const std::uint8_t* end() const noexcept { return m_data + m_size; }
    operator std::span<const std::uint8_t>() const noexcept { return {m_data, m_size}; }

    void reserve(std::size_t capacity);
    void append(const void* data, std::size_t size);
    void append(std::string_view text) { append(text.data(), text.size()); }
    // Puts text before the byte at (at most size()), moving the bytes from there on.
    void insert(std::size_t at, std::string_view text);
    void push_back(std::uint8_t byte) { append(&byte, 1); }
    void clear() noexcept;

    // Room kept in front of the bytes and after them (a terminator), so that the SDK can hand
    // the buffer to its caller without a copy (SdkData.h).
    static constexpr std::size_t kFrontRoom = 32;
    // Gives up the buffer: the allocation (malloc) starts kFrontRoom bytes before the returned
    // pointer and has room for size() + 1 bytes after it. Null when empty and never allocated.
    std::uint8_t* release(std::size_t& size) noexcept;

private:
    void free() noexcept;

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

inline SecureBytes secureCopy(const void* data, std::size_t size) {
    return SecureBytes(data, size);
}

inline std::string_view asText(std::span<const std::uint8_t> bytes) noexcept {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace pgpsdk
