// Handle values and what they stand for.
#include "HandleTable.h"

namespace win32 {

HandleTable& HandleTable::instance() {
    // Never destroyed: detached threads may close their handles after main() returned.
    static HandleTable* table = new HandleTable;
    return *table;
}

HANDLE HandleTable::add(std::shared_ptr<ThreadObject> thread) {
    std::lock_guard lock(m_mutex);
    m_lastHandle += 4;
    const auto handle = reinterpret_cast<HANDLE>(m_lastHandle);
    m_threads.emplace(handle, std::move(thread));
    return handle;
}

std::shared_ptr<ThreadObject> HandleTable::thread(HANDLE handle) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_threads.find(handle);
    return found == m_threads.end() ? nullptr : found->second;
}

bool HandleTable::close(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    return m_threads.erase(handle) == 1;
}

}  // namespace win32
