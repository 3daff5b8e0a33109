// The plug-in's process-wide objects, made by the DLL entry point at load and released at
// unload; every callback of the host reaches them here.
#pragma once

#include <windows.h>

#include <memory>

#include "frame/BkApi.h"
#include "frame/PGPlog.h"
#include "frame/ResText.h"
#include "frame/TavikThread.h"

struct SharedState {
    HINSTANCE moduleInstance = nullptr;
    BkApi* hostTable = nullptr;
    PGPlog* logLink = nullptr;  // one reference, held from load to unload
    bool sdkStarted = false;
    bool sdkUiStarted = false;
    DWORD workerSlot = TLS_OUT_OF_INDEXES;
    std::unique_ptr<TavikThread> worker;
    // The one string loader of the host's callbacks; the worker thread never uses it.
    std::unique_ptr<ResText> strings;
};

SharedState& Shared();
