// An engine's output straight into wiped memory, so that no plaintext copy stays behind in the
// OpenPGP library's buffers, up to a limit: past it a write is refused, which stops the library,
// and the sink remembers why.
#pragma once

#include <cstddef>

#include "SecureBytes.h"
#include "engine/RoomAhead.h"

namespace pgpsdk::engine {

struct LimitedSink {
    enum class Write { Taken, PastLimit, OutOfMemory };

    SecureBytes* target = nullptr;  // null: the bytes are only counted
    std::size_t limit = 0;
    std::size_t written = 0;
    bool overflow = false;
    RoomAhead* ahead = nullptr;  // backs the target's room ahead of the writes, while it runs

    Write take(const void* data, std::size_t size) noexcept;
};

}  // namespace pgpsdk::engine
