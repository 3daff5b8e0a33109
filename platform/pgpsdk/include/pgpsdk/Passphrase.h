// A passphrase in memory: move-only, wiped when it is freed or replaced. Never logged or printed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pgpsdk {

class Passphrase {
public:
    Passphrase() = default;
    explicit Passphrase(std::string_view text);
    Passphrase(Passphrase&& other) noexcept;
    Passphrase& operator=(Passphrase&& other) noexcept;
    Passphrase(const Passphrase&) = delete;
    Passphrase& operator=(const Passphrase&) = delete;
    ~Passphrase();

    const char* c_str() const noexcept { return m_text.c_str(); }
    std::size_t size() const noexcept { return m_text.size(); }
    bool empty() const noexcept { return m_text.empty(); }
    std::string_view view() const noexcept { return m_text; }

private:
    void wipe() noexcept;
    std::string m_text;
};

}  // namespace pgpsdk
