// A window of the host: the main window or a composer, made on the host's window thread with a
// menu bar whose submenus the plug-in appends to. Messages go to the host (commands, enabling)
// and to the kind of window (a composer answers the 7-bit re-encoding request).
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace b2host {

class Host;

class HostWindow {
public:
    enum class Kind { Main, Composer };

    virtual ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND handle() const { return m_window; }
    HMENU menu() const { return m_menu; }
    Kind kind() const { return m_kind; }
    // BKC_TARGET_MAIN or BKC_TARGET_COMPOSER, which is also the menu type of BKC_OnMenuInit.
    int target() const;

    // The id of the menu item with this caption in any submenu; 0 when there is none.
    UINT findMenuItem(std::string_view caption) const;
    // The captions of a submenu's items, "" for a separator.
    std::vector<std::string> captions(int submenu) const;
    std::vector<UINT> itemIds(int submenu) const;

protected:
    HostWindow(Host& host, Kind kind, const char* title, std::initializer_list<const char*> submenus);
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    Host& m_host;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static const char* windowClass();

    Kind m_kind;
    HMENU m_menu = nullptr;
    HWND m_window = nullptr;
};

}  // namespace b2host
