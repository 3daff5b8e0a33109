// The DLL entry point: the plug-in's load and unload.
#include <windows.h>

#include "frame/SharedState.h"
#include "pgpsdk/PGPsdk.h"
#include "pgpsdk/PGPsdkUI.h"

namespace {

// The first step that fails refuses the load.
bool Load(SharedState& state) {
    state.hostTable = BkApi::Instance();
    if (!state.hostTable) return false;
    state.logLink = PGPlog::Acquire();
    if (!state.logLink) return false;
    state.sdkStarted = ::PGPsdkInit() == kPGPError_NoErr;
    if (!state.sdkStarted) return false;
    state.sdkUiStarted = ::PGPsdkUILibInit() == kPGPError_NoErr;
    if (!state.sdkUiStarted) return false;
    state.workerSlot = ::TlsAlloc();
    if (state.workerSlot == TLS_OUT_OF_INDEXES) return false;
    state.worker = std::make_unique<TavikThread>(state.moduleInstance, state.workerSlot);
    state.strings = std::make_unique<ResText>(state.moduleInstance);
    return true;
}

// Releases whatever exists, so that it also clears up after a refused load. The worker is
// stopped while the shared state still holds it: a job that ends meanwhile (the host skipped
// BKC_OnExit) is handed back through it, as during BKC_OnExit.
void Unload(SharedState& state) noexcept {
    if (state.worker) state.worker->Stop();
    state.worker.reset();
    if (state.workerSlot != TLS_OUT_OF_INDEXES) ::TlsFree(state.workerSlot);
    state.workerSlot = TLS_OUT_OF_INDEXES;
    if (state.sdkUiStarted) ::PGPsdkUILibCleanup();
    state.sdkUiStarted = false;
    if (state.sdkStarted) ::PGPsdkCleanup();
    state.sdkStarted = false;
    if (state.logLink) state.logLink->Release();
    state.logLink = nullptr;
    state.strings.reset();
    state.hostTable = nullptr;
    BkApi::ReleaseInstance();
}

bool Attach(SharedState& state) noexcept {
    try {
        if (Load(state)) return true;
    } catch (...) {
        // Out of memory making the worker or the string loader.
    }
    Unload(state);
    return false;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    SharedState& state = Shared();
    state.moduleInstance = instance;
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return Attach(state) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        Unload(state);
        return TRUE;
    default:
        return TRUE;
    }
}
