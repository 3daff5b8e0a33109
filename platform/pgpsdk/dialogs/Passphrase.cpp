// The passphrase holder. Its text always lives in a heap block of its own, never in the string's
// in-object buffer: a move then hands the block over, so no copy of the text stays behind in the
// moved-from holder, and the one copy is wiped before the block is freed.
#include "pgpsdk/Passphrase.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pgpsdk {

namespace {

std::size_t heapCapacity(std::size_t size) {
    return std::max(size, std::string().capacity() + 1);
}

}  // namespace

Passphrase::Passphrase(std::string_view text) {
    m_text.reserve(heapCapacity(text.size()));
    m_text.assign(text.data(), text.size());
}

Passphrase::Passphrase(Passphrase&& other) noexcept : m_text(std::move(other.m_text)) {
    other.wipe();
}

Passphrase& Passphrase::operator=(Passphrase&& other) noexcept {
    if (this != &other) {
        wipe();
        m_text = std::move(other.m_text);
        other.wipe();
    }
    return *this;
}

Passphrase::~Passphrase() {
    wipe();
}

void Passphrase::wipe() noexcept {
    ::explicit_bzero(m_text.data(), m_text.size());
    m_text.clear();
}

}  // namespace pgpsdk
