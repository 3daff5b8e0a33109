// The plug-in's engine as the fuzz targets of its reading side run it, in-process: the fake host,
// the real SDK layer with its own throw-away key ring (the tests' keys, copied into a temporary
// folder once per process), and dialogs that never prompt but answer every passphrase dialog
// with the passphrase of the user's key.
#pragma once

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

    PGPContextRef m_context = nullptr;
    Tavik m_engine;
};
