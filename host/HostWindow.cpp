// Host windows: class registration, creation with their menu bar, and the window procedure.
#include "HostWindow.h"

#include <mutex>
#include <stdexcept>

#include "Host.h"
#include "frame/BkaFunctions.h"

namespace b2host {

// Owns one top-level window with its menu bar and passes the window's messages on to the Host. The
// constructor gives CreateWindowExA its own address; windowProc stores it in the window's user
// data on WM_NCCREATE and finds the object there for later messages. The destructor clears that
// entry before destroying the window, so messages sent during destruction get default handling.
HostWindow::HostWindow(Host& host, Kind kind, const char* title, std::initializer_list<const char*> submenus)
    : m_host(host), m_kind(kind), m_menu(::CreateMenu()) {
    for (const char* name : submenus) ::AppendMenuA(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(::CreatePopupMenu()), name);
    m_window = ::CreateWindowExA(0, windowClass(), title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, m_menu, ::GetModuleHandleA(nullptr), this);
    // The destructor does not run when a constructor throws, and no window owns the menu yet, so
    // it is destroyed here together with its popups.
    if (m_window == nullptr) {
        ::DestroyMenu(m_menu);
        throw std::runtime_error("the host could not make its window");
    }
}

// The window's menu goes with it.
HostWindow::~HostWindow() {
    ::SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    ::DestroyWindow(m_window);
}

int HostWindow::target() const { return m_kind == Kind::Main ? BKC_TARGET_MAIN : BKC_TARGET_COMPOSER; }

const char* HostWindow::windowClass() {
    static constexpr char kName[] = "B2HOSTWINDOW";
    static std::once_flag once;
    // The class is registered once per process, with the first window, and shared by both kinds.
    std::call_once(once, [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &HostWindow::windowProc;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kName;
        ::RegisterClassExA(&windowClass);
    });
    return kName;
}

UINT HostWindow::findMenuItem(std::string_view caption) const {
    const int submenus = ::GetMenuItemCount(m_menu);
    for (int s = 0; s < submenus; ++s) {
        const auto names = captions(s);
        const auto ids = itemIds(s);
        // Both lists follow menu positions, so one index serves them. Separators are skipped, and
        // the first match wins.
        for (size_t i = 0; i < names.size(); ++i) {
            if (!names[i].empty() && names[i] == caption) return ids[i];
        }
    }
    return 0;
}

std::vector<std::string> HostWindow::captions(int submenu) const {
    std::vector<std::string> out;
    HMENU sub = ::GetSubMenu(m_menu, submenu);
    const int count = sub ? ::GetMenuItemCount(sub) : 0;
    for (int i = 0; i < count; ++i) {
        // Captions longer than 255 characters are cut; a separator leaves the buffer empty but
        // still gets its entry.
        char buffer[256] = {};
        ::GetMenuStringA(sub, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION);
        out.emplace_back(buffer);
    }
    return out;
}

std::vector<UINT> HostWindow::itemIds(int submenu) const {
    std::vector<UINT> out;
    HMENU sub = ::GetSubMenu(m_menu, submenu);
    const int count = sub ? ::GetMenuItemCount(sub) : 0;
    for (int i = 0; i < count; ++i) out.push_back(::GetMenuItemID(sub, i));
    return out;
}

LRESULT HostWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // The low word holds the menu item's id.
        m_host.runCommandCallback(*this, LOWORD(wParam), lParam);
        return 0;
    case WM_ENABLE:
        m_host.enableChanged(*this, wParam != 0);
        return 0;
    default:
        return ::DefWindowProcA(m_window, message, wParam, lParam);
    }
}

LRESULT CALLBACK HostWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<HostWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // m_window stays null until CreateWindowExA returns, so messages sent during creation never
    // reach a half-built object.
    if (self == nullptr || self->m_window == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
    try {
        return self->handleMessage(message, wParam, lParam);
    } catch (...) {
        // An exception must not unwind into the system code that called this procedure.
        return 0;
    }
}

}  // namespace b2host
