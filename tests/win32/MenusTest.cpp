// Menus as a host builds, shows and invokes them: submenus by position, items found by caption,
// captions read with the Win32 count rules, and menus destroyed with their owners.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A main-window menu bar of five submenus, as the plug-in finds it at position 4.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        m_bar = ::CreateMenu();
        for (const char* title : {"File", "Edit", "View", "Mail", "Tools"}) {
            const HMENU popup = ::CreatePopupMenu();
            ASSERT_TRUE(::AppendMenuA(popup, MF_STRING, 100, (std::string(title) + " item").c_str()));
            ASSERT_TRUE(::AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title));
        }
    }
    void TearDown() override { ::DestroyMenu(m_bar); }

    // What a host does to invoke an entry: the id of the item with that caption, by position.
    static UINT findByCaption(HMENU menu, const std::string& caption) {
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            char text[128];
            if (::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION) > 0 && caption == text)
                return ::GetMenuItemID(menu, i);
        }
        return 0;
    }

    HMENU m_bar = nullptr;
};

TEST_F(Menus, EntriesAppendedToASubmenuAreFoundByCaption) {
    const HMENU tools = ::GetSubMenu(m_bar, 4);
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(::AppendMenuA(tools, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(::AppendMenuA(tools, MF_STRING, 2001, "TAVIK: Decrypt And Verify (PGP/MIME Only)..."));
    ASSERT_TRUE(::AppendMenuA(tools, MF_STRING, 2002, "TAVIK: Decrypt And Verify (NOT PGP/MIME Only)..."));

    EXPECT_EQ(::GetMenuItemCount(tools), 4);
    EXPECT_EQ(::GetMenuItemID(tools, 1), 0u);  // the separator
    EXPECT_EQ(findByCaption(tools, "TAVIK: Decrypt And Verify (NOT PGP/MIME Only)..."), 2002u);
    EXPECT_EQ(findByCaption(tools, "TAVIK: Decrypt And Verify"), 0u);
    // By command the submenus are searched too.
    char text[64];
    EXPECT_EQ(::GetMenuStringA(m_bar, 2001, text, sizeof text, MF_BYCOMMAND), 44);
    EXPECT_STREQ(text, "TAVIK: Decrypt And Verify (PGP/MIME Only)...");
}

TEST_F(Menus, CaptionCountsFollowWin32) {
    char text[8] = "xxxxxxx";
    EXPECT_EQ(::GetMenuStringA(m_bar, 0, nullptr, 0, MF_BYPOSITION), 4);  // length only
    EXPECT_EQ(::GetMenuStringA(m_bar, 0, text, 0, MF_BYPOSITION), 4);
    EXPECT_EQ(::GetMenuStringA(m_bar, 0, text, 3, MF_BYPOSITION), 2);  // cut: size - 1 and a NUL
    EXPECT_STREQ(text, "Fi");
    EXPECT_EQ(::GetMenuStringA(m_bar, 9, text, sizeof text, MF_BYPOSITION), 0);
    EXPECT_EQ(::GetMenuStringA(m_bar, 4242, text, sizeof text, MF_BYCOMMAND), 0);
}

TEST_F(Menus, SubmenusAndBadPositions) {
    EXPECT_EQ(::GetMenuItemID(m_bar, 0), 0xFFFFFFFFu);  // a submenu
    EXPECT_EQ(::GetMenuItemID(m_bar, 5), 0xFFFFFFFFu);
    EXPECT_EQ(::GetSubMenu(m_bar, 5), nullptr);
    EXPECT_EQ(::GetSubMenu(m_bar, -1), nullptr);
    EXPECT_EQ(::GetSubMenu(::GetSubMenu(m_bar, 0), 0), nullptr);  // a string item
    EXPECT_FALSE(::AppendMenuA(m_bar, MF_POPUP, 0x5555, "bad"));
    EXPECT_FALSE(::AppendMenuA(m_bar, MF_STRING, 1, nullptr));
    EXPECT_FALSE(::AppendMenuA(reinterpret_cast<HMENU>(0x99), MF_STRING, 1, "x"));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(Menus, DestroyMenuTakesItsSubmenus) {
    const HMENU file = ::GetSubMenu(m_bar, 0);
    ASSERT_EQ(::GetMenuItemCount(file), 1);
    EXPECT_TRUE(::DestroyMenu(m_bar));
    EXPECT_EQ(::GetMenuItemCount(m_bar), -1);
    EXPECT_EQ(::GetMenuItemCount(file), -1);
    EXPECT_FALSE(::DestroyMenu(m_bar));
    m_bar = ::CreateMenu();
}

LRESULT CALLBACK plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Menus, AWindowsMenuGoesWithTheWindow) {
    WNDCLASSA c{};
    c.lpfnWndProc = plainProcedure;
    c.hInstance = ::GetModuleHandleA(nullptr);
    c.lpszClassName = "MenuOwner";
    ::RegisterClassA(&c);
    const HWND window = ::CreateWindowExA(0, "MenuOwner", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, m_bar,
                                          c.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(::GetMenu(window), m_bar);
    const HMENU tools = ::GetSubMenu(::GetMenu(window), 4);
    ::DestroyWindow(window);
    EXPECT_EQ(::GetMenuItemCount(m_bar), -1);
    EXPECT_EQ(::GetMenuItemCount(tools), -1);
    m_bar = ::CreateMenu();
}

}  // namespace
