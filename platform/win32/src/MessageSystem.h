// Window classes, windows and the message queue of each thread, behind one lock.
//
// A window belongs to the thread that made it. SendMessageA to a window of another thread queues
// the message there, wakes that thread and waits for the answer; while it waits, the sending thread
// answers what other threads send to it, so two threads that send to each other do not deadlock.
// A thread that ends takes its windows with it, and what was sent to them is answered with 0.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ThreadObject.h"
#include "WindowRecords.h"

namespace win32 {

class MessageSystem final {
public:
    static MessageSystem& instance();

    ATOM registerClass(LPCSTR name, HINSTANCE instance, WNDPROC procedure, UINT style);
    bool unregisterClass(LPCSTR name, HINSTANCE instance);
    // The classes of a module that is being unloaded: their procedures are about to go.
    void unregisterClassesOf(HINSTANCE instance);

    HWND createWindow(const CREATESTRUCTA& create);
    bool destroyWindow(HWND window);
    bool isWindow(HWND window);

    // The window's fields, read or changed under the lock; false for an unknown window.
    template <class Body>
    bool withWindow(HWND window, Body&& body) {
        std::lock_guard lock(m_mutex);
        const auto found = m_windows.find(window);
        if (found == m_windows.end()) return false;
        body(found->second);
        return true;
    }

    LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool postToThread(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam);
    void postQuit(int exitCode);
    // -1 for a filter window that is not one of the thread's; else whether a message was taken.
    int get(MSG& message, HWND filter, UINT first, UINT last, bool remove, bool wait);
    LRESULT dispatch(const MSG& message);

    // Waits until one of the threads has ended (WAIT_OBJECT_0 + the index of the first that has)
    // or input of the wake mask is in the calling thread's queue (WAIT_OBJECT_0 + their count),
    // else WAIT_TIMEOUT. Nothing is served or taken from the queue.
    DWORD waitForThreadsOrInput(const std::vector<std::shared_ptr<ThreadObject>>& threads, DWORD milliseconds,
                                DWORD wakeMask);
    // A thread has ended: those waiting in waitForThreadsOrInput look again.
    void threadEnded();
    // Waits until the thread waits in GetMessageA with an empty queue (WAIT_OBJECT_0), serving
    // what is sent to the calling thread meanwhile; WAIT_TIMEOUT, or WAIT_FAILED when the thread
    // has no queue (never had one or has ended) or is the calling thread.
    DWORD waitForIdle(DWORD thread, DWORD milliseconds);
    // Top-level windows (parent null), message-only windows (HWND_MESSAGE) or the children of a
    // window, in the order they were made: the first after `after` (null: from the start) of the
    // class (name or atom; null: any) and title (null: any).
    HWND findWindow(HWND parent, HWND after, LPCSTR className, LPCSTR title);

    // Ends the calling thread's queue: its windows are destroyed without messages, what was sent
    // to them is answered with 0 and what was posted is dropped.
    void endThread();

private:
    MessageSystem() = default;
    std::shared_ptr<ThreadQueue> queueOf(DWORD thread);
    const WindowClass* findClass(LPCSTR name, HINSTANCE instance) const;
    bool isWithin(HWND window, HWND ancestor) const;
    void serveOneSent(std::unique_lock<std::mutex>& lock, ThreadQueue& queue);
    // Wakes the waits that watch other threads.
    void wakeWatchers();
    // Runs the window's procedure on the calling thread, with the lock released meanwhile.
    LRESULT deliver(std::unique_lock<std::mutex>& lock, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void forget(HWND window);

    std::mutex m_mutex;
    std::vector<WindowClass> m_classes;
    std::map<HWND, Window> m_windows;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> m_queues;
    ATOM m_lastAtom = 0xC000;
    uintptr_t m_lastWindow = 0x10000;
};

}  // namespace win32
