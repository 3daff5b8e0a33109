// A Tavik.dll for host tests: the plug-in's own frame, whose worker can be given a scripted
// engine, so that the host meets jobs that succeed, hand back, or hold until released.
#include <memory>

#include "ScriptedEngine.h"
#include "frame/SharedState.h"

// Replaces the worker by one with a scripted engine and starts it. The new worker knows no
// commands yet: the host makes its menus again (BKC_OnMenuInit) before it runs a job.
extern "C" __attribute__((visibility("default"))) ScriptedEngine* TavikTestScriptedEngine() {
    SharedState& state = Shared();
    auto engine = std::make_unique<ScriptedEngine>();
    ScriptedEngine* scripted = engine.get();
    if (state.worker) state.worker->Stop();
    state.worker = std::make_unique<TavikThread>(state.moduleInstance, state.workerSlot, std::move(engine));
    state.worker->Start();
    return scripted;
}
