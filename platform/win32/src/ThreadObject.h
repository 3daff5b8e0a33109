// A thread started by CreateThread, as its handles see it: running or ended with an exit code.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace win32 {

class ThreadObject final {
public:
    explicit ThreadObject(DWORD id) : m_id(id) {}

    DWORD id() const { return m_id; }
    void finish(DWORD exitCode);
    // True when the thread ended within the timeout (INFINITE waits for ever).
    bool waitForEnd(DWORD milliseconds);
    std::optional<DWORD> exitCode();

private:
    const DWORD m_id;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<DWORD> m_exitCode;
};

}  // namespace win32
