// The guard around every C entry point of the SDK layer: no exception leaves it, each failure
// becomes its SDK error code, and its message is kept for lastErrorMessage().
#pragma once

#include <new>
#include <string>

#include "pgpsdk/SdkError.h"

namespace pgpsdk {

PGPError recordFailure(PGPError code, const char* message) noexcept;

template <class Body>
PGPError sdkGuard(Body&& body) noexcept {
    try {
        return body();
    } catch (const SdkError& e) {
        return recordFailure(e.code(), e.what());
    } catch (const std::bad_alloc&) {
        return recordFailure(kPGPError_OutOfMemory, "out of memory");
    } catch (...) {
        return recordFailure(kPGPError_UnknownError, "unexpected failure");
    }
}

}  // namespace pgpsdk
