// The modules of the process as the Win32 loader keeps them: the host executable and the
// libraries loaded from the library folder, each with its reference count. Loading and unloading
// run under one recursive loader lock, which is held while a module's DllMain runs, so that a
// DllMain can itself load or free another module while other threads' loads wait. Unlike Win32's,
// the lock is not taken when a thread starts or ends (no DllMain hears of threads), so a DllMain
// may wait for a thread's end, as the plug-in's unload waits for its worker, as long as that
// thread neither loads nor frees a module meanwhile.
#pragma once

#include <windows.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "win32/ResourceTable.h"

namespace win32 {

class ModuleRegistry final {
public:
    static ModuleRegistry& instance();
    static HMODULE hostModule();

    // Null with the last error set when the name is not a bare file name, no file of the library
    // folder has that name (ignoring case), it cannot be loaded or its DllMain refuses.
    HMODULE load(std::string_view name);
    bool release(HMODULE module);
    // A loaded module by file name, ignoring case; null when none.
    HMODULE find(std::string_view name) const;
    // A loaded module, or the host executable, by its full file name; null when none.
    HMODULE findByPath(const std::filesystem::path& path) const;
    FARPROC procAddress(HMODULE module, const char* name) const;
    std::optional<std::string> fileName(HMODULE module) const;
    // The module's own resources; null when it has none or is not loaded.
    const ResourceTable* resources(HMODULE module) const;

private:
    struct Module {
        void* library;
        std::filesystem::path path;
        int references;
    };
    using DllEntry = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

    ModuleRegistry() = default;
    void* libraryOf(HMODULE module) const;
    HMODULE findLoaded(const std::filesystem::path& path) const;

    std::recursive_mutex m_loaderLock;
    mutable std::mutex m_mutex;  // guards m_modules and m_lastHandle, never held across a call out
    std::map<HMODULE, Module> m_modules;
    uintptr_t m_lastHandle = 0x10000000;
};

}  // namespace win32
