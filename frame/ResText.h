// A text loaded from a module's string table by id.
#pragma once

#include <windows.h>

#include <string>

class ResText final {
public:
    // How a string resource is read; LoadStringA, or a stand-in that behaves like it.
    using StringLoader = int(WINAPI*)(HINSTANCE instance, UINT id, LPSTR buffer, int size);

    explicit ResText(HINSTANCE instance, StringLoader loader = &::LoadStringA);

    // The text becomes string `id`, whatever its length; empty when the module has no such
    // string. When memory runs out the previous text stays.
    ResText& Load(UINT id);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    HINSTANCE m_instance;
    StringLoader m_loader;
};
