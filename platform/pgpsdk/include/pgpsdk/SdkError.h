// The one exception type of the SDK layer's C++ side: an SDK error code (PGPsdk.h) with a message
// a person can act on. The C calls turn it into their result; the C++ API (KeyRing.h) throws it.
#pragma once

#include <stdexcept>
#include <string>

#include "pgpsdk/PGPsdk.h"

namespace pgpsdk {

class SdkError final : public std::runtime_error {
public:
    SdkError(PGPError code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    PGPError code() const noexcept { return m_code; }

private:
    PGPError m_code;
};

}  // namespace pgpsdk
