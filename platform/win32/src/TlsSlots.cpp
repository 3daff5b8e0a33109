// TLS slots: one table of allocations, one vector of values per thread.
#include "TlsSlots.h"

#include <vector>

namespace win32 {

namespace {

// Pairs a shared table of used indexes and generations with a per-thread vector of values.
// Allocation raises the index's generation, set stamps the value with it, and get returns null
// when the stamps differ, so no other thread's vector is touched.
struct Cell {
    uint32_t generation = 0;
    void* value = nullptr;
};

thread_local std::vector<Cell> cells;

}  // namespace

TlsSlots& TlsSlots::instance() {
    // Never deleted, so threads still running at process exit can use it.
    static TlsSlots* slots = new TlsSlots;
    return *slots;
}

DWORD TlsSlots::allocate() {
    std::lock_guard lock(m_mutex);
    for (DWORD index = 0; index < kSlots; ++index) {
        if (m_used[index]) continue;
        m_used[index] = true;
        m_generation[index].fetch_add(1, std::memory_order_acq_rel);
        return index;
    }
    return TLS_OUT_OF_INDEXES;
}

bool TlsSlots::release(DWORD index) {
    std::lock_guard lock(m_mutex);
    if (!valid(index) || !m_used[index]) return false;
    m_used[index] = false;
    return true;
}

bool TlsSlots::set(DWORD index, void* value) {
    if (!valid(index)) return false;
    // Grows on first use; new cells have generation 0, which no first allocation has.
    if (cells.size() <= index) cells.resize(index + 1);
    cells[index] = {m_generation[index].load(std::memory_order_acquire), value};
    return true;
}

void* TlsSlots::get(DWORD index) const {
    if (index >= cells.size()) return nullptr;
    const Cell& cell = cells[index];
    return cell.generation == m_generation[index].load(std::memory_order_acquire) ? cell.value : nullptr;
}

}  // namespace win32
