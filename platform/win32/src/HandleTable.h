// The kernel handles of the process: for now only threads. A handle keeps its thread object alive
// until CloseHandle, whether or not the thread still runs.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "ThreadObject.h"

namespace win32 {

class HandleTable final {
public:
    static HandleTable& instance();

    HANDLE add(std::shared_ptr<ThreadObject> thread);
    std::shared_ptr<ThreadObject> thread(HANDLE handle) const;
    bool close(HANDLE handle);

private:
    HandleTable() = default;

    mutable std::mutex m_mutex;
    std::map<HANDLE, std::shared_ptr<ThreadObject>> m_threads;
    uintptr_t m_lastHandle = 0x100;
};

}  // namespace win32
