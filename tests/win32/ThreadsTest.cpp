// Threads, TLS slots, interlocked operations and critical sections.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/Settings.h"

namespace {

// Checks the Win32 calls for threads, message waits, thread-local slots, interlocked arithmetic,
// critical sections and library loading by comparing return values and last errors with fixed
// expectations. Thread routines take a pointer to a struct on the test's stack and leave their
// findings there; the test reads them after waiting for the thread to end, so the struct has to
// outlive the thread. Latches hold threads at known points, which keeps the outcomes independent
// of timing. The loader test collects attach and detach events through a host export that the
// loaded module looks up by name.
struct Gate {
    std::latch open{1};
    DWORD seenId = 0;
};

DWORD WINAPI waitAtGate(LPVOID parameter) {
    auto* gate = static_cast<Gate*>(parameter);
    gate->seenId = ::GetCurrentThreadId();
    gate->open.wait();
    return 17;
}

TEST(Threads, HandleSignalsTheEndWithTheExitCode) {
    Gate gate;
    DWORD id = 0;
    const HANDLE thread = ::CreateThread(nullptr, 0, waitAtGate, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    // A zero timeout only polls. The closed gate keeps the thread from returning, so this times
    // out however the threads are scheduled.
    EXPECT_EQ(::WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    EXPECT_TRUE(::GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

    gate.open.count_down();
    EXPECT_EQ(::WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    // An ended thread's handle stays signaled: the first wait does not use the signal up.
    EXPECT_EQ(::WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(::GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 17u);
    // Reading seenId needs no lock here, because the thread wrote it before ending and the wait
    // above has seen that end.
    EXPECT_EQ(gate.seenId, id);
    EXPECT_NE(id, ::GetCurrentThreadId());
    EXPECT_TRUE(::CloseHandle(thread));
    EXPECT_FALSE(::CloseHandle(thread));
    EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_FAILED);
}

DWORD WINAPI endAtOnce(LPVOID) {
    return 0;
}

// The waits that the plug-in's Stop makes: for the worker's end, with sent messages in the mask.
TEST(Threads, MsgWaitReturnsForTheFirstEndedThreadAndNotForPostedMessages) {
    Gate gate;
    const HANDLE running = ::CreateThread(nullptr, 0, waitAtGate, &gate, 0, nullptr);
    const HANDLE ended = ::CreateThread(nullptr, 0, endAtOnce, nullptr, 0, nullptr);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(ended, nullptr);
    ASSERT_EQ(::WaitForSingleObject(ended, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    // Not input of the mask below.
    ASSERT_TRUE(::PostMessageA(nullptr, WM_APP, 0, 0));

    const HANDLE both[] = {running, ended};
    // The result carries the index of the signaled handle: ended sits at index 1, so WAIT_OBJECT_0
    // + 1 comes back although running, at index 0, is still blocked at its gate.
    EXPECT_EQ(::MsgWaitForMultipleObjects(2, both, FALSE, INFINITE, QS_SENDMESSAGE),
              static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &running, FALSE, 0, QS_SENDMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &running, FALSE, 20, QS_SENDMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));

    // Lets the wait below begin before the thread ends; either order must return WAIT_OBJECT_0.
    std::thread releaser([&] {
        ::Sleep(20);
        gate.open.count_down();
    });
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &running, FALSE, INFINITE, QS_SENDMESSAGE),
              static_cast<DWORD>(WAIT_OBJECT_0));
    releaser.join();

    MSG message;
    // The posted message is still in this thread's queue, so the waits neither returned for it nor
    // consumed it. Removing it also keeps it from reaching a later test on the same thread.
    EXPECT_TRUE(::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    ::CloseHandle(running);
    ::CloseHandle(ended);
}

// Each case puts an already ended thread in the handles where it passes any, so a call that
// skipped the argument check would have a signaled handle to report instead of WAIT_FAILED. In the
// first case that handle even comes before the unknown one.
TEST(Threads, MsgWaitRefusesBadArguments) {
    const HANDLE ended = ::CreateThread(nullptr, 0, endAtOnce, nullptr, 0, nullptr);
    ASSERT_NE(ended, nullptr);
    const HANDLE unknown = reinterpret_cast<HANDLE>(0x3);
    const HANDLE withUnknown[] = {ended, unknown};
    // The message queue takes one of the MAXIMUM_WAIT_OBJECTS places, so a message wait accepts at
    // most one handle fewer than that. This array is exactly one too long.
    const std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS, ended);
    struct Case {
        const char* name;
        DWORD count;
        const HANDLE* handles;
        BOOL waitAll;
        DWORD error;
    };
    for (const Case& c : {Case{"unknown handle", 2, withUnknown, FALSE, ERROR_INVALID_HANDLE},
                          Case{"no handle array", 1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
                          Case{"no place left for the queue", MAXIMUM_WAIT_OBJECTS, tooMany.data(), FALSE,
                               ERROR_INVALID_PARAMETER},
                          Case{"waiting for all", 1, &ended, TRUE, ERROR_INVALID_PARAMETER}}) {
        ::SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(::MsgWaitForMultipleObjects(c.count, c.handles, c.waitAll, INFINITE, QS_ALLINPUT), WAIT_FAILED)
            << c.name;
        EXPECT_EQ(::GetLastError(), c.error) << c.name;
    }
    ::CloseHandle(ended);
}

struct TlsCase {
    DWORD slot;
    // Starts as a non-null marker, so the later check for null passes only if the thread really
    // read an empty slot.
    void* seenBefore = reinterpret_cast<void*>(1);
    void* seenAfter = nullptr;
};

DWORD WINAPI useOwnTlsValue(LPVOID parameter) {
    auto* tls = static_cast<TlsCase*>(parameter);
    tls->seenBefore = ::TlsGetValue(tls->slot);
    ::TlsSetValue(tls->slot, tls);
    tls->seenAfter = ::TlsGetValue(tls->slot);
    return 0;
}

TEST(Threads, TlsValuesArePerThread) {
    const DWORD slot = ::TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 0;
    ASSERT_TRUE(::TlsSetValue(slot, &mine));

    TlsCase cases[2] = {{slot}, {slot}};
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i) threads[i] = ::CreateThread(nullptr, 0, useOwnTlsValue, &cases[i], 0, nullptr);
    for (HANDLE thread : threads) {
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
    }
    for (const TlsCase& seen : cases) {
        EXPECT_EQ(seen.seenBefore, nullptr);
        // The thread stored the address of its own TlsCase, so each element must hold a pointer to
        // itself. A slot shared between threads could show the other element or the test's own
        // value.
        EXPECT_EQ(seen.seenAfter, &seen);
    }
    EXPECT_EQ(::TlsGetValue(slot), &mine);
    EXPECT_TRUE(::TlsFree(slot));
}

TEST(Tls, AReusedIndexStartsNull) {
    const DWORD first = ::TlsAlloc();
    int value = 0;
    ::TlsSetValue(first, &value);
    ASSERT_TRUE(::TlsFree(first));
    EXPECT_FALSE(::TlsFree(first));
    const DWORD again = ::TlsAlloc();
    // Expects the index just freed to be handed out again; only then does the null check below
    // show that the old pointer was cleared.
    EXPECT_EQ(again, first);
    ::SetLastError(ERROR_INVALID_HANDLE);
    EXPECT_EQ(::TlsGetValue(again), nullptr);
    // A successful TlsGetValue resets the last error, which is how a caller tells a stored null
    // from a failure. The error set beforehand makes that reset visible.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    ::TlsFree(again);
}

TEST(Tls, RunsOutOfIndexesAndRefusesBadOnes) {
    std::vector<DWORD> taken;
    for (DWORD slot; (slot = ::TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(slot);
    EXPECT_GE(taken.size(), 64u);
    // Gives every index back, since later tests in the same process would otherwise find none
    // left.
    for (DWORD slot : taken) ::TlsFree(slot);
    EXPECT_FALSE(::TlsSetValue(TLS_OUT_OF_INDEXES, nullptr));
    EXPECT_EQ(::TlsGetValue(TLS_OUT_OF_INDEXES), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The two counters are protected differently: counter changes through interlocked calls alone,
// while guarded is a plain long that threads touch only inside lock. The section must be
// initialized before the first thread starts and deleted after the last has ended.
struct Shared {
    LONG volatile counter = 0;
    CRITICAL_SECTION lock;
    long guarded = 0;
};

constexpr int kThreads = 4;
constexpr int kRounds = 10000;

DWORD WINAPI hammer(LPVOID parameter) {
    auto* shared = static_cast<Shared*>(parameter);
    for (int i = 0; i < kRounds; ++i) {
        ::InterlockedIncrement(&shared->counter);
        ::EnterCriticalSection(&shared->lock);
        ::EnterCriticalSection(&shared->lock);  // recursive, as on Win32
        // The section is held twice here, and it becomes free for other threads only after both
        // leaves.
        ++shared->guarded;
        ::LeaveCriticalSection(&shared->lock);
        ::LeaveCriticalSection(&shared->lock);
        ::InterlockedDecrement(&shared->counter);
        ::InterlockedIncrement(&shared->counter);
    }
    return 0;
}

TEST(Threads, InterlockedAndCriticalSectionsKeepCountsExact) {
    Shared shared;
    ::InitializeCriticalSection(&shared.lock);
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i) threads.push_back(::CreateThread(nullptr, 0, hammer, &shared, 0, nullptr));
    for (HANDLE thread : threads) {
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
    }
    // Each round adds 1, takes 1 away and adds 1 again, a net gain of 1, so 4 threads of 10000
    // rounds give 40000. A lost update in either direction would change the sum.
    EXPECT_EQ(shared.counter, kThreads * kRounds);
    EXPECT_EQ(shared.guarded, kThreads * kRounds);
    ::DeleteCriticalSection(&shared.lock);
}

TEST(Interlocked, ReturnsWhatWin32Returns) {
    LONG volatile value = 1;
    EXPECT_EQ(::InterlockedExchange(&value, 0), 1);  // the old value
    EXPECT_EQ(::InterlockedExchange(&value, 0), 0);
    EXPECT_EQ(::InterlockedIncrement(&value), 1);  // the new value
    EXPECT_EQ(::InterlockedDecrement(&value), 0);
    EXPECT_EQ(::InterlockedDecrement(&value), -1);
    EXPECT_EQ(::InterlockedCompareExchange(&value, 5, 3), -1);  // no match: unchanged
    // The value is -1 and matches the comparand, so 5 is stored, yet the call returns the old -1.
    // The return value equals the comparand exactly when the exchange took place.
    EXPECT_EQ(::InterlockedCompareExchange(&value, 5, -1), -1);
    EXPECT_EQ(value, 5);
}

}  // namespace

namespace {

std::mutex eventsMutex;
std::vector<std::string> loaderEvents;

// Runs on whichever thread triggers the attach or detach, hence the lock. The text is copied into
// a std::string, because the pointer refers to a literal inside the module and would dangle once
// that is unloaded.
extern "C" void RecordLoaderEvent(const char* event) {
    std::lock_guard lock(eventsMutex);
    loaderEvents.emplace_back(event);
}

struct Loaders {
    // Must equal the number of threads the test starts: with fewer arrivals, the waiting threads
    // would never be released.
    std::latch allLoaded{8};
    std::atomic<int> loaded{0};
};

DWORD WINAPI loadHoldAndFree(LPVOID parameter) {
    auto* loaders = static_cast<Loaders*>(parameter);
    const HMODULE module = ::LoadLibraryA("probe.DLL");
    if (module != nullptr) ++loaders->loaded;
    // Holds every reference until all threads have tried to load. Without this, an early thread
    // could free the last reference and a later one would attach the module a second time. A
    // failed load arrives too, so it shows up as a wrong count rather than a hang.
    loaders->allLoaded.arrive_and_wait();
    ::FreeLibrary(module);
    return 0;
}

// The loader lock makes concurrent loads of one module attach it once and detach it once.
TEST(Threads, ConcurrentLoadsAttachOnceAndDetachOnce) {
    const win32::HostExport exports[] = {{"TestEvent", reinterpret_cast<FARPROC>(&RecordLoaderEvent)}};
    // The export and the folder have to be in place before the threads start, since the module
    // looks up "TestEvent" during its attach and drops the event if it finds nothing.
    win32::setHostExports(exports);
    win32::setLibraryFolder(TEST_MODULE_DIR);
    loaderEvents.clear();
    Loaders loaders;
    std::vector<HANDLE> threads;
    for (int i = 0; i < 8; ++i) threads.push_back(::CreateThread(nullptr, 0, loadHoldAndFree, &loaders, 0, nullptr));
    for (HANDLE thread : threads) {
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
    }
    EXPECT_EQ(loaders.loaded, 8);
    // Eight loads and eight frees must leave exactly these two entries, in this order. All threads
    // have ended, so the list is read without the mutex.
    EXPECT_EQ(loaderEvents, (std::vector<std::string>{"Probe attach", "Probe detach"}));
    EXPECT_EQ(::GetModuleHandleA("Probe.dll"), nullptr);
    win32::setHostExports({});
    win32::setLibraryFolder({});
}

}  // namespace
