// Library life and contexts of the SDK layer.
#include <new>

#include "pgpsdk/PGPsdk.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/SdkSettings.h"

struct PGPContext {};

namespace {
int sdkUsers = 0;
int uiUsers = 0;
}

int pgpsdk::sdkInitCount() {
    return sdkUsers;
}

extern "C" PGPError PGPsdkInit(void) {
    ++sdkUsers;
    return kPGPError_NoErr;
}

extern "C" PGPError PGPsdkCleanup(void) {
    if (sdkUsers == 0) return kPGPError_BadParams;
    --sdkUsers;
    return kPGPError_NoErr;
}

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
    if (outContext == nullptr) return kPGPError_BadParams;
    *outContext = nullptr;
    if (apiVersion != kPGPsdkAPIVersion || sdkUsers == 0) return kPGPError_BadParams;
    *outContext = new (std::nothrow) PGPContext;
    return *outContext ? kPGPError_NoErr : kPGPError_OutOfMemory;
}

extern "C" PGPError PGPFreeContext(PGPContextRef context) {
    if (context == nullptr) return kPGPError_BadParams;
    delete context;
    return kPGPError_NoErr;
}
