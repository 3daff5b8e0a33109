// A module that loads another from inside its attach, as the plug-in loads its log library, and
// frees it in its detach.
#include "TestEvents.h"

namespace {
HMODULE inner = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        recordEvent("Outer attach");
        inner = ::LoadLibraryA("INNER.DLL");
        return inner != nullptr;
    }
    if (reason == DLL_PROCESS_DETACH) {
        recordEvent("Outer detach");
        ::FreeLibrary(inner);
    }
    return TRUE;
}
