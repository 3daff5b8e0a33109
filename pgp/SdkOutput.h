// SdkOutput: the buffer that PGPEncode allocates for its output (PGPOAllocatedOutputBuffer) and
// the size it reports, freed with the SDK's PGPFreeData.
#pragma once

#include <string>

#include "pgp/SdkHandle.h"

class SdkOutput final {
public:
    // Where the encode stores its buffer and size.
    void** Buffer() { return m_data.Out(); }
    PGPSize* Size() { return &m_size; }

    bool Empty() const { return !m_data || m_size == 0; }
    // The output as text of the length the SDK reported, taken: the SDK's buffer is freed as
    // soon as the text is copied out of it.
    std::string TakeText() {
        std::string text = m_data ? std::string(static_cast<const char*>(m_data.Get()), m_size) : "";
        m_data = {};
        m_size = 0;
        return text;
    }

private:
    SdkHandle<void*, &PGPFreeData> m_data;
    PGPSize m_size = 0;
};
