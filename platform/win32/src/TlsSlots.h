// Thread-local storage slots of TlsAlloc. A slot reads as null in every thread after it is
// allocated, also when it reuses an index that an earlier, freed slot had set.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <mutex>

namespace win32 {

class TlsSlots final {
public:
    static TlsSlots& instance();

    // TLS_OUT_OF_INDEXES when every slot is taken.
    DWORD allocate();
    bool release(DWORD index);
    bool set(DWORD index, void* value);
    void* get(DWORD index) const;
    static bool valid(DWORD index) { return index < kSlots; }

private:
    static constexpr DWORD kSlots = 1088;  // as many as Win32 has
    TlsSlots() = default;

    std::mutex m_mutex;
    std::array<bool, kSlots> m_used{};
    // Raised by each allocation; a thread's value counts only if stored in the current generation.
    std::array<std::atomic<uint32_t>, kSlots> m_generation{};
};

}  // namespace win32
