// A Win32 critical section owned for its whole life, usable with std::lock_guard.
#pragma once

#include <windows.h>

class CriticalSection final {
public:
    CriticalSection() { ::InitializeCriticalSection(&m_section); }
    virtual ~CriticalSection() { ::DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // The standard library's lock names, so that std::lock_guard can hold it.
    void lock() { ::EnterCriticalSection(&m_section); }
    void unlock() { ::LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};
