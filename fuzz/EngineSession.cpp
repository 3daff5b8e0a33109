// The in-process engine of the reading fuzz targets.
#include "EngineSession.h"

#include <memory>
#include <stdexcept>

#include "FakeHost.h"
#include "TestKeys.h"
#include "frame/BkApi.h"
#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/SdkSettings.h"

namespace {

const testsupport::TestKeys& keys() {
    return testsupport::TestKeys::of(testsupport::KeyKind::Curve25519);
}

// The engine binds the host table as it is made, so the fake host comes first.
HINSTANCE withFakeHost() {
    fakehost::Install();
    return nullptr;
}

}  // namespace

EngineSession& EngineSession::shared() {
    static EngineSession session;
    return session;
}

EngineSession::EngineSession() : m_engine(withFakeHost()) {
    if (PGPsdkInit() != kPGPError_NoErr || PGPsdkUILibInit() != kPGPError_NoErr) throw std::runtime_error("SDK init");
    pgpsdk::setKeyRingFolder(keys().keyRing());
    pgpsdk::GivenAnswers given;
    given.passphrase = pgpsdk::Passphrase(keys().person("alice").passphrase);
    pgpsdk::setDialogProvider(std::make_shared<pgpsdk::BatchDialogs>(std::move(given)));
    if (PGPNewContext(kPGPsdkAPIVersion, &m_context) != kPGPError_NoErr) throw std::runtime_error("SDK context");
}

EngineSession::~EngineSession() {
    PGPFreeContext(m_context);
    pgpsdk::setDialogProvider(nullptr);
    PGPsdkUILibCleanup();
    PGPsdkCleanup();
    BkApi::ReleaseInstance();
}
