// Menus: the Win32 entry points over the menu table, and a window's menu.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "Guard.h"
#include "MenuTable.h"
#include "MessageSystem.h"

using win32::guarded;
using win32::MenuTable;

extern "C" HMENU WINAPI CreateMenu(void) {
    return guarded<HMENU>(nullptr, [] { return MenuTable::instance().create(); });
}

// The table keeps no difference between a menu bar and a popup: either kind of handle can be
// attached with MF_POPUP.
extern "C" HMENU WINAPI CreatePopupMenu(void) {
    return guarded<HMENU>(nullptr, [] { return MenuTable::instance().create(); });
}

extern "C" BOOL WINAPI DestroyMenu(HMENU hMenu) {
    return guarded<BOOL>(FALSE, [&] {
        if (MenuTable::instance().destroy(hMenu)) return TRUE;
        ::SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    });
}

extern "C" BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    return guarded<BOOL>(FALSE, [&] { return MenuTable::instance().append(hMenu, uFlags, uIDNewItem, lpNewItem); });
}

extern "C" HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
    return guarded<HMENU>(nullptr, [&] { return MenuTable::instance().subMenu(hMenu, nPos); });
}

extern "C" int WINAPI GetMenuItemCount(HMENU hMenu) {
    return guarded<int>(-1, [&] {
        // An empty menu counts 0, while an unknown handle has no count and becomes -1 with the
        // last error set.
        const auto count = MenuTable::instance().count(hMenu);
        if (!count) ::SetLastError(ERROR_INVALID_MENU_HANDLE);
        return count.value_or(-1);
    });
}

extern "C" UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
    return guarded<UINT>(0xFFFFFFFF, [&] { return MenuTable::instance().itemId(hMenu, nPos); });
}

// Without a buffer (or with cchMax 0) the length of the caption; else the count copied, at most
// cchMax - 1 characters and a NUL. 0 when there is no such item.
extern "C" int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
    return guarded<int>(0, [&] {
        // The caption comes back as a copy, so the table's lock is not held while the caller's
        // buffer is written.
        const auto text = MenuTable::instance().itemText(hMenu, uIDItem, flags);
        if (!text) return 0;
        if (lpString == nullptr || cchMax <= 0) return static_cast<int>(text->size());
        // The test above keeps cchMax at 1 or more here, so the subtraction cannot wrap. The
        // caption "Open" with cchMax 3 is cut to "Op" and its NUL, and the answer is 2; with
        // cchMax 1 just the NUL is written.
        const size_t copied = std::min(text->size(), static_cast<size_t>(cchMax - 1));
        std::memcpy(lpString, text->data(), copied);
        lpString[copied] = '\0';
        return static_cast<int>(copied);
    });
}

extern "C" HMENU WINAPI GetMenu(HWND hWnd) {
    // Stays null when the window is not found. A child window also starts with no menu, since its
    // menu argument was an id.
    HMENU menu = nullptr;
    win32::MessageSystem::instance().withWindow(hWnd, [&](const win32::Window& w) { menu = w.menu; });
    return menu;
}

extern "C" BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
    return guarded<BOOL>(FALSE, [&] {
        // A null menu is let through and detaches the current one. The replaced menu is not
        // destroyed here, but the menu a window still holds at its end is destroyed by
        // MessageSystem::forget.
        if (hMenu != nullptr && !MenuTable::instance().exists(hMenu)) {
            ::SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        if (win32::MessageSystem::instance().withWindow(hWnd, [&](win32::Window& w) { w.menu = hMenu; })) return TRUE;
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    });
}
