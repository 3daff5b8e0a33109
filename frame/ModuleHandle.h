// How the loader reports modules and the functions found in them.
#pragma once

#include <windows.h>

#include <cstdint>

// Handles below 32 are error codes, not modules.
inline bool IsModuleHandle(HMODULE module) {
    return reinterpret_cast<std::uintptr_t>(module) >= 32;
}

// The named function of the module as its real type; null when the module lacks it.
// FARPROC stands for any function; the cast goes through void(*)(), the type that stands for
// any function without the compiler doubting the conversion.
template <class Function>
Function ProcAddress(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}
