/*
 * Copies or counts each write that fits the limit and refuses any other whole.
 */
#include "engine/LimitedSink.h"

namespace pgpsdk::engine {

LimitedSink::Write LimitedSink::take(const void* data, std::size_t size) noexcept {
    // written stays within limit, so the subtraction cannot wrap.
    if (size > limit - written) {
        overflow = true;
        return Write::PastLimit;
    }
    try {
        if (target != nullptr) target->append(data, size);
        written += size;
        return Write::Taken;
    } catch (...) {
        return Write::OutOfMemory;
    }
}

}  // namespace pgpsdk::engine
