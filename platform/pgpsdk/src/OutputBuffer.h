// Hands a result to the caller of PGPEncode or PGPDecode through PGPOAllocatedOutputBuffer.
#pragma once

#include "OptionList.h"
#include "SecureBytes.h"

namespace pgpsdk {

// Clears the caller's buffer pointer and size, so that a failing call leaves them empty.
void clearOutput(const Option& target) noexcept;
// Hands the bytes to the caller (freed with PGPFreeData); refuses output above its limit.
void deliverOutput(const Option& target, SecureBytes&& bytes);

}  // namespace pgpsdk
