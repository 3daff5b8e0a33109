// The passphrase holder for the tests while the dialog providers' library is not built in.
#include "pgpsdk/Passphrase.h"

#include <utility>

namespace pgpsdk {

Passphrase::Passphrase(std::string_view text) : m_text(text) {}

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
    volatile char* bytes = m_text.data();
    for (std::size_t i = 0; i < m_text.size(); ++i) bytes[i] = 0;
    m_text.clear();
}

}  // namespace pgpsdk
