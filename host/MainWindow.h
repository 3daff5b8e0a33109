// The host's main window: its menu has the submenus File, Edit, View, Message and Tools, the
// last (position 4) being the one the plug-in appends its entries to.
#pragma once

#include "HostWindow.h"

namespace b2host {

class MainWindow final : public HostWindow {
public:
    static constexpr int kPlugInSubmenu = 4;
    explicit MainWindow(Host& host);
};

}  // namespace b2host
