// A composer window and its message.
#include "ComposerWindow.h"

namespace b2host {

ComposerWindow::ComposerWindow(Host& host, const TextConverters& converters, std::string source)
    : HostWindow(host, Kind::Composer, "Compose", {"&File", "&Edit", "&View", "&Tools"}),
      m_message(converters, std::move(source)) {}

LRESULT ComposerWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Any other wParam goes on to the base window. A result of 1 means the source was replaced, so
    // pointers obtained earlier from source() are stale.
    if (message == kReencodeEightBit && wParam == 1) return m_message.reencodeToSevenBit() ? 1 : 0;
    return HostWindow::handleMessage(message, wParam, lParam);
}

}  // namespace b2host
