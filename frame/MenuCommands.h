// The plug-in's entries in the host's menus and the commands behind them: the user's five
// commands, which read the mail from the host and hand it to the worker, and the registration of
// the caption-less write-back commands.
#pragma once

#include <windows.h>

// Appends the entries for a composer's menu (type 10) or the main window's (type 0) and
// registers their commands; other menus are left alone.
void InitMenus(HWND window, HMENU menu, int type);
