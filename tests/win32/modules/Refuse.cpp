// A module whose attach fails.
#include "TestEvents.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) recordEvent("Refuse attach");
    if (reason == DLL_PROCESS_DETACH) recordEvent("Refuse detach");
    return FALSE;
}
