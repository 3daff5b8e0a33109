// Window classes, windows and messages: the Win32 entry points over the message system.
#include <windows.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "Guard.h"
#include "MessageSystem.h"
#include "ThreadIdentity.h"

using win32::guarded;
using win32::guardedVoid;
using win32::MessageSystem;
using win32::Window;

namespace {

// Copies at most size - 1 characters and a NUL; returns the count copied.
int copyText(const std::string& text, LPSTR buffer, int size) {
    // With no room even for the NUL, nothing is written.
    if (buffer == nullptr || size <= 0) return 0;
    // One byte is kept for the NUL: "Hello" with size 4 copies "Hel", ends it at index 3 and
    // returns 3.
    const size_t copied = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

// Sets a flag of the window and returns its value before; when it changed, the window is told
// with a sent message. nullopt for an unknown window.
std::optional<bool> changeFlag(HWND hWnd, bool Window::*flag, bool value, UINT notification) {
    bool before = false;
    // The exchange stores the new value and fetches the old one in a single withWindow call. An
    // unknown handle leaves the callback unrun, and the error is set instead.
    if (!MessageSystem::instance().withWindow(hWnd, [&](Window& w) { before = std::exchange(w.*flag, value); })) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    // Sent after the flag is stored and withWindow has returned, so a procedure that queries the
    // window while handling the message sees the new state. Setting a flag to the value it already
    // has sends nothing.
    if (before != value) MessageSystem::instance().send(hWnd, notification, value ? TRUE : FALSE, 0);
    return before;
}

}  // namespace

// Passes on the name, instance, procedure and style; the other fields of the structure, such as
// icon, cursor and background brush, are not used.
extern "C" ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
    return guarded<ATOM>(0, [&] {
        return MessageSystem::instance().registerClass(lpWndClass->lpszClassName, lpWndClass->hInstance,
                                                       lpWndClass->lpfnWndProc, lpWndClass->style);
    });
}

extern "C" ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass) {
    // The return type is spelled out because the literal 0 is an int, and a lambda without a
    // stated type needs all its returns to agree.
    return guarded<ATOM>(0, [&]() -> ATOM {
        // The caller states the structure's size, which is compared before the other fields are
        // read.
        if (lpWndClass->cbSize != sizeof(WNDCLASSEXA)) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return MessageSystem::instance().registerClass(lpWndClass->lpszClassName, lpWndClass->hInstance,
                                                       lpWndClass->lpfnWndProc, lpWndClass->style);
    });
}

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
    return guarded<BOOL>(FALSE, [&] { return MessageSystem::instance().unregisterClass(lpClassName, hInstance); });
}

extern "C" HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam) {
    return guarded<HWND>(nullptr, [&] {
        // CREATESTRUCTA lists its members nearly in reverse of the parameters, with height before
        // width and Y before X. The initializer is positional, so swapping two of these ints would
        // still compile.
        const CREATESTRUCTA create{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X,
                                   static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
        return MessageSystem::instance().createWindow(create);
    });
}

extern "C" BOOL WINAPI DestroyWindow(HWND hWnd) {
    return guarded<BOOL>(FALSE, [&] { return MessageSystem::instance().destroyWindow(hWnd); });
}

extern "C" BOOL WINAPI IsWindow(HWND hWnd) {
    return guarded<BOOL>(FALSE, [&] { return MessageSystem::instance().isWindow(hWnd); });
}

extern "C" BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    return guarded<BOOL>(FALSE, [&] {
        // The result is the visibility before the call, not success. Every command but SW_HIDE
        // counts as showing, and an unknown window gives FALSE with the last error set by
        // changeFlag.
        return changeFlag(hWnd, &Window::visible, nCmdShow != SW_HIDE, WM_SHOWWINDOW).value_or(false) ? TRUE : FALSE;
    });
}

extern "C" BOOL WINAPI IsWindowVisible(HWND hWnd) {
    // Stays false when the handle is unknown, since the callback then does not run; no last error
    // is set here.
    bool visible = false;
    MessageSystem::instance().withWindow(hWnd, [&](const Window& w) { visible = w.visible; });
    return visible;
}

// Returns whether the window was disabled before; WM_ENABLE is sent as on Win32, also across threads.
extern "C" BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    return guarded<BOOL>(FALSE, [&] {
        const auto wasEnabled = changeFlag(hWnd, &Window::enabled, bEnable != FALSE, WM_ENABLE);
        // The stored flag means enabled but the result means was disabled, hence the negation. An
        // enabled window and an unknown one both give FALSE; the last error is set for the unknown
        // one.
        return wasEnabled.has_value() && !*wasEnabled ? TRUE : FALSE;
    });
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    bool enabled = false;
    MessageSystem::instance().withWindow(hWnd, [&](const Window& w) { enabled = w.enabled; });
    return enabled;
}

extern "C" HWND WINAPI GetParent(HWND hWnd) {
    HWND parent = nullptr;
    // Null can also mean a window without a parent, so the last error is what marks a bad handle.
    if (!MessageSystem::instance().withWindow(hWnd, [&](const Window& w) { parent = w.parent; }))
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return parent;
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    // Thread ids are non-zero, so 0 can stand for an unknown window. GetWindowTextA relies on this
    // when it compares the result with its own thread id.
    DWORD thread = 0;
    if (!MessageSystem::instance().withWindow(hWnd, [&](const Window& w) { thread = w.thread; })) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Written just for a known window; the caller's variable is left alone on failure. The id is
    // that of this process, whichever of its threads owns the window.
    if (lpdwProcessId != nullptr) *lpdwProcessId = static_cast<DWORD>(::getpid());
    return thread;
}

extern "C" HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
    return guarded<HWND>(nullptr, [&] {
        return MessageSystem::instance().findWindow(hWndParent, hWndChildAfter, lpszClass, lpszWindow);
    });
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    LONG_PTR before = 0;
    bool known = true;
    const bool found = MessageSystem::instance().withWindow(hWnd, [&](Window& w) {
        switch (nIndex) {
            case GWLP_USERDATA:
                // The old value is returned, as Win32 callers expect. It may itself be 0, so a
                // result of 0 does not prove failure.
                before = std::exchange(w.userData, dwNewLong);
                break;
            case GWLP_WNDPROC:
                // Replacing the procedure hands back the former one, which a subclassing caller
                // keeps in order to forward messages to it.
                before = reinterpret_cast<LONG_PTR>(std::exchange(w.procedure, reinterpret_cast<WNDPROC>(dwNewLong)));
                break;
            default:
                known = false;
        }
    });
    // An unknown window is reported before an unsupported index: its callback never ran, so known
    // is still true and found decides the error code.
    if (!found || !known) ::SetLastError(found ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
    return before;
}

extern "C" LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
    LONG_PTR value = 0;
    bool known = true;
    const bool found = MessageSystem::instance().withWindow(hWnd, [&](const Window& w) {
        switch (nIndex) {
            case GWLP_USERDATA:
                value = w.userData;
                break;
            case GWLP_WNDPROC:
                value = reinterpret_cast<LONG_PTR>(w.procedure);
                break;
            // The instance can be read here but has no case in SetWindowLongPtrA, where this index
            // ends in ERROR_INVALID_INDEX.
            case GWLP_HINSTANCE:
                value = reinterpret_cast<LONG_PTR>(w.instance);
                break;
            default:
                known = false;
        }
    });
    if (!found || !known) ::SetLastError(found ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
    return value;
}

extern "C" BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    return guarded<BOOL>(FALSE, [&]() -> BOOL {
        // Checked first so that a bad handle gets its own error code; a 0 from send could equally
        // be the procedure's answer.
        if (!::IsWindow(hWnd)) {
            ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The text is not stored here. It travels as WM_SETTEXT, so the window's procedure can act
        // on it or refuse it, and DefWindowProcA does the storing when the message reaches it.
        return static_cast<BOOL>(
            MessageSystem::instance().send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)));
    });
}

// As on Win32, the window's own thread asks its procedure; other threads read the stored text.
extern "C" int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    return guarded<int>(0, [&] {
        if (nMaxCount <= 0 || lpString == nullptr) return 0;
        // An unknown window gives thread 0, which matches no caller. The code then falls through
        // to the stored text, which stays empty, so the buffer receives a lone NUL and the result
        // is 0.
        if (::GetWindowThreadProcessId(hWnd, nullptr) == win32::currentThreadId())
            return static_cast<int>(MessageSystem::instance().send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                                                   reinterpret_cast<LPARAM>(lpString)));
        std::string text;
        MessageSystem::instance().withWindow(hWnd, [&](const Window& w) { text = w.text; });
        return copyText(text, lpString, nMaxCount);
    });
}

// Default handling for messages a window procedure passes on. The text messages are served from
// the window's stored text, which ties SetWindowTextA and GetWindowTextA together.
extern "C" LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return guarded<LRESULT>(0, [&]() -> LRESULT {
        auto& system = MessageSystem::instance();
        switch (Msg) {
            case WM_NCCREATE: {
                const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
                // The name is optional; without one the text is left as it is. It is copied into
                // the window, so the creator's string need not outlive the call.
                if (create != nullptr && create->lpszName != nullptr)
                    system.withWindow(hWnd, [&](Window& w) { w.text = create->lpszName; });
                // TRUE lets the creation go on; on Win32 a FALSE answer to WM_NCCREATE cancels it.
                return TRUE;
            }
            // Closing destroys the window by default, so a procedure that wants to ask first must
            // handle WM_CLOSE itself and not pass it on.
            case WM_CLOSE:
                ::DestroyWindow(hWnd);
                return 0;
            case WM_SETTEXT:
                system.withWindow(hWnd, [&](Window& w) {
                    // A null pointer clears the text; building a std::string from null would be
                    // undefined behaviour.
                    w.text = lParam == 0 ? std::string() : reinterpret_cast<LPCSTR>(lParam);
                });
                return TRUE;
            case WM_GETTEXT: {
                std::string text;
                system.withWindow(hWnd, [&](const Window& w) { text = w.text; });
                // wParam is the buffer size including the NUL, while the result leaves the NUL
                // out.
                return copyText(text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
            }
            case WM_GETTEXTLENGTH: {
                size_t length = 0;
                // The NUL is not counted: "Hello" gives 5, and GetWindowTextA needs a size of 6 to
                // return it whole.
                system.withWindow(hWnd, [&](const Window& w) { length = w.text.size(); });
                return static_cast<LRESULT>(length);
            }
            default:
                return 0;
        }
    });
}

extern "C" BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    return guarded<BOOL>(-1, [&] {
        // The result has three states despite its type: -1 for an error, 0 for WM_QUIT, 1 for
        // another message. The error is tested first so that lpMsg is not examined after a failed
        // get.
        if (MessageSystem::instance().get(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true) < 0) return -1;
        return lpMsg->message == WM_QUIT ? FALSE : TRUE;
    });
}

extern "C" BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    return guarded<BOOL>(FALSE, [&] {
        // PM_REMOVE is tested as a bit because wRemoveMsg can carry other flags too. With the last
        // argument false the call does not wait, and both an empty queue and an error become
        // FALSE.
        return MessageSystem::instance().get(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax,
                                             (wRemoveMsg & PM_REMOVE) != 0, false) > 0;
    });
}

// No keyboard messages are made here, so there is nothing to translate.
extern "C" BOOL WINAPI TranslateMessage(const MSG*) {
    return FALSE;
}

extern "C" LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    return guarded<LRESULT>(0, [&] { return MessageSystem::instance().dispatch(*lpMsg); });
}

extern "C" BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return guarded<BOOL>(FALSE, [&] { return MessageSystem::instance().post(hWnd, Msg, wParam, lParam); });
}

extern "C" BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return guarded<BOOL>(FALSE, [&] { return MessageSystem::instance().postToThread(idThread, Msg, wParam, lParam); });
}

extern "C" void WINAPI PostQuitMessage(int nExitCode) {
    guardedVoid([&] { MessageSystem::instance().postQuit(nExitCode); });
}

extern "C" LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // Unlike PostMessageA, which reports just whether the message was queued, this returns the
    // procedure's answer and so has to wait for it, also when another thread owns the window.
    return guarded<LRESULT>(0, [&] { return MessageSystem::instance().send(hWnd, Msg, wParam, lParam); });
}
