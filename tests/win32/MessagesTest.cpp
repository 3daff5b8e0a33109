// Windows, queues and messages: creation, finding windows, posting and WM_QUIT, SendMessageA
// across threads, which must block until the target thread has run the window procedure, must
// serve what is sent to the waiting thread meanwhile, and must give up when the target thread is
// gone, and the wait for another thread to fall idle.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win32/ThreadIdle.h"

namespace {

// Exercises windows, message queues, sends between threads and the waits on them. A window made by
// makeWindow runs testProcedure, which looks up the test's Behaviour in the window's user data, so
// a test scripts its window with a lambda and then checks what the lambda recorded. WindowThread
// supplies a second thread that pumps messages, Unserved one that never does. The window keeps
// only a pointer to its Behaviour, which must therefore outlive it. In the tests with two threads,
// kAsk goes to the worker, kAskBack to the host, and kDone marks the end of a thread's work.
constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kAskBack = WM_APP + 2;
constexpr UINT kDone = WM_APP + 3;

// What a test window does with a message; nullopt hands it to DefWindowProcA.
using Behaviour = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

LRESULT CALLBACK testProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Storing the pointer here, in the first message of a creation, lets the Behaviour see
    // WM_NCCREATE itself as well.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    const auto* behaviour = reinterpret_cast<const Behaviour*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // The pointer is null for a window made without a Behaviour, and calling an empty
    // std::function would throw; both cases go to DefWindowProcA.
    if (behaviour != nullptr && *behaviour) {
        // The test is on the optional, not on the number, so an answer of 0 still counts as an
        // answer.
        if (const auto result = (*behaviour)(window, message, wParam, lParam)) return *result;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

HINSTANCE testInstance() {
    return ::GetModuleHandleA(nullptr);
}

void registerTestClass() {
    // The static runs the registration once per process, since a second one would fail with
    // ERROR_CLASS_ALREADY_EXISTS. Later calls only check the stored result.
    static const bool registered = [] {
        WNDCLASSEXA c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = testProcedure;
        c.hInstance = testInstance();
        c.lpszClassName = "TestWindow";
        return ::RegisterClassExA(&c) != 0;
    }();
    ASSERT_TRUE(registered);
}

// The cast only fits the void* creation parameter; testProcedure reads the pointer back as const.
// Passing nullptr gives a window with default behaviour.
HWND makeWindow(const Behaviour* behaviour) {
    return ::CreateWindowExA(0, "TestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, testInstance(),
                             const_cast<Behaviour*>(behaviour));
}

int pumpUntilQuit() {
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    // GetMessageA returned 0, so the message is WM_QUIT and wParam holds the code given to
    // PostQuitMessage, 3 for a WindowThread.
    return static_cast<int>(message.wParam);
}

// A thread with one test window and a message loop; optionally it first runs `before` (with the
// window made) without serving messages.
class WindowThread {
public:
    explicit WindowThread(Behaviour behaviour, std::function<void(HWND)> before = {})
        : m_behaviour([inner = std::move(behaviour)](HWND w, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
              // Done before the inner Behaviour is asked, so the loop ends even when that one
              // answers WM_DESTROY itself.
              if (m == WM_DESTROY) ::PostQuitMessage(3);
              return inner ? inner(w, m, wp, lp) : std::nullopt;
          }),
          m_before(std::move(before)) {
        registerTestClass();
        // The thread uses this object at once, which is why it starts in the body, when all
        // members are initialised.
        m_thread = ::CreateThread(nullptr, 0, &WindowThread::run, this, 0, &m_id);
        // Returns once m_window is set, so window() is usable right after construction. The
        // `before` function may still be running then.
        m_ready.wait();
    }
    // WM_CLOSE left to DefWindowProcA destroys the window, WM_DESTROY posts the quit and the loop
    // ends. A Behaviour that answered WM_CLOSE without destroying the window would leave the join
    // waiting forever.
    ~WindowThread() {
        ::PostMessageA(m_window, WM_CLOSE, 0, 0);
        // The thread uses the members, so it must have ended before they go.
        join();
        ::CloseHandle(m_thread);
    }
    void join() { ::WaitForSingleObject(m_thread, INFINITE); }
    HWND window() const { return m_window; }
    DWORD id() const { return m_id; }

private:
    static DWORD WINAPI run(LPVOID parameter) {
        auto* self = static_cast<WindowThread*>(parameter);
        // Made on the new thread, because a window belongs to the thread that creates it and its
        // messages go to that thread's queue.
        self->m_window = makeWindow(&self->m_behaviour);
        // Counted down before m_before runs; otherwise a `before` that waits for the test would
        // block the constructor and never be released.
        self->m_ready.count_down();
        if (self->m_before) self->m_before(self->m_window);
        return static_cast<DWORD>(pumpUntilQuit());
    }

    Behaviour m_behaviour;
    std::function<void(HWND)> m_before;
    std::latch m_ready{1};
    HWND m_window = nullptr;
    HANDLE m_thread = nullptr;
    DWORD m_id = 0;
};

TEST(Windows, CreationSendsNcCreateThenCreateWithTheCreationData) {
    registerTestClass();
    std::vector<UINT> seen;
    void* creationData = nullptr;
    // Answers nothing, so the default handling goes on and the creation succeeds.
    const Behaviour record = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        seen.push_back(message);
        if (message == WM_CREATE) creationData = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
        return std::nullopt;
    };
    const HWND window = makeWindow(&record);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    // makeWindow passes the Behaviour's own address as creation data, so that address must come
    // back.
    EXPECT_EQ(creationData, &record);
    EXPECT_EQ(::GetWindowThreadProcessId(window, nullptr), ::GetCurrentThreadId());

    seen.clear();
    EXPECT_TRUE(::DestroyWindow(window));
    // The order is the rule here: WM_NCDESTROY is the last message a window gets.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(::IsWindow(window));
}

TEST(Windows, CreateReturningMinusOneFailsTheCreation) {
    registerTestClass();
    const Behaviour refuse = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Answering -1 to WM_CREATE cancels the creation, so the caller gets a null handle.
        if (message == WM_CREATE) return -1;
        if (message == WM_DESTROY) return 0;
        return std::nullopt;
    };
    EXPECT_EQ(makeWindow(&refuse), nullptr);
}

TEST(Windows, ClassesAreFoundByNameIgnoringCaseAndModule) {
    registerTestClass();
    // Same module and the same name in capitals, so the registration clashes with that of
    // registerTestClass.
    WNDCLASSA again{};
    again.lpfnWndProc = testProcedure;
    again.hInstance = testInstance();
    again.lpszClassName = "TESTWINDOW";
    EXPECT_EQ(::RegisterClassA(&again), 0);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // Without creation data the user data stays null, and DefWindowProcA keeps the title that is
    // read back below. The count of 5 leaves out the NUL.
    const HWND window = ::CreateWindowExA(0, "testwindow", "title", 0, 0, 0, 0, 0, nullptr, nullptr, testInstance(), nullptr);
    ASSERT_NE(window, nullptr);
    char title[16];
    EXPECT_EQ(::GetWindowTextA(window, title, sizeof title), 5);
    EXPECT_STREQ(title, "title");
    ::DestroyWindow(window);

    // The class is registered for this program's module only, so the same name under another
    // handle is not found: case is ignored, the module is not.
    const auto otherModule = reinterpret_cast<HINSTANCE>(0x12340000);
    EXPECT_EQ(::CreateWindowExA(0, "TestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, otherModule, nullptr), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(::CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, testInstance(), nullptr), nullptr);
}

TEST(Messages, PostedMessagesComeInOrderAndWmQuitLast) {
    registerTestClass();
    std::vector<WPARAM> handled;
    // Records only kAsk, so other messages to the window cannot disturb the expected list.
    const Behaviour record = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == kAsk) handled.push_back(wParam);
        return std::nullopt;
    };
    const HWND window = makeWindow(&record);
    ::PostMessageA(window, kAsk, 1, 0);
    ::PostQuitMessage(9);
    ::PostMessageA(window, kAsk, 2, 0);
    ::PostThreadMessageA(::GetCurrentThreadId(), kAskBack, 3, 0);

    MSG peeked;
    // The filter reaches past the two kAsk messages queued earlier, and PM_NOREMOVE leaves the
    // message for the loop below.
    ASSERT_TRUE(::PeekMessageA(&peeked, nullptr, kAskBack, kAskBack, PM_NOREMOVE));  // filtered, left in place
    EXPECT_EQ(peeked.wParam, 3u);
    EXPECT_EQ(peeked.hwnd, nullptr);

    std::vector<UINT> threadMessages;
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0)) {
        // A message posted to a thread has no window, so no window procedure would see it; the
        // loop has to collect it itself.
        if (message.hwnd == nullptr) threadMessages.push_back(message.message);
        ::DispatchMessageA(&message);
    }
    // The quit was requested between the two kAsk posts and still comes after everything posted,
    // with its code 9.
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 9u);
    EXPECT_EQ(handled, (std::vector<WPARAM>{1, 2}));
    EXPECT_EQ(threadMessages, std::vector<UINT>{kAskBack});
    EXPECT_FALSE(::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));  // WM_QUIT came once
    ::DestroyWindow(window);
}

TEST(Messages, PostingToUnknownTargetsFails) {
    EXPECT_FALSE(::PostMessageA(reinterpret_cast<HWND>(0x7777), kAsk, 0, 0));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(::PostThreadMessageA(0x7ffffff0, kAsk, 0, 0));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    // SendMessageA has no separate failure result; an unknown window simply gives 0.
    EXPECT_EQ(::SendMessageA(reinterpret_cast<HWND>(0x7777), kAsk, 0, 0), 0);
}

TEST(Sending, ToAnotherThreadRunsThereAndWaitsForTheAnswer) {
    struct Answer {
        DWORD thread = 0;
        int value = 0;
    };
    WindowThread target([](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != kAsk) return std::nullopt;
        // Points to the sender's stack. That works because SendMessageA does not return before
        // this procedure has.
        auto* answer = reinterpret_cast<Answer*>(lParam);
        answer->thread = ::GetCurrentThreadId();
        answer->value = static_cast<int>(wParam) * 2;  // read after SendMessageA, with no other sync
        return 100 + static_cast<LRESULT>(wParam);
    });
    for (WPARAM i = 1; i <= 50; ++i) {
        Answer answer;
        // For i = 3 the procedure stores 6 and returns 103. The id check proves that it ran on the
        // target's thread, not on this one.
        EXPECT_EQ(::SendMessageA(target.window(), kAsk, i, reinterpret_cast<LPARAM>(&answer)), 100 + static_cast<LRESULT>(i));
        EXPECT_EQ(answer.thread, target.id());
        EXPECT_EQ(answer.value, static_cast<int>(i) * 2);
    }
}

TEST(Sending, ToOwnWindowCallsTheProcedureDirectly) {
    registerTestClass();
    DWORD ranOn = 0;
    const Behaviour record = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAsk) return std::nullopt;
        ranOn = ::GetCurrentThreadId();
        return 5;
    };
    const HWND window = makeWindow(&record);
    // No message loop runs in this test, so the answer can only come from a direct call inside
    // SendMessageA.
    EXPECT_EQ(::SendMessageA(window, kAsk, 0, 0), 5);
    EXPECT_EQ(ranOn, ::GetCurrentThreadId());
    ::DestroyWindow(window);
}

// The job hand-back: the worker, in its window procedure, sends to the host's window while the
// host waits in SendMessageA for the worker.
TEST(Sending, ServesMessagesSentToTheWaitingThread) {
    registerTestClass();
    DWORD hostRanOn = 0;
    const Behaviour host = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAskBack) return std::nullopt;
        hostRanOn = ::GetCurrentThreadId();
        return 7;
    };
    const HWND hostWindow = makeWindow(&host);
    WindowThread worker([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAsk) return std::nullopt;
        // The worker is still inside its own procedure here and cannot go on until the host has
        // answered 7; its own answer is then 8.
        return ::SendMessageA(hostWindow, kAskBack, 0, 0) + 1;
    });
    // The host must serve kAskBack while it waits in this call. If it did not, each thread would
    // wait for the other forever.
    EXPECT_EQ(::SendMessageA(worker.window(), kAsk, 0, 0), 8);
    EXPECT_EQ(hostRanOn, ::GetCurrentThreadId());
    ::DestroyWindow(hostWindow);
}

// Stop during a job: the worker, not yet in its loop, sends to the host at the moment the host
// sends to the worker. Neither may deadlock.
TEST(Sending, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    registerTestClass();
    std::atomic<int> hostServed{0};
    const Behaviour host = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAskBack) return std::nullopt;
        ++hostServed;
        return 1;
    };
    const HWND hostWindow = makeWindow(&host);
    // Holds the worker back until the host is about to send, so that the two series of sends
    // overlap.
    std::latch start{1};
    constexpr int kRounds = 20;
    WindowThread worker(
        [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == kAsk) return 2;
            return std::nullopt;
        },
        [&](HWND) {
            start.wait();
            // In these rounds the worker is not yet in its loop, so a kAsk that arrives now must
            // be served from within SendMessageA.
            for (int i = 0; i < kRounds; ++i) ::SendMessageA(hostWindow, kAskBack, 0, 0);
            ::PostMessageA(hostWindow, kDone, 0, 0);
        });
    start.count_down();
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(::SendMessageA(worker.window(), kAsk, 0, 0), 2);
    // The worker's last sends may still be under way; GetMessageA serves them until its note comes.
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) && message.message != kDone) ::DispatchMessageA(&message);
    // kDone is posted only after the worker's last send has returned, so all 20 have been served
    // once it is taken.
    EXPECT_EQ(hostServed, kRounds);
    ::DestroyWindow(hostWindow);
}

// A window is destroyed when its thread ends, so the handle passed out through the parameter
// outlives the window it named.
DWORD WINAPI makeWindowAndEnd(LPVOID parameter) {
    *static_cast<HWND*>(parameter) = makeWindow(nullptr);
    return 0;
}

TEST(Sending, ToAWindowWhoseThreadEndedReturnsZero) {
    registerTestClass();
    HWND orphan = nullptr;
    const HANDLE thread = ::CreateThread(nullptr, 0, makeWindowAndEnd, &orphan, 0, nullptr);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    // Shows that the window was really made; without this the checks below would pass for a null
    // handle too.
    ASSERT_NE(orphan, nullptr);
    EXPECT_FALSE(::IsWindow(orphan));
    EXPECT_EQ(::SendMessageA(orphan, kAsk, 0, 0), 0);
    EXPECT_FALSE(::PostMessageA(orphan, kAsk, 0, 0));
}

// The Behaviour captures this, so the object must stay where it is. The thread sets window before
// it counts made down, and the test reads it only after waiting for made. The thread then stays
// alive until release.
struct Unserved {
    std::atomic<bool> ran{false};
    Behaviour behaviour = [this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kAsk) ran = true;
        return std::nullopt;
    };
    HWND window = nullptr;
    std::latch made{1};
    std::latch release{1};
};

// Makes a window, never serves its queue, and ends when released.
DWORD WINAPI makeWindowWaitAndEnd(LPVOID parameter) {
    auto* unserved = static_cast<Unserved*>(parameter);
    unserved->window = makeWindow(&unserved->behaviour);
    unserved->made.count_down();
    // Blocks outside every message function, so a message sent to the window stays unserved until
    // the thread ends.
    unserved->release.wait();
    return 0;
}

TEST(Sending, PendingWhenTheTargetThreadEndsIsAnsweredWithZero) {
    registerTestClass();
    Unserved unserved;
    const HANDLE thread = ::CreateThread(nullptr, 0, makeWindowWaitAndEnd, &unserved, 0, nullptr);
    unserved.made.wait();
    // Lets the message below be queued before the thread ends; either order must return 0.
    std::thread releaser([&] {
        ::Sleep(50);
        unserved.release.count_down();
    });
    // The send has no timeout, so it returns only because the end of the target thread releases
    // it.
    EXPECT_EQ(::SendMessageA(unserved.window, kAsk, 0, 0), 0);
    // The 0 did not come from the window: its procedure never saw kAsk.
    EXPECT_FALSE(unserved.ran);
    releaser.join();
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}

// Both ends of one send: the worker reads target and writes answer, and the test reads answer
// after the worker has ended.
struct SendAndEnd {
    HWND target;
    LRESULT answer = 0;
};

DWORD WINAPI sendAskBackAndEnd(LPVOID parameter) {
    auto* send = static_cast<SendAndEnd*>(parameter);
    send->answer = ::SendMessageA(send->target, kAskBack, 0, 0);
    return 0;
}

// The plug-in's Stop: the worker, on its way to its end, sends to the thread that waits for it.
TEST(Waiting, AMessageSentToTheWaiterWakesItAndIsServedByItsPeek) {
    registerTestClass();
    std::atomic<int> served{0};
    const Behaviour host = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAskBack) return std::nullopt;
        ++served;
        return 7;
    };
    const HWND hostWindow = makeWindow(&host);
    // With one handle in the waits below, WAIT_OBJECT_0 means that the worker has ended and
    // WAIT_OBJECT_0 + 1 that input has come.
    SendAndEnd send{hostWindow};
    const HANDLE worker = ::CreateThread(nullptr, 0, sendAskBackAndEnd, &send, 0, nullptr);
    ASSERT_NE(worker, nullptr);

    // The worker cannot end before its message is answered.
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_SENDMESSAGE),
              static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &worker, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_OBJECT_0 + 1))
        << "the message waits until it is served";
    EXPECT_EQ(served, 0) << "waiting serves nothing";
    // A sent message does not count as a posted one, so this mask finds nothing although kAskBack
    // is still pending.
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &worker, FALSE, 0, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));

    MSG message;
    // False, because nothing was posted; the sent message is served inside the call and never
    // handed out as an MSG.
    EXPECT_FALSE(::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(served, 1);
    // The answer let the worker finish, so the wait now ends on its handle instead of on input.
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_SENDMESSAGE),
              static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(send.answer, 7);
    ::CloseHandle(worker);
    ::DestroyWindow(hostWindow);
}

// As on Win32, a posted message wakes a waiter only until the thread has looked at its queue;
// else a loop that peeks without removing would never sleep.
TEST(Waiting, PostedMessagesAreInputUntilTheThreadLooksAtItsQueue) {
    const DWORD self = ::GetCurrentThreadId();
    // A null window posts to the calling thread's own queue.
    ASSERT_TRUE(::PostMessageA(nullptr, kAsk, 0, 0));
    EXPECT_EQ(::MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_SENDMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(::MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0));
    MSG message;
    // The look alone makes the message old. It stays in the queue, yet the next wait times out.
    ASSERT_TRUE(::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(::MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));

    // Lets the wait below begin before the post; either order must return.
    std::thread poster([&] {
        ::Sleep(20);
        ::PostThreadMessageA(self, kDone, 0, 0);
    });
    // kAsk is still queued but already seen, so only the new kDone can end this wait.
    EXPECT_EQ(::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE),
              static_cast<DWORD>(WAIT_OBJECT_0));
    poster.join();
    ::PostQuitMessage(0);
    EXPECT_EQ(::MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0))
        << "WM_QUIT is posted input";

    std::vector<UINT> taken;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) taken.push_back(message.message);
    // Nothing was lost by the peeks and waits above. Taking all three also leaves the queue empty
    // for later tests on this thread, where a leftover WM_QUIT would end their loops early.
    EXPECT_EQ(taken, (std::vector<UINT>{kAsk, kDone, WM_QUIT}));
}

TEST(Windows, EnableWindowReportsThePreviousStateAndSendsWmEnable) {
    // Declared before target, so it is still there while the destructor of target joins the thread
    // that counts in it.
    std::atomic<int> enableMessages{0};
    WindowThread target([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_ENABLE) ++enableMessages;
        return std::nullopt;
    });
    EXPECT_TRUE(::IsWindowEnabled(target.window()));
    // The result tells whether the window was disabled before, not whether the call succeeded,
    // hence FALSE for the first disabling.
    EXPECT_FALSE(::EnableWindow(target.window(), FALSE));  // was enabled
    EXPECT_FALSE(::IsWindowEnabled(target.window()));
    EXPECT_TRUE(::EnableWindow(target.window(), FALSE));  // was disabled; no change, no message
    EXPECT_TRUE(::EnableWindow(target.window(), TRUE));
    EXPECT_TRUE(::IsWindowEnabled(target.window()));
    // Three calls but two changes: enabled to disabled, then back. The repeated disabling sends
    // nothing.
    EXPECT_EQ(enableMessages, 2);  // sent, so counted before EnableWindow returned
}

TEST(Windows, OnlyTheOwnerThreadDestroysAWindow) {
    // An empty Behaviour leaves all messages to DefWindowProcA; the wrapper still posts the quit
    // at WM_DESTROY.
    WindowThread target({});
    EXPECT_FALSE(::DestroyWindow(target.window()));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The refusal must leave the window intact, also because the destructor of target needs it to
    // end the thread.
    EXPECT_TRUE(::IsWindow(target.window()));
}

TEST(Windows, FindWindowExSearchesTopLevelMessageOnlyOrChildWindowsInTheirOrder) {
    WNDCLASSA findMe{};
    findMe.lpfnWndProc = ::DefWindowProcA;
    findMe.hInstance = testInstance();
    findMe.lpszClassName = "FindMe";
    // The atom can stand for the class name in a search, which one of the cases uses.
    const ATOM atom = ::RegisterClassA(&findMe);
    ASSERT_NE(atom, 0);
    const auto make = [](const char* title, HWND parent, DWORD style = 0) {
        return ::CreateWindowExA(0, "FindMe", title, style, 0, 0, 0, 0, parent, nullptr, testInstance(), nullptr);
    };
    const HWND one = make("one", nullptr);
    const HWND hidden = make("hidden", HWND_MESSAGE);
    const HWND two = make("two", nullptr);
    const HWND child = make("child", one, WS_CHILD);
    registerTestClass();
    // A top-level window of another class, which the searches for FindMe must pass over.
    const HWND other = makeWindow(nullptr);

    struct Case {
        HWND parent, after;
        LPCSTR className, title;
        HWND found;
    };
    // A search begins behind `after`, so after one comes two and after two nothing. Message-only
    // windows turn up only under HWND_MESSAGE and a child only under its parent. Class and title
    // are compared without regard to case.
    const Case cases[] = {
        {nullptr, nullptr, "FindMe", nullptr, one},
        {nullptr, one, "FindMe", nullptr, two},
        {nullptr, two, "FindMe", nullptr, nullptr},
        {nullptr, nullptr, "findme", "TWO", two},
        {nullptr, nullptr, MAKEINTATOM(atom), nullptr, one},
        {nullptr, nullptr, "FindMe", "child", nullptr},
        {HWND_MESSAGE, nullptr, "FindMe", nullptr, hidden},
        {HWND_MESSAGE, nullptr, "FindMe", "one", nullptr},
        {one, nullptr, nullptr, nullptr, child},
        {two, nullptr, nullptr, nullptr, nullptr},
        {nullptr, nullptr, "NoSuchClass", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // An atom is a small number in a pointer's place, so it has to be recognised before the
        // name is read as a string.
        const std::string what = std::string(c.className == nullptr ? "(any)"
                                              : c.className == MAKEINTATOM(atom) ? "(atom)"
                                                                                  : c.className) +
                                 " " + (c.title == nullptr ? "(any)" : c.title);
        EXPECT_EQ(::FindWindowExA(c.parent, c.after, c.className, c.title), c.found) << what;
    }
    EXPECT_NE(::FindWindowExA(nullptr, nullptr, nullptr, nullptr), nullptr) << "any top-level window";
    EXPECT_EQ(::FindWindowExA(reinterpret_cast<HWND>(0x1234), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    // The child goes before its parent, because destroying the parent would take the child along
    // and leave its handle stale.
    for (const HWND window : {other, child, two, hidden, one}) ::DestroyWindow(window);
    // No window of the class may be left, since Win32 refuses to unregister a class that is still
    // in use.
    EXPECT_EQ(::FindWindowExA(nullptr, nullptr, "FindMe", nullptr), nullptr);
    ::UnregisterClassA("FindMe", testInstance());
}

// What the host waits for after it has handed the plug-in's worker a job: the worker has served
// all that was queued, sending to the waiting thread on the way, and waits for more.
TEST(Idle, TheWaitReturnsOnceTheThreadHasServedItsQueueAndServesWhatItSendsMeanwhile) {
    registerTestClass();
    std::atomic<int> asked{0}, servedHere{0};
    const Behaviour host = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAskBack) return std::nullopt;
        ++servedHere;
        return 0;
    };
    const HWND hostWindow = makeWindow(&host);
    WindowThread worker([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAsk) return std::nullopt;
        ::Sleep(2);
        ::SendMessageA(hostWindow, kAskBack, 0, 0);
        // Counted only after the send has returned, so a full count also means that the host has
        // served every kAskBack.
        ++asked;
        return 0;
    });
    constexpr int kAsks = 20;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kAsks; ++i) ASSERT_TRUE(::PostMessageA(worker.window(), kAsk, 0, 0));
        // The worker blocks in SendMessageA for each kAsk, so this wait has to serve kAskBack on
        // the calling thread or it would never end.
        EXPECT_EQ(win32::waitForThreadIdle(worker.id(), INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
        // The counters run on over the rounds: 20, 40, then 60. A wait that returned early would
        // leave them short.
        EXPECT_EQ(asked, (round + 1) * kAsks);
        EXPECT_EQ(servedHere, (round + 1) * kAsks);
    }
    EXPECT_EQ(win32::waitForThreadIdle(worker.id(), 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "still idle";
    ::DestroyWindow(hostWindow);
}

// A thread outside GetMessageA is not idle, whatever its queue holds; one that ends while waited
// for ends the wait.
TEST(Idle, AThreadBusyElsewhereIsNotIdleAndOneThatEndsFailsTheWait) {
    registerTestClass();
    // Declared before busy, because that thread waits on it and is joined only in the destructor
    // of busy.
    std::latch release{1};
    WindowThread busy({}, [&](HWND) { release.wait(); });
    // The window exists but the thread is held in its `before` function, so the 30 ms must run
    // out.
    EXPECT_EQ(win32::waitForThreadIdle(busy.id(), 30), static_cast<DWORD>(WAIT_TIMEOUT));
    release.count_down();
    // Once released, the thread enters its message loop, finds nothing to do and counts as idle.
    EXPECT_EQ(win32::waitForThreadIdle(busy.id(), INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));

    Unserved unserved;
    const HANDLE thread = ::CreateThread(nullptr, 0, makeWindowWaitAndEnd, &unserved, 0, nullptr);
    unserved.made.wait();
    // Unserved does not keep its thread's id, so it is asked from the window while the thread is
    // still held.
    const DWORD id = ::GetWindowThreadProcessId(unserved.window, nullptr);
    // Lets the wait below begin before the end; either order must fail it.
    std::thread releaser([&] {
        ::Sleep(30);
        unserved.release.count_down();
    });
    // The thread never reaches a message loop, so only its end can finish this endless wait, and
    // that counts as failure, not as idleness.
    EXPECT_EQ(win32::waitForThreadIdle(id, INFINITE), static_cast<DWORD>(WAIT_FAILED));
    releaser.join();
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}

TEST(Idle, TheWaitFailsForTheCallingThreadAndThreadsWithoutAQueue) {
    // A thread that is waiting cannot fall idle in its own loop, so the wait is refused at once as
    // a bad parameter.
    EXPECT_EQ(win32::waitForThreadIdle(::GetCurrentThreadId(), 0), static_cast<DWORD>(WAIT_FAILED));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DWORD queueless = 0;
    // This thread calls no message function and is already joined when its id is used.
    std::thread([&] { queueless = ::GetCurrentThreadId(); }).join();
    // Even with INFINITE the call must come back at once, as no queue exists that could ever fall
    // idle.
    EXPECT_EQ(win32::waitForThreadIdle(queueless, INFINITE), static_cast<DWORD>(WAIT_FAILED));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

}  // namespace
