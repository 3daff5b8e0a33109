// The message system: classes, windows, per-thread queues, sent and posted messages.
#include "MessageSystem.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "AsciiCase.h"
#include "MenuTable.h"
#include "ThreadIdentity.h"

namespace win32 {

namespace {

// The filter value -1 asks get() for messages posted to the thread itself, those without a window.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(-1);

// A class name below 0x10000 is an atom (MAKEINTATOM), as on Win32.
bool isAtom(LPCSTR name) {
    return reinterpret_cast<uintptr_t>(name) < 0x10000;
}

bool inRange(UINT message, UINT first, UINT last) {
    // Two zeros mean no range at all; otherwise both ends belong to it, so 0x100 to 0x108 lets
    // 0x108 through.
    return (first == 0 && last == 0) || (first <= message && message <= last);
}

// A sent message counts until it is served; a posted one only until the thread next looks at its
// queue, so that a message left there does not wake the waiter again and again.
bool hasInput(const ThreadQueue& queue, DWORD wakeMask) {
    return ((wakeMask & QS_SENDMESSAGE) && !queue.sent.empty()) || ((wakeMask & QS_POSTMESSAGE) && queue.newPosted);
}

// Blocked in GetMessageA with nothing in its queue: what WaitForInputIdle waits for.
bool isIdle(const ThreadQueue& queue) {
    // The flag alone is not enough: it stays set from the moment a message is queued until the
    // blocked thread runs again, and in between the thread is no longer idle.
    return queue.waitsForMessages && queue.sent.empty() && queue.posted.empty() && !queue.quit;
}

// Threads that end without going through CreateThread's end (the main thread, std::thread) still
// give up their windows when their thread-local objects go.
struct ThreadEnd {
    // Set by queueOf when the thread gets its queue, so a thread without one leaves the message
    // system alone at its end.
    bool armed = false;
    ~ThreadEnd() {
        if (armed) MessageSystem::instance().endThread();
    }
};
thread_local ThreadEnd threadEnd;

}  // namespace

MessageSystem& MessageSystem::instance() {
    // Never destroyed: threads that end after main() still end their queues here.
    static MessageSystem* system = new MessageSystem;
    return *system;
}

// The caller holds m_mutex. The shared pointer keeps the queue usable for a sender or a waiter
// even after endThread has taken it out of the map.
std::shared_ptr<ThreadQueue> MessageSystem::queueOf(DWORD thread) {
    auto& queue = m_queues[thread];
    if (!queue) {
        queue = std::make_shared<ThreadQueue>();
        // threadEnd is thread-local, so the running thread can arm its own cleanup and no other's.
        if (thread == currentThreadId()) threadEnd.armed = true;
    }
    return queue;
}

ATOM MessageSystem::registerClass(LPCSTR name, HINSTANCE instance, WNDPROC procedure, UINT style) {
    // The order of the tests matters: an atom is a small number in a pointer's place and must be
    // ruled out before the name's first character is read.
    if (name == nullptr || isAtom(name) || *name == '\0' || procedure == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(m_mutex);
    if (findClass(name, instance) != nullptr) {
        ::SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    m_classes.push_back({++m_lastAtom, name, instance, procedure, style});
    return m_lastAtom;
}

// The caller holds m_mutex. The result points into m_classes, so take what is needed from it
// before the lock is released or the classes change.
const WindowClass* MessageSystem::findClass(LPCSTR name, HINSTANCE instance) const {
    const auto matches = [&](const WindowClass& c) {
        return isAtom(name) ? c.atom == reinterpret_cast<uintptr_t>(name) : equalIgnoringCase(c.name, name);
    };
    // A module's own class first, then one registered for every module.
    for (const auto& c : m_classes)
        if (matches(c) && c.instance == instance) return &c;
    for (const auto& c : m_classes)
        if (matches(c) && (c.style & CS_GLOBALCLASS)) return &c;
    return nullptr;
}

bool MessageSystem::unregisterClass(LPCSTR name, HINSTANCE instance) {
    std::lock_guard lock(m_mutex);
    const WindowClass* found = name == nullptr ? nullptr : findClass(name, instance);
    // findClass may answer with another module's global class, which this instance may not remove.
    if (found == nullptr || found->instance != instance) {
        ::SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    // Copied out because the erase below destroys the class that found points to.
    const ATOM atom = found->atom;
    if (std::any_of(m_windows.begin(), m_windows.end(), [&](const auto& w) { return w.second.atom == atom; })) {
        ::SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return false;
    }
    std::erase_if(m_classes, [&](const WindowClass& c) { return c.atom == atom; });
    return true;
}

void MessageSystem::unregisterClassesOf(HINSTANCE instance) {
    std::lock_guard lock(m_mutex);
    // The match is on the instance alone, so the global classes this module registered go too.
    std::erase_if(m_classes, [&](const WindowClass& c) { return c.instance == instance; });
}

// Records the window first and then sends it WM_NCCREATE and WM_CREATE, so the procedure can
// already use the handle. Either message can refuse the window, which is then destroyed and
// answered with null. Both run on the creating thread, which owns the window from then on.
HWND MessageSystem::createWindow(const CREATESTRUCTA& create) {
    std::unique_lock lock(m_mutex);
    const WindowClass* windowClass = create.lpszClass == nullptr ? nullptr : findClass(create.lpszClass, create.hInstance);
    if (windowClass == nullptr) {
        ::SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A message-only window is stored without a parent and marked by a flag, which findWindow uses
    // to keep it apart from top-level windows.
    const HWND parent = create.hwndParent == HWND_MESSAGE ? nullptr : create.hwndParent;
    if (parent != nullptr && m_windows.count(parent) == 0) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const DWORD thread = currentThreadId();
    // The queue must exist before the window does: send() looks up the queue of a window's thread
    // without a check.
    queueOf(thread);
    m_lastWindow += 0x10;
    const auto window = reinterpret_cast<HWND>(m_lastWindow);
    const DWORD style = static_cast<DWORD>(create.style);
    // For a child window the menu argument is its id, not a menu.
    const HMENU menu = (style & WS_CHILD) ? nullptr : create.hMenu;
    // The procedure is copied into the record, so deliver() does not need the class. This is also
    // the last use of windowClass before the lock is released.
    Window record{thread, windowClass->atom, windowClass->procedure, create.hInstance, parent, menu};
    record.messageOnly = create.hwndParent == HWND_MESSAGE;
    record.enabled = (style & WS_DISABLED) == 0;
    record.visible = (style & WS_VISIBLE) != 0;
    m_windows.emplace(window, std::move(record));
    const auto parameter = reinterpret_cast<LPARAM>(&create);
    if (deliver(lock, window, WM_NCCREATE, 0, parameter) == FALSE ||
        deliver(lock, window, WM_CREATE, 0, parameter) == -1) {
        // destroyWindow takes the same mutex, which is not recursive.
        lock.unlock();
        destroyWindow(window);
        return nullptr;
    }
    return window;
}

// The window's own WM_DESTROY comes first, then the children are destroyed, then WM_NCDESTROY
// follows and the record goes. The lock is released while procedures run, so the iterator found is
// not used after the first delivery.
bool MessageSystem::destroyWindow(HWND window) {
    std::unique_lock lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (found->second.thread != currentThreadId()) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // A procedure may call this again for the same window while handling WM_DESTROY; the flag ends
    // that second call at once with success.
    if (found->second.destroying) return true;
    found->second.destroying = true;
    deliver(lock, window, WM_DESTROY, 0, 0);
    // The children are collected first because destroying one changes m_windows and needs the lock
    // free.
    std::vector<HWND> children;
    for (const auto& [handle, w] : m_windows)
        if (w.parent == window) children.push_back(handle);
    lock.unlock();
    for (HWND child : children) destroyWindow(child);
    lock.lock();
    deliver(lock, window, WM_NCDESTROY, 0, 0);
    // Comes after WM_NCDESTROY because deliver() finds the procedure through the record.
    forget(window);
    return true;
}

// Runs no procedure, and the caller holds m_mutex. The menu table's lock is taken inside it, so
// code holding that lock must not call into the message system.
void MessageSystem::forget(HWND window) {
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) return;
    // Posted messages for the window are dropped, so get() does not return them later. Sent ones
    // stay queued, as their senders still wait for an answer.
    if (const auto queue = m_queues.find(found->second.thread); queue != m_queues.end())
        std::erase_if(queue->second->posted, [&](const MSG& m) { return m.hwnd == window; });
    // A window's menu goes with it, as on Win32.
    if (found->second.menu != nullptr) MenuTable::instance().destroy(found->second.menu);
    m_windows.erase(found);
}

bool MessageSystem::isWindow(HWND window) {
    std::lock_guard lock(m_mutex);
    return m_windows.count(window) == 1;
}

// Calls the procedure with the lock released, since it may send, post, create or destroy windows
// itself. On return the lock is held again, but windows, classes and queues may have changed, so
// callers must look things up anew. A window that is gone or belongs to another thread answers 0.
LRESULT MessageSystem::deliver(std::unique_lock<std::mutex>& lock, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) {
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || found->second.thread != currentThreadId()) return 0;
    const WNDPROC procedure = found->second.procedure;
    lock.unlock();
    const LRESULT result = procedure(window, message, wParam, lParam);
    lock.lock();
    return result;
}

// A window of the same thread is called directly. For another thread's window the message goes
// into that thread's queue, and the sender blocks until the owner serves it in get(),
// waitForIdle() or its own send(), or until the owner ends.
LRESULT MessageSystem::send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::unique_lock lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const DWORD self = currentThreadId();
    if (found->second.thread == self) return deliver(lock, window, message, wParam, lParam);

    const auto target = m_queues.at(found->second.thread);
    const auto sender = queueOf(self);
    const auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam, sender});
    target->sent.push_back(sent);
    target->wake.notify_all();
    // While it waits, the sender serves what is sent to it. Otherwise two threads sending to each
    // other would both wait forever. The wake signal has other causes too, so the loop goes by
    // answered alone.
    while (!sent->answered) {
        if (!sender->sent.empty())
            serveOneSent(lock, *sender);
        else
            sender->wake.wait(lock);
    }
    return sent->result;
}

// Needs a queue with at least one sent message and the lock held. The message is taken out before
// delivery because the procedure may come back here and serve the next one.
void MessageSystem::serveOneSent(std::unique_lock<std::mutex>& lock, ThreadQueue& queue) {
    const auto sent = std::move(queue.sent.front());
    queue.sent.pop_front();
    // A window destroyed since the message was sent answers 0.
    sent->result = deliver(lock, sent->window, sent->message, sent->wParam, sent->lParam);
    sent->answered = true;
    sent->sender->wake.notify_all();
}

bool MessageSystem::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_mutex);
    // Without a window the message goes to the calling thread's own queue, which is made if need
    // be.
    DWORD thread = currentThreadId();
    if (window != nullptr) {
        const auto found = m_windows.find(window);
        if (found == m_windows.end()) {
            ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        thread = found->second.thread;
    }
    const auto queue = queueOf(thread);
    queue->posted.push_back(MSG{window, message, wParam, lParam, ::GetTickCount(), {0, 0}});
    queue->newPosted = true;
    queue->wake.notify_all();
    return true;
}

bool MessageSystem::postToThread(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_mutex);
    // Unlike post(), this makes no queue: a thread that has none yet is an error.
    const auto found = m_queues.find(thread);
    if (found == m_queues.end()) {
        ::SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    found->second->posted.push_back(MSG{nullptr, message, wParam, lParam, ::GetTickCount(), {0, 0}});
    found->second->newPosted = true;
    found->second->wake.notify_all();
    return true;
}

void MessageSystem::postQuit(int exitCode) {
    std::lock_guard lock(m_mutex);
    const auto queue = queueOf(currentThreadId());
    // Quitting is a flag and not a queued message, which lets messages posted later still be taken
    // before WM_QUIT. A second call replaces the exit code.
    queue->quit = true;
    queue->quitCode = exitCode;
    queue->newPosted = true;
    queue->wake.notify_all();
}

// Follows the parents upwards, so a filter on a window also lets through the messages of its
// children and their children. A message without a window is within none.
bool MessageSystem::isWithin(HWND window, HWND ancestor) const {
    for (HWND current = window; current != nullptr;) {
        if (current == ancestor) return true;
        const auto found = m_windows.find(current);
        current = found == m_windows.end() ? nullptr : found->second.parent;
    }
    return false;
}

// Answers 1 with a message, 0 when there is none and wait is false, and -1 when the filter is not
// a window of this thread. WM_QUIT also counts as 1, so the caller must look at the message
// itself.
int MessageSystem::get(MSG& message, HWND filter, UINT first, UINT last, bool remove, bool wait) {
    std::unique_lock lock(m_mutex);
    const DWORD self = currentThreadId();
    if (filter != nullptr && filter != kThreadMessagesOnly) {
        const auto found = m_windows.find(filter);
        if (found == m_windows.end() || found->second.thread != self) {
            ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
    }
    const auto queue = queueOf(self);
    const auto matches = [&](const MSG& m) {
        const bool forWindow = filter == nullptr || (filter == kThreadMessagesOnly ? m.hwnd == nullptr
                                                                                   : isWithin(m.hwnd, filter));
        return forWindow && inRange(m.message, first, last);
    };
    for (;;) {
        // Sent messages are answered first, and never returned.
        while (!queue->sent.empty()) serveOneSent(lock, *queue);
        // From here to the wait the lock stays held, so a message cannot be queued unseen between
        // the search and the sleep.
        queue->newPosted = false;
        if (const auto found = std::find_if(queue->posted.begin(), queue->posted.end(), matches);
            found != queue->posted.end()) {
            message = *found;
            if (remove) queue->posted.erase(found);
            return 1;
        }
        // WM_QUIT comes once the posted messages are taken, whatever the filter.
        if (queue->quit) {
            message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, ::GetTickCount(), {0, 0}};
            // A look without removal leaves the flag set, so WM_QUIT is found again next time.
            if (remove) queue->quit = false;
            return 1;
        }
        if (!wait) return 0;
        // The flag must be set before the watchers are woken, or waitForIdle would look, find the
        // thread busy and sleep on.
        queue->waitsForMessages = true;
        wakeWatchers();
        queue->wake.wait(lock);
        queue->waitsForMessages = false;
    }
}

LRESULT MessageSystem::dispatch(const MSG& message) {
    if (message.hwnd == nullptr) return 0;
    std::unique_lock lock(m_mutex);
    const auto found = m_windows.find(message.hwnd);
    if (found == m_windows.end() || found->second.thread != currentThreadId()) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return deliver(lock, message.hwnd, message.message, message.wParam, message.lParam);
}

DWORD MessageSystem::waitForThreadsOrInput(const std::vector<std::shared_ptr<ThreadObject>>& threads,
                                           DWORD milliseconds, DWORD wakeMask) {
    // A fixed deadline, so wakes that bring no result do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(m_mutex);
    const auto queue = queueOf(currentThreadId());
    std::optional<DWORD> result;
    // Under the lock, so that neither an ending thread (threadEnded) nor new input (which is
    // queued under the lock) can slip in between this look and the wait.
    const auto ready = [&] {
        // The lowest ended thread wins, and threads go before input. With three threads, the
        // second one's end gives WAIT_OBJECT_0 + 1 and input gives WAIT_OBJECT_0 + 3. Sent
        // messages are reported here but not served.
        for (size_t i = 0; i < threads.size() && !result; ++i)
            if (threads[i]->exitCode()) result = WAIT_OBJECT_0 + static_cast<DWORD>(i);
        if (!result && hasInput(*queue, wakeMask)) result = WAIT_OBJECT_0 + static_cast<DWORD>(threads.size());
        return result.has_value();
    };
    // A count and not a flag, because waits can nest: a procedure served inside waitForIdle may
    // start another wait on the same queue.
    ++queue->watchesThreads;
    if (milliseconds == INFINITE)
        queue->wake.wait(lock, ready);
    else
        queue->wake.wait_until(lock, deadline, ready);
    --queue->watchesThreads;
    return result.value_or(WAIT_TIMEOUT);
}

void MessageSystem::threadEnded() {
    // The thread's exit code must be set before this call. A watcher that wakes and finds none
    // goes back to sleep.
    std::lock_guard lock(m_mutex);
    wakeWatchers();
}

void MessageSystem::wakeWatchers() {
    for (const auto& [id, queue] : m_queues)
        if (queue->watchesThreads > 0) queue->wake.notify_all();
}

DWORD MessageSystem::waitForIdle(DWORD thread, DWORD milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(m_mutex);
    const DWORD self = currentThreadId();
    // A thread waiting here is not blocked in get(), so it could not see itself fall idle.
    if (thread == self) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const auto queue = queueOf(self);
    ++queue->watchesThreads;
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        // What the other thread sends here may be what it waits for before it can fall idle.
        if (!queue->sent.empty()) {
            serveOneSent(lock, *queue);
            continue;
        }
        // Looked up in each round, because the lock was released in between and the thread may
        // have ended and taken its queue along.
        const auto other = m_queues.find(thread);
        if (other == m_queues.end()) {
            ::SetLastError(ERROR_INVALID_THREAD_ID);
            result = WAIT_FAILED;
            break;
        }
        if (isIdle(*other->second)) {
            result = WAIT_OBJECT_0;
            break;
        }
        if (milliseconds == INFINITE)
            queue->wake.wait(lock);
        else if (queue->wake.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    }
    --queue->watchesThreads;
    return result;
}

HWND MessageSystem::findWindow(HWND parent, HWND after, LPCSTR className, LPCSTR title) {
    std::lock_guard lock(m_mutex);
    const bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly) parent = nullptr;
    if (parent != nullptr && m_windows.count(parent) == 0) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto classMatches = [&](ATOM atom) {
        if (className == nullptr) return true;
        if (isAtom(className)) return atom == reinterpret_cast<uintptr_t>(className);
        const auto c = std::find_if(m_classes.begin(), m_classes.end(), [&](const WindowClass& wc) { return wc.atom == atom; });
        return c != m_classes.end() && equalIgnoringCase(c->name, className);
    };
    // Handles grow as windows are made, so the map's order is the order of making.
    for (auto it = after == nullptr ? m_windows.begin() : m_windows.upper_bound(after); it != m_windows.end(); ++it) {
        const Window& w = it->second;
        if (w.parent != parent || w.messageOnly != messageOnly || w.destroying) continue;
        if (classMatches(w.atom) && (title == nullptr || equalIgnoringCase(w.text, title))) return it->first;
    }
    return nullptr;
}

void MessageSystem::endThread() {
    std::lock_guard lock(m_mutex);
    const DWORD self = currentThreadId();
    const auto found = m_queues.find(self);
    // Makes a second call harmless, such as the one from ThreadEnd after an explicit end.
    if (found == m_queues.end()) return;
    std::vector<HWND> windows;
    for (const auto& [handle, w] : m_windows)
        if (w.thread == self) windows.push_back(handle);
    // The windows go without WM_DESTROY or WM_NCDESTROY. They must go together with the queue
    // under one lock, as send() relies on a window's thread having a queue.
    for (HWND window : windows) forget(window);
    const auto queue = found->second;
    m_queues.erase(found);
    // Those waiting for this thread to fall idle wait no more.
    wakeWatchers();
    // Senders still waiting get 0, as nobody is left to serve them. The local shared pointer keeps
    // the queue alive for this after its removal from the map.
    for (const auto& sent : queue->sent) {
        sent->result = 0;
        sent->answered = true;
        sent->sender->wake.notify_all();
    }
    queue->sent.clear();
    threadEnd.armed = false;
}

}  // namespace win32
