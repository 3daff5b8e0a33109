// A module that logs its attach and detach and exports one function.
#include "TestEvents.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) recordEvent("Probe attach");
    if (reason == DLL_PROCESS_DETACH) recordEvent("Probe detach");
    return TRUE;
}

extern "C" int ProbeValue() {
    return 42;
}
