// The end of a thread, for WaitForSingleObject and GetExitCodeThread.
#include "ThreadObject.h"

#include <chrono>

namespace win32 {

// Stores a thread's exit code and wakes its waiters. A filled optional is the one sign that the
// thread ended, so a code of 0 counts too.
void ThreadObject::finish(DWORD exitCode) {
    std::lock_guard lock(m_mutex);
    m_exitCode = exitCode;
    m_ended.notify_all();
}

bool ThreadObject::waitForEnd(DWORD milliseconds) {
    std::unique_lock lock(m_mutex);
    const auto ended = [&] { return m_exitCode.has_value(); };
    if (milliseconds == INFINITE) {
        m_ended.wait(lock, ended);
        return true;
    }
    // A timeout of 0 just polls.
    return m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), ended);
}

std::optional<DWORD> ThreadObject::exitCode() {
    std::lock_guard lock(m_mutex);
    return m_exitCode;
}

}  // namespace win32
