// What the test modules tell the test: each event goes to the host export "TestEvent" that the
// test registered, so the test sees DllMain calls even after the module is unloaded.
#pragma once

#include <windows.h>

inline void recordEvent(const char* event) {
    using EventSink = void (*)(const char*);
    const auto sink = reinterpret_cast<EventSink>(::GetProcAddress(::GetModuleHandleA(nullptr), "TestEvent"));
    if (sink != nullptr) sink(event);
}
