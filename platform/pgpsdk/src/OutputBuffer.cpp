// Output buffers.
#include "OutputBuffer.h"

#include "SdkData.h"

namespace pgpsdk {

// outBuffer is written unchecked, so target must carry one; outSize may be null.
void clearOutput(const Option& target) noexcept {
    *target.outBuffer = nullptr;
    if (target.outSize != nullptr) *target.outSize = 0;
}

void deliverOutput(const Option& target, SecureBytes&& bytes) {
    // The limit is inclusive: with maxSize 100, 100 bytes pass and 101 throw before the caller's
    // pointer is touched.
    if (bytes.size() > target.maxSize) {
        throw SdkError(kPGPError_OutputTooLarge, "the output is larger than its buffer's limit of " +
                                                     std::to_string(target.maxSize) + " bytes");
    }
    // Read before the handover, which empties bytes.
    const std::size_t size = bytes.size();
    *target.outBuffer = handOverData(std::move(bytes));
    if (target.outSize != nullptr) *target.outSize = size;
}

}  // namespace pgpsdk
