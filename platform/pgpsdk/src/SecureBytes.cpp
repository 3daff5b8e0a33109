// Wiped byte buffers.
#include "SecureBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "PageAdvice.h"

namespace pgpsdk {

SecureBytes::SecureBytes(const void* data, std::size_t size) {
    // Null data is fine with size 0: append returns before it touches the pointer.
    append(data, size);
}

SecureBytes::SecureBytes(const SecureBytes& other) {
    append(other.m_data, other.m_size);
}

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

SecureBytes& SecureBytes::operator=(const SecureBytes& other) {
    if (this != &other) {
        // The copy is made first, so a failed allocation leaves this object as it was.
        SecureBytes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

SecureBytes::~SecureBytes() {
    free();
}

// Only the bytes ever written can hold a secret: clear() wipes what it drops.
void SecureBytes::free() noexcept {
    if (m_data != nullptr) {
        wipeMemory(m_data, m_size);
        // The address malloc gave lies kFrontRoom bytes before m_data.
        std::free(m_data - kFrontRoom);
    }
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

// Gives up ownership without wiping. The block starts kFrontRoom bytes before the returned
// pointer, which is null if nothing was allocated.
std::uint8_t* SecureBytes::release(std::size_t& size) noexcept {
    size = m_size;
    m_size = 0;
    m_capacity = 0;
    return std::exchange(m_data, nullptr);
}

void SecureBytes::reserve(std::size_t capacity) {
    if (capacity <= m_capacity) return;
    // The extra byte is not counted in m_capacity, so a full buffer still has room for a NUL after
    // it.
    auto* block = static_cast<std::uint8_t*>(std::malloc(kFrontRoom + capacity + 1));
    if (block == nullptr) throw std::bad_alloc();
    std::uint8_t* grown = block + kFrontRoom;
    // Room of several megabytes (an encode's output for a large input) fills with a few page
    // faults instead of one every 4 KiB.
    PageAdvice::HugePages(grown, capacity);
    if (m_size > 0) std::memcpy(grown, m_data, m_size);
    // Saved because free() zeroes m_size; free() also wipes the old block, whose bytes have just
    // been copied.
    const std::size_t size = m_size;
    free();
    m_data = grown;
    m_size = size;
    m_capacity = capacity;
}

void SecureBytes::append(const void* data, std::size_t size) {
    if (size == 0) return;
    // Doubling keeps repeated appends cheap: with 90 of 100 bytes used, 20 more reserve max(110,
    // 200) = 200.
    if (m_size + size > m_capacity) reserve(std::max(m_size + size, m_capacity * 2));
    std::memcpy(m_data + m_size, data, size);
    m_size += size;
}

void SecureBytes::insert(std::size_t at, std::string_view text) {
    if (text.empty()) return;
    if (m_size + text.size() > m_capacity) reserve(std::max(m_size + text.size(), m_capacity * 2));
    // The ranges can overlap, hence memmove: inserting "XY" at 2 in "abcdef" moves "cdef" from 2
    // to 4. at must not exceed m_size.
    std::memmove(m_data + at + text.size(), m_data + at, m_size - at);
    std::memcpy(m_data + at, text.data(), text.size());
    m_size += text.size();
}

void SecureBytes::clear() noexcept {
    if (m_data != nullptr) wipeMemory(m_data, m_size);
    // The block and its capacity stay for reuse.
    m_size = 0;
}

}  // namespace pgpsdk
