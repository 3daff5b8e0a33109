// Loading of string resources of any length.
#include "frame/ResText.h"

#include <cstring>
#include <new>
#include <vector>

namespace {
constexpr std::size_t kGrowth = 256;
}

ResText::ResText(HINSTANCE instance, StringLoader loader) : m_instance(instance), m_loader(loader) {}

ResText& ResText::Load(UINT id) {
    std::vector<char> buffer;
    int count = 0;
    do {
        // The loader cuts a string that does not fit; a full buffer may hold a cut one.
        try {
            buffer.resize(buffer.size() + kGrowth);
        } catch (const std::bad_alloc&) {
            return *this;
        }
        count = m_loader(m_instance, id, buffer.data(), static_cast<int>(buffer.size()));
    } while (count >= static_cast<int>(buffer.size()) - 1);
    m_text.assign(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
    return *this;
}
