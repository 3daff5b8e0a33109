// Module handles, GetProcAddress and the library loader.
#include <windows.h>

#include <cstring>

#include "Guard.h"
#include "ModuleRegistry.h"

using win32::guarded;
using win32::ModuleRegistry;

// Passes the C calls for modules on to the one ModuleRegistry, which owns the handles, reference
// counts and locks, so no state is kept here. In the lookups a null name or handle means the host
// executable. Each successful LoadLibraryA adds a reference that one FreeLibrary gives back, while
// GetModuleHandleA adds none, so its handle is good only while some load still holds the module.
extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    return guarded<HMODULE>(nullptr, [&] {
        if (lpModuleName == nullptr) return ModuleRegistry::hostModule();
        const HMODULE module = ModuleRegistry::instance().find(lpModuleName);
        if (module == nullptr) ::SetLastError(ERROR_MOD_NOT_FOUND);
        return module;
    });
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    return guarded<FARPROC>(nullptr, [&]() -> FARPROC {
        // Names only: a value below 0x10000 would be an ordinal, which no module here exports.
        if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
            ::SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        // procAddress knows the host only by its fixed handle, so null is translated first.
        const HMODULE module = hModule == nullptr ? ModuleRegistry::hostModule() : hModule;
        const FARPROC address = ModuleRegistry::instance().procAddress(module, lpProcName);
        if (address == nullptr) ::SetLastError(ERROR_PROC_NOT_FOUND);
        return address;
    });
}

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    return guarded<HMODULE>(nullptr, [&]() -> HMODULE {
        if (lpLibFileName == nullptr) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // No last error is set here: load has already set the one that fits the failure.
        return ModuleRegistry::instance().load(lpLibFileName);
    });
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    // Giving back the last reference runs DllMain's detach and unmaps the library, so addresses
    // from GetProcAddress die with it. The host's handle gives TRUE and is not counted.
    return guarded<BOOL>(FALSE, [&] { return ModuleRegistry::instance().release(hLibModule) ? TRUE : FALSE; });
}

// A name that does not fit is cut and terminated, and nSize is returned with
// ERROR_INSUFFICIENT_BUFFER, as current Win32 does.
extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    return guarded<DWORD>(0, [&]() -> DWORD {
        const auto name = ModuleRegistry::instance().fileName(hModule);
        if (!name) {
            ::SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        if (nSize == 0 || lpFilename == nullptr) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // For an 11-byte name, nSize 8 copies 7 bytes, puts the NUL at index 7 and returns 8;
        // nSize 12 copies all and returns 11. The zero check above keeps nSize - 1 from wrapping.
        const size_t copied = std::min<size_t>(name->size(), nSize - 1);
        std::memcpy(lpFilename, name->data(), copied);
        lpFilename[copied] = '\0';
        if (copied < name->size()) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return nSize;
        }
        ::SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(copied);
    });
}
