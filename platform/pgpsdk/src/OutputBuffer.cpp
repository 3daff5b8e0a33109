// Output buffers.
#include "OutputBuffer.h"

#include "SdkData.h"

namespace pgpsdk {

void clearOutput(const Option& target) noexcept {
    *target.outBuffer = nullptr;
    if (target.outSize != nullptr) *target.outSize = 0;
}

void deliverOutput(const Option& target, const SecureBytes& bytes) {
    if (bytes.size() > target.maxSize) throw SdkError(kPGPError_BadParams, "the output is larger than its buffer limit");
    *target.outBuffer = allocateData(bytes.data(), bytes.size());
    if (target.outSize != nullptr) *target.outSize = bytes.size();
}

}  // namespace pgpsdk
