// A text that one of the host's converters made: owned until destruction, then given back to
// the host with BKA_Free.
#pragma once

#include <string>

#include "frame/BkApi.h"

class HostText final {
public:
    HostText(const BkApi& api, LPSTR text) : m_api(api), m_text(text) {}
    ~HostText() {
        if (m_text) m_api.BKA_Free(m_text);
    }
    HostText(const HostText&) = delete;
    HostText& operator=(const HostText&) = delete;

    // False when the converter returned no text.
    explicit operator bool() const { return m_text != nullptr; }
    std::string Copy() const { return m_text ? std::string(m_text) : std::string(); }

private:
    const BkApi& m_api;
    LPSTR m_text;
};
