// Texts that the host writes into a caller's buffer.
#pragma once

#include <windows.h>

#include <string>

// The size of the buffers the plug-in gives the host for names (character sets, MIME types).
constexpr int kHostBufferSize = 80;

// What fill(buffer, size) leaves in a fresh buffer, as a string; "" when it leaves nothing.
template <class Fill>
std::string FromHostBuffer(Fill&& fill) {
    char buffer[kHostBufferSize] = {};
    fill(buffer, kHostBufferSize);
    buffer[kHostBufferSize - 1] = '\0';
    return buffer;
}

// A copy of a text the host returned and keeps; "" for none.
inline std::string CopyHostText(LPCSTR text) {
    return text ? std::string(text) : std::string();
}
