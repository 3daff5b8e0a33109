// Library life and contexts of the SDK layer.
#include <atomic>
#include <memory>

#include "Context.h"
#include "SdkGuard.h"
#include "pgpsdk/PGPsdk.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/SdkSettings.h"

namespace {
// Init calls are counted, so each needs its own cleanup: after two PGPsdkInit calls and one
// PGPsdkCleanup the SDK still counts as in use.
std::atomic<int> sdkUsers{0};
std::atomic<int> uiUsers{0};
}

int pgpsdk::sdkInitCount() {
    return sdkUsers;
}

extern "C" PGPError PGPsdkInit(void) {
    ++sdkUsers;
    return kPGPError_NoErr;
}

// Only lowers the count: contexts still open are not freed. A cleanup without a matching init is
// refused, which keeps the count from going below zero.
extern "C" PGPError PGPsdkCleanup(void) {
    if (sdkUsers == 0) return kPGPError_BadParams;
    --sdkUsers;
    return kPGPError_NoErr;
}

// The UI library can be started only while the SDK itself is initialised.
extern "C" PGPError PGPsdkUILibInit(void) {
    if (sdkUsers == 0) return kPGPError_BadParams;
    ++uiUsers;
    return kPGPError_NoErr;
}

extern "C" PGPError PGPsdkUILibCleanup(void) {
    if (uiUsers == 0) return kPGPError_BadParams;
    --uiUsers;
    return kPGPError_NoErr;
}

extern "C" PGPError PGPNewContext(PGPUInt32 apiVersion, PGPContextRef* outContext) {
    return pgpsdk::sdkGuard([&] {
        PGPContextRef& out = pgpsdk::nonNull(outContext);
        // Cleared before the checks, so that a refused call leaves null in the caller's variable.
        out = nullptr;
        if (apiVersion != kPGPsdkAPIVersion) throw pgpsdk::SdkError(kPGPError_BadParams, "unsupported SDK API version");
        if (sdkUsers == 0) throw pgpsdk::SdkError(kPGPError_BadParams, "PGPsdkInit has not been called");
        // From here the context belongs to the caller, until PGPFreeContext deletes it.
        out = std::make_unique<PGPContext>().release();
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPFreeContext(PGPContextRef context) {
    return pgpsdk::sdkGuard([&] {
        delete &pgpsdk::checked(context);
        return kPGPError_NoErr;
    });
}
