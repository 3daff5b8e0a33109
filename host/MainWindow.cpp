// The main window.
#include "MainWindow.h"

namespace b2host {

MainWindow::MainWindow(Host& host)
    : HostWindow(host, Kind::Main, "B2", {"&File", "&Edit", "&View", "&Message", "&Tools"}) {}

}  // namespace b2host
