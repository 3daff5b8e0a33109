// What the message system keeps per window class, window, thread queue and sent message.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <string>

namespace win32 {

struct WindowClass {
    ATOM atom;
    std::string name;
    HINSTANCE instance;
    WNDPROC procedure;
    UINT style;
};

struct Window {
    DWORD thread;
    ATOM atom;
    WNDPROC procedure;
    HINSTANCE instance;
    HWND parent;
    HMENU menu;
    bool messageOnly = false;  // made with HWND_MESSAGE as its parent
    bool enabled = true;
    bool visible = false;
    bool destroying = false;
    LONG_PTR userData = 0;
    std::string text{};
};

struct ThreadQueue;

// A SendMessageA to another thread's window, waiting in that thread's queue for its answer.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<ThreadQueue> sender;
    LRESULT result = 0;
    bool answered = false;
};

struct ThreadQueue {
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    // Posted (or WM_QUIT) since the thread last looked at its queue: QS_POSTMESSAGE input.
    bool newPosted = false;
    // Blocked in GetMessageA, for lack of anything to take.
    bool waitsForMessages = false;
    // How many waits of this thread (MsgWaitForMultipleObjects, waitForThreadIdle, nested in
    // the messages it serves) are to be woken when another thread ends or falls idle.
    int watchesThreads = 0;
};

}  // namespace win32
