// A composer window: its menu has File, Edit, View and Tools (position 3, where the plug-in
// appends its entries); it holds the message being written and re-encodes it to 7 bit when
// asked with WM_REENCODE_8BIT (wParam 1), before the plug-in signs it.
#pragma once

#include "ComposerMessage.h"
#include "HostWindow.h"

namespace b2host {

class ComposerWindow final : public HostWindow {
public:
    static constexpr int kPlugInSubmenu = 3;
    static constexpr UINT kReencodeEightBit = WM_USER + 300;

    ComposerWindow(Host& host, const TextConverters& converters, std::string source);

    ComposerMessage& message() { return m_message; }

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    ComposerMessage m_message;
};

}  // namespace b2host
