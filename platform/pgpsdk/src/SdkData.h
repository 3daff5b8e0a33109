// Memory the SDK hands to its caller (output buffers, passphrases from the dialogs): it carries
// its size, so PGPFreeData can wipe all of it, and a tag, so foreign pointers are refused.
#pragma once

#include <cstddef>

#include "SecureBytes.h"

namespace pgpsdk {

// A copy of size bytes followed by a NUL; throws std::bad_alloc.
void* allocateData(const void* bytes, std::size_t size);
// The bytes themselves, followed by a NUL, without a copy.
void* handOverData(SecureBytes&& bytes);
// Wipes and frees; false when data is not SDK memory.
bool freeData(void* data) noexcept;

}  // namespace pgpsdk
