// The menus of the process.
#include "MenuTable.h"

namespace win32 {

namespace {
// MF_STRING is 0 and adds no bit; it stands here to name the plain item.
constexpr UINT kKnownFlags = MF_STRING | MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED;
constexpr UINT kNoId = 0xFFFFFFFF;
}  // namespace

MenuTable& MenuTable::instance() {
    // Never destroyed: MessageSystem destroys the menus of windows whose threads may end after
    // main().
    static MenuTable* table = new MenuTable;
    return *table;
}

HMENU MenuTable::create() {
    std::lock_guard lock(m_mutex);
    // Handles count up from 0x20010 in steps of 0x10 and are not handed out again, so a stale
    // handle held by a window or a parent menu finds nothing instead of somebody else's menu.
    m_lastMenu += 0x10;
    const auto menu = reinterpret_cast<HMENU>(m_lastMenu);
    m_menus.emplace(menu, std::vector<Item>{});
    return menu;
}

bool MenuTable::destroy(HMENU menu) {
    std::lock_guard lock(m_mutex);
    if (m_menus.count(menu) == 0) return false;
    destroyLocked(menu);
    return true;
}

// The caller holds m_mutex, which is not recursive; that is why the recursion runs here and not
// through destroy().
void MenuTable::destroyLocked(HMENU menu) {
    const auto found = m_menus.find(menu);
    if (found == m_menus.end()) return;
    // The items are moved out and the entry erased before the submenus are visited, as the
    // recursion changes m_menus. A submenu attached in two places is destroyed at the first visit,
    // and the second finds nothing.
    const std::vector<Item> items = std::move(found->second);
    m_menus.erase(found);
    for (const Item& item : items)
        if (item.flags & MF_POPUP) destroyLocked(reinterpret_cast<HMENU>(item.id));
}

bool MenuTable::exists(HMENU menu) const {
    std::lock_guard lock(m_mutex);
    return m_menus.count(menu) == 1;
}

bool MenuTable::append(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
    std::lock_guard lock(m_mutex);
    const auto found = m_menus.find(menu);
    if (found == m_menus.end()) {
        ::SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    const bool separator = (flags & MF_SEPARATOR) != 0;
    const bool popup = (flags & MF_POPUP) != 0;
    // MF_BYPOSITION, for example, is refused here because it is no known item flag, and so is an
    // item that is both separator and submenu.
    if ((flags & ~kKnownFlags) != 0 || (separator && popup)) {
        ::SetLastError(ERROR_INVALID_FLAGS);
        return false;
    }
    // A submenu must already exist when it is attached. Just separators may come without a text,
    // and any text given with one is dropped.
    if ((popup && m_menus.count(reinterpret_cast<HMENU>(id)) == 0) || (!separator && text == nullptr)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    found->second.push_back({flags, id, separator ? std::string() : std::string(text)});
    return true;
}

std::optional<int> MenuTable::count(HMENU menu) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_menus.find(menu);
    if (found == m_menus.end()) return std::nullopt;
    return static_cast<int>(found->second.size());
}

// The caller holds m_mutex. The pointer leads into the menu's vector, so it must not outlive the
// lock: a later append may move the items.
const MenuTable::Item* MenuTable::itemAt(HMENU menu, int position) const {
    const auto found = m_menus.find(menu);
    if (found == m_menus.end() || position < 0 || static_cast<size_t>(position) >= found->second.size()) return nullptr;
    return &found->second[static_cast<size_t>(position)];
}

const MenuTable::Item* MenuTable::itemByCommand(HMENU menu, UINT id) const {
    const auto found = m_menus.find(menu);
    if (found == m_menus.end()) return nullptr;
    for (const Item& item : found->second) {
        if (item.flags & MF_POPUP) {
            // The search goes depth first in item order, so a match inside an earlier submenu wins
            // over a later item of the outer menu. The submenu item itself is not compared, as its
            // id is a handle.
            if (const Item* inner = itemByCommand(reinterpret_cast<HMENU>(item.id), id)) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

HMENU MenuTable::subMenu(HMENU menu, int position) const {
    std::lock_guard lock(m_mutex);
    const Item* item = itemAt(menu, position);
    return item != nullptr && (item->flags & MF_POPUP) ? reinterpret_cast<HMENU>(item->id) : nullptr;
}

UINT MenuTable::itemId(HMENU menu, int position) const {
    std::lock_guard lock(m_mutex);
    const Item* item = itemAt(menu, position);
    return item == nullptr || (item->flags & MF_POPUP) ? kNoId : static_cast<UINT>(item->id);
}

std::optional<std::string> MenuTable::itemText(HMENU menu, UINT item, UINT flags) const {
    std::lock_guard lock(m_mutex);
    // A position above INT_MAX turns negative in the cast, and itemAt refuses it.
    const Item* found = (flags & MF_BYPOSITION) ? itemAt(menu, static_cast<int>(item)) : itemByCommand(menu, item);
    if (found == nullptr) return std::nullopt;
    return found->text;
}

}  // namespace win32
