// The guard around every C entry point of the SDK layer: no exception leaves it, each failure
// becomes its SDK error code, and its message is kept for lastErrorMessage(). The calls whose
// failures the user must hear of (encode, decode, dialogs, key rings) also report them.
#pragma once

#include <new>
#include <string>

#include "pgpsdk/SdkError.h"

namespace pgpsdk {

enum class Failure { Kept, Reported };

// Keeps the message; a reported failure also goes to the report sink, unless it is a cancel.
PGPError recordFailure(PGPError code, const char* message, Failure failure = Failure::Kept) noexcept;

template <class Body>
PGPError sdkGuard(Body&& body, Failure failure = Failure::Kept) noexcept {
    try {
        return body();
    } catch (const SdkError& e) {
        return recordFailure(e.code(), e.what(), failure);
    } catch (const std::bad_alloc&) {
        return recordFailure(kPGPError_OutOfMemory, "out of memory", failure);
    } catch (...) {
        return recordFailure(kPGPError_UnknownError, "unexpected failure", failure);
    }
}

}  // namespace pgpsdk
