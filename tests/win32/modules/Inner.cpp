// The module that Outer loads.
#include "TestEvents.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) recordEvent("Inner attach");
    if (reason == DLL_PROCESS_DETACH) recordEvent("Inner detach");
    return TRUE;
}
