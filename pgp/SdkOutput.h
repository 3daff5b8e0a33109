// SdkOutput: the buffer that PGPEncode allocates for its output (PGPOAllocatedOutputBuffer) and
// the size it reports, freed with the SDK's PGPFreeData.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mail/SharedText.h"
#include "pgp/SdkHandle.h"

class SdkOutput final {
public:
    // Where the encode stores its buffer and size.
    void** Buffer() { return m_data.Out(); }
    PGPSize* Size() { return &m_size; }

    bool Empty() const { return !m_data || m_size == 0; }
    std::string_view View() const {
        return m_data ? std::string_view(static_cast<const char*>(m_data.Get()), m_size) : std::string_view();
    }
    // Makes room able to take the output, so that taking it cannot fail for want of memory; room
    // too small is given back first, unwritten.
    void MakeRoom(std::string& room) const {
        if (room.capacity() >= m_size) return;
        std::string().swap(room);
        room.reserve(m_size);
    }
    // The output taken as it is, in the SDK's buffer, which the last holder of the text frees.
    SharedText TakeShared() {
        const std::size_t size = m_size;
        m_size = 0;
        const std::shared_ptr<const void> owner(m_data.Release(), [](const void* data) {
            PGPFreeData(const_cast<void*>(data));
        });
        return SharedText(owner, std::string_view(static_cast<const char*>(owner.get()), size));
    }
    // The output as text of the length the SDK reported, taken: the SDK's buffer is freed as
    // soon as the text is copied out of it. The text is written into room's memory where it
    // fits (a large text already faulted in that its owner is done with), else into new memory.
    std::string TakeText(std::string room = std::string()) {
        room.assign(View());
        m_data = {};
        m_size = 0;
        return room;
    }

private:
    SdkHandle<void*, &PGPFreeData> m_data;
    PGPSize m_size = 0;
};
