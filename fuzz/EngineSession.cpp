// The in-process engine of the reading fuzz targets.
#include "EngineSession.h"

#include <memory>
#include <stdexcept>

#include "FakeHost.h"
#include "FuzzKeyRing.h"
#include "frame/BkApi.h"
#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/SdkSettings.h"
#include "pgplog/PGPlogLibrary.h"

namespace {

// The engine binds the host table as it is made, so the fake host and the log come first.
HINSTANCE withFakeHostAndLog(HMODULE& log) {
    fakehost::Install();
    log = ::LoadLibraryA("PGPSC.DLL");
    // log refers to the session's m_log, so the handle is already kept there when the engine is
    // made.
    const auto setSink = log ? reinterpret_cast<PFN_SetPGPlogSink>(::GetProcAddress(log, "SetPGPlogSink")) : nullptr;
    if (!setSink || !setSink("/dev/null")) throw std::runtime_error("PGP's log library cannot be loaded");
    return nullptr;
}

}  // namespace

EngineSession& EngineSession::shared() {
    // If the constructor throws, the static stays unmade and the next call runs the whole setup
    // again.
    static EngineSession session;
    return session;
}

// Members are initialized in the order of their declaration: m_log has had its null before the
// argument of m_engine writes the real handle into it. Declared after m_engine, it would be reset
// to null.
EngineSession::EngineSession() : m_engine(withFakeHostAndLog(m_log)) {
    if (PGPsdkInit() != kPGPError_NoErr || PGPsdkUILibInit() != kPGPError_NoErr) throw std::runtime_error("SDK init");
    pgpsdk::setKeyRingFolder(FuzzKeyRing::shared().folder());
    pgpsdk::GivenAnswers given;
    given.passphrase = pgpsdk::Passphrase(FuzzKeyRing::shared().passphrase());
    pgpsdk::setDialogProvider(std::make_shared<pgpsdk::BatchDialogs>(std::move(given)));
    if (PGPNewContext(kPGPsdkAPIVersion, &m_context) != kPGPError_NoErr) throw std::runtime_error("SDK context");
}

EngineSession::~EngineSession() {
    // The context and the dialog provider go while the SDK is still up, then the UI library, then
    // the SDK it was started after.
    PGPFreeContext(m_context);
    pgpsdk::setDialogProvider(nullptr);
    PGPsdkUILibCleanup();
    PGPsdkCleanup();
    BkApi::ReleaseInstance();
    ::FreeLibrary(m_log);
}
