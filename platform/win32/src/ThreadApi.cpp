// Threads, thread-local storage, interlocked operations and critical sections.
#include <windows.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <mutex>
#include <thread>
#include <vector>

#include "Guard.h"
#include "HandleTable.h"
#include "MessageSystem.h"
#include "ThreadIdentity.h"
#include "TlsSlots.h"
#include "win32/ThreadIdle.h"

using win32::guarded;
using win32::guardedVoid;

namespace {

// Runs Win32 threads on detached std::threads, each described by a ThreadObject that the running
// thread shares with its handle, so closing the handle neither stops the thread nor frees the
// object under it. CreateThread hands a StartInfo to runThread, which runs the routine and then
// publishes its exit code. Waits on a single handle go to that object, waits that also watch input
// go to MessageSystem. Critical sections are separate: each keeps a heap mutex in its
// LockSemaphore field, so it must be initialised before its first use and deleted after its last.
struct StartInfo {
    std::shared_ptr<win32::ThreadObject> thread;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

void runThread(const StartInfo& start) {
    // The id is adopted before the routine runs, so that GetCurrentThreadId inside it agrees with
    // the id CreateThread reports.
    win32::adoptThreadId(start.thread->id());
    const DWORD exitCode = start.routine(start.parameter);
    // As on Win32 the thread's windows go with it, before a waiter on its handle wakes.
    win32::MessageSystem::instance().endThread();
    start.thread->finish(exitCode);
    // Waits in waitForThreadsOrInput sleep in MessageSystem, not on the thread object, so they
    // need this second wake. It comes after finish, else they could look again, find the thread
    // still running and go back to sleep.
    win32::MessageSystem::instance().threadEnded();
}

// The mutex is recursive because a Win32 critical section may be entered again by the thread that
// holds it.
std::recursive_mutex* lockOf(LPCRITICAL_SECTION section) {
    return static_cast<std::recursive_mutex*>(section->LockSemaphore);
}

}  // namespace

extern "C" HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress,
                                      LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
    return guarded<HANDLE>(nullptr, [&]() -> HANDLE {
        // Any creation flag is refused, CREATE_SUSPENDED included: a thread made here starts at
        // once.
        if (lpStartAddress == nullptr || dwCreationFlags != 0) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto thread = std::make_shared<win32::ThreadObject>(win32::newThreadId());
        // The handle is made before the thread starts, so a failure to add it leaves no thread
        // running without one.
        const HANDLE handle = win32::HandleTable::instance().add(thread);
        try {
            std::thread(runThread, StartInfo{thread, lpStartAddress, lpParameter}).detach();
        } catch (...) {
            // std::thread throws when the system cannot start a thread; the handle is taken back
            // so that the failed call leaves nothing behind.
            win32::HandleTable::instance().close(handle);
            ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (lpThreadId != nullptr) *lpThreadId = thread->id();
        return handle;
    });
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return guarded<DWORD>(WAIT_FAILED, [&]() -> DWORD {
        // The shared pointer keeps the object alive for the whole wait, even if another thread
        // closes the handle meanwhile.
        const auto thread = win32::HandleTable::instance().thread(hHandle);
        if (!thread) {
            ::SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        return thread->waitForEnd(dwMilliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    });
}

// Waiting for all handles and input at once is not supported: nothing here needs it.
extern "C" DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                                  DWORD dwMilliseconds, DWORD dwWakeMask) {
    return guarded<DWORD>(WAIT_FAILED, [&]() -> DWORD {
        // The queue takes the last of the MAXIMUM_WAIT_OBJECTS places, as on Win32.
        if (nCount >= MAXIMUM_WAIT_OBJECTS || (nCount > 0 && pHandles == nullptr) || fWaitAll) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        // All handles are resolved before waiting, so one bad handle fails the call at once. Order
        // is kept because the result is an index: with two handles, the end of the second gives
        // WAIT_OBJECT_0 + 1 and input gives WAIT_OBJECT_0 + 2. With no handles only input is
        // awaited.
        std::vector<std::shared_ptr<win32::ThreadObject>> threads;
        for (DWORD i = 0; i < nCount; ++i) {
            auto thread = win32::HandleTable::instance().thread(pHandles[i]);
            if (!thread) {
                ::SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            threads.push_back(std::move(thread));
        }
        return win32::MessageSystem::instance().waitForThreadsOrInput(threads, dwMilliseconds, dwWakeMask);
    });
}

DWORD win32::waitForThreadIdle(DWORD threadId, DWORD milliseconds) {
    return guarded<DWORD>(WAIT_FAILED, [&] { return MessageSystem::instance().waitForIdle(threadId, milliseconds); });
}

// Until finish has stored a code the answer is STILL_ACTIVE (259). A routine that itself returns
// 259 looks the same, so only a wait on the handle proves the end.
extern "C" BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    return guarded<BOOL>(FALSE, [&] {
        const auto thread = win32::HandleTable::instance().thread(hThread);
        if (!thread || lpExitCode == nullptr) {
            ::SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        *lpExitCode = thread->exitCode().value_or(STILL_ACTIVE);
        return TRUE;
    });
}

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
    return guarded<BOOL>(FALSE, [&] {
        if (win32::HandleTable::instance().close(hObject)) return TRUE;
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    });
}

extern "C" DWORD WINAPI GetCurrentThreadId(void) {
    return win32::currentThreadId();
}

extern "C" DWORD WINAPI GetCurrentProcessId(void) {
    return static_cast<DWORD>(::getpid());
}

extern "C" void WINAPI Sleep(DWORD dwMilliseconds) {
    guardedVoid([&] {
        if (dwMilliseconds == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    });
}

extern "C" DWORD WINAPI GetTickCount(void) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cut to 32 bits makes the count wrap about every 49.7 days. Unsigned subtraction still
    // gives the right span: from 0xFFFFFFF0 to 0x00000010 is 0x20, or 32 ms.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

extern "C" DWORD WINAPI TlsAlloc(void) {
    return guarded<DWORD>(TLS_OUT_OF_INDEXES, [] {
        const DWORD index = win32::TlsSlots::instance().allocate();
        if (index == TLS_OUT_OF_INDEXES) ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return index;
    });
}

extern "C" BOOL WINAPI TlsFree(DWORD dwTlsIndex) {
    if (win32::TlsSlots::instance().release(dwTlsIndex)) return TRUE;
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

extern "C" LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex) {
    // Checked apart from the read, since get returns just the value and a null there is a valid
    // answer.
    if (!win32::TlsSlots::valid(dwTlsIndex)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A null value is told apart from a failure by the cleared last error, as on Win32.
    ::SetLastError(ERROR_SUCCESS);
    return win32::TlsSlots::instance().get(dwTlsIndex);
}

extern "C" BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
    return guarded<BOOL>(FALSE, [&] {
        if (win32::TlsSlots::instance().set(dwTlsIndex, lpTlsValue)) return TRUE;
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    });
}

extern "C" LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value) {
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

extern "C" LONG WINAPI InterlockedIncrement(LONG volatile* Addend) {
    // Gives the new value, unlike InterlockedExchange, which gives the old one; a count that
    // InterlockedDecrement brings to 0 is thus seen by exactly one caller.
    return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

extern "C" LONG WINAPI InterlockedDecrement(LONG volatile* Addend) {
    return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

extern "C" LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand) {
    // On a mismatch the builtin writes the current value into Comperand; on a match Comperand
    // already equals the old value, so returning it is right both ways. With Comperand 5 and
    // Exchange 9, a target of 5 becomes 9 and 5 is returned; a target of 7 stays and 7 is
    // returned. The false asks for the strong form, as a spurious failure would look like a
    // successful swap.
    __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comperand;
}

// Win32 cannot fail to initialise a critical section; running out of memory here ends the process.
extern "C" void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    *lpCriticalSection = CRITICAL_SECTION{};
    lpCriticalSection->LockSemaphore = new (std::nothrow) std::recursive_mutex;
    if (lpCriticalSection->LockSemaphore == nullptr) std::abort();
}

extern "C" void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    lockOf(lpCriticalSection)->lock();
}

extern "C" BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // Also TRUE when the calling thread already holds the section; that entry too needs its own
    // LeaveCriticalSection.
    return lockOf(lpCriticalSection)->try_lock() ? TRUE : FALSE;
}

extern "C" void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    lockOf(lpCriticalSection)->unlock();
}

// No thread may hold or wait for the section now. The field is nulled, so a repeated delete does
// nothing, but entering again needs a new InitializeCriticalSection.
extern "C" void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    delete lockOf(lpCriticalSection);
    lpCriticalSection->LockSemaphore = nullptr;
}
