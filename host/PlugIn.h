// The loaded plug-in Tavik.dll, with PGP's log library PGPSC.DLL loaded first so that the host
// chooses where the log goes. Both come from the host's plug-in folder only.
#pragma once

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "frame/BkaFunctions.h"

namespace b2host {

class PlugIn final {
public:
    // logFile: where PGP's log goes; none for standard error. Throws UsageError when the log file
    // cannot be opened, std::runtime_error when a library cannot be loaded (the plug-in refuses
    // to load, for example) or lacks a callback.
    explicit PlugIn(const std::optional<std::string>& logFile);
    ~PlugIn();
    PlugIn(const PlugIn&) = delete;
    PlugIn& operator=(const PlugIn&) = delete;

    struct Info {
        std::string name, vendor, version, description;  // in the ANSI code page
    };
    Info info() const;
    void start() const;
    void menuInit(HWND window, HMENU menu, int type) const;
    void exit() const;
    // A string of the plug-in's string table in the user's language (its menu captions, for
    // instance), "" when it has none with that id.
    std::string text(UINT id) const;

private:
    class Library final {
    public:
        explicit Library(const char* name);
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
        HMODULE module() const { return m_module; }
        template <class F>
        F function(const char* name) const {
            FARPROC address = ::GetProcAddress(m_module, name);
            if (address == nullptr) throw std::runtime_error(std::string(m_name) + " lacks " + name);
            return reinterpret_cast<F>(address);
        }

    private:
        const char* m_name;
        HMODULE m_module;
    };

    // PGP's log library, loaded first with its sink chosen, so that the plug-in's reference
    // finds it ready.
    class LogLibrary final {
    public:
        explicit LogLibrary(const std::optional<std::string>& logFile);

    private:
        Library m_library;
    };

    LogLibrary m_log;
    Library m_plugIn;
    PFN_BKC_OnPlugInInfo m_onPlugInInfo;
    PFN_BKC_OnStart m_onStart;
    PFN_BKC_OnMenuInit m_onMenuInit;
    PFN_BKC_OnExit m_onExit;
};

}  // namespace b2host
