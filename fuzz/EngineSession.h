// The plug-in's engine as the fuzz targets of its reading side run it, in-process: the fake host,
// the real SDK layer on the fuzz key ring, dialogs that never prompt but answer every passphrase
// dialog with the passphrase of the user's key, and PGP's log library loaded for the whole
// session, as the host keeps it (its messages go nowhere).
#pragma once

#include <windows.h>

#include "pgp/Tavik.h"
#include "pgpsdk/PGPsdk.h"

class EngineSession final {
public:
    // Made at the first call, for the rest of the process.
    static EngineSession& shared();

    PGPContextRef context() const noexcept { return m_context; }
    Tavik& engine() noexcept { return m_engine; }

    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

private:
    EngineSession();
    ~EngineSession();

    // Loaded before the engine and freed after it: a library loaded and freed with each message
    // would take its instrumentation away under the fuzzer.
    HMODULE m_log = nullptr;
    PGPContextRef m_context = nullptr;
    Tavik m_engine;
};
