// The callbacks the plug-in exports to the host. No exception leaves them.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "frame/BkaFunctions.h"
#include "frame/Guarded.h"
#include "frame/MenuCommands.h"
#include "frame/SharedState.h"

namespace {

constexpr UINT kVersionString = 32;
constexpr UINT kDescriptionString = 35;

// The record's fields are the host's: a text that does not fit is cut, always NUL-terminated.
template <std::size_t Size>
void CopyField(char (&field)[Size], std::string_view text) {
    const std::size_t length = std::min(text.size(), Size - 1);
    std::copy_n(text.data(), length, field);
    field[length] = '\0';
}

}  // namespace

int WINAPI BKC_OnStart(void) {
    if (auto& worker = Shared().worker) worker->Start();
    return 0;
}

int WINAPI BKC_OnExit(void) {
    if (auto& worker = Shared().worker) worker->Stop();
    return 0;
}

int WINAPI BKC_OnPlugInInfo(LPBKPLUGININFO info) {
    if (!info) return 0;
    CopyField(info->name, "TAVIK");
    CopyField(info->vendor, "ORVO");
    try {
        ResText& strings = *Shared().strings;
        CopyField(info->version, strings.Load(kVersionString).Text());
        CopyField(info->description, strings.Load(kDescriptionString).Text());
    } catch (...) {
        // Out of memory: the fields not reached keep what the host put there.
    }
    return 0;
}

int WINAPI BKC_OnMenuInit(HWND window, HMENU menu, int type) {
    Guarded([&] { InitMenus(window, menu, type); });
    return 0;
}

int WINAPI BKC_OnOpenFolder(LPCSTR) {
    return 0;
}

int WINAPI BKC_OnOpenMail(LPCSTR) {
    return 0;
}

int WINAPI BKC_OnSend(LPCSTR) {
    return 0;
}

int WINAPI BKC_OnFinishRetrieve(int) {
    return 0;
}

int WINAPI BKC_OnPlugInSetup(HWND) {
    return 0;
}

int WINAPI BKC_OnOpenCompose(HWND, int) {
    return 0;
}

int WINAPI BKC_OnOutgoing(HWND, int) {
    return 0;
}

int WINAPI BKC_OnRetrieve(LPCSTR, LPCSTR) {
    return 0;
}

int WINAPI BKC_OnKeyDispatch(HWND, int, int) {
    return 0;
}

int WINAPI BKC_OnEveryMinute(void) {
    return 0;
}
