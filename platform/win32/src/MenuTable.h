// Menus: lists of string items, separators and submenus, enough for a host to build a window's
// menu, show it, find an item by its caption and invoke its command id.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

class MenuTable final {
public:
    static MenuTable& instance();

    HMENU create();
    // Also destroys the submenus, as on Win32.
    bool destroy(HMENU menu);
    bool exists(HMENU menu) const;
    bool append(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
    std::optional<int> count(HMENU menu) const;
    HMENU subMenu(HMENU menu, int position) const;
    // 0xFFFFFFFF for a submenu or a position that does not exist.
    UINT itemId(HMENU menu, int position) const;
    // By position with MF_BYPOSITION, else the item with that command id in the menu or its submenus.
    std::optional<std::string> itemText(HMENU menu, UINT item, UINT flags) const;

private:
    struct Item {
        UINT flags;
        UINT_PTR id;  // the submenu's handle for MF_POPUP
        std::string text;
    };

    MenuTable() = default;
    const Item* itemAt(HMENU menu, int position) const;
    const Item* itemByCommand(HMENU menu, UINT id) const;
    void destroyLocked(HMENU menu);

    mutable std::mutex m_mutex;
    std::map<HMENU, std::vector<Item>> m_menus;
    uintptr_t m_lastMenu = 0x20000;
};

}  // namespace win32
