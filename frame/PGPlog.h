// The process-wide, reference-counted link to PGP's log library PGPSC.DLL and its
// SendPGPlogMsg, through which signature results reach PGP's log window.
#pragma once

#include <windows.h>

#include <memory>

#include "frame/CriticalSection.h"

class PGPlog {
public:
    // The shared link, loading the library on first use; none when the library or its function
    // is missing. Each link returned holds one reference, to be given back with Release.
    static PGPlog* Acquire();

    virtual ~PGPlog();
    PGPlog(const PGPlog&) = delete;
    PGPlog& operator=(const PGPlog&) = delete;

    // Gives back one reference; the last one frees the library.
    virtual void Release();
    // True when SendPGPlogMsg took the text.
    virtual bool Send(HWND window, const char* text);

private:
    PGPlog();

    // SendPGPlogMsg uses the C calling convention: the caller removes the arguments.
    using SendFunction = int (*)(HWND window, const char* text);

    SendFunction m_send = nullptr;
    HMODULE m_module = nullptr;  // null when the link is unusable

    static std::unique_ptr<PGPlog> s_shared;
    static LONG volatile s_references;
    static CriticalSection s_lock;
};
