#include "engine/LimitedSink.h"

namespace pgpsdk::engine {

LimitedSink::Write LimitedSink::take(const void* data, std::size_t size) noexcept {
    if (size > limit - written) {
        overflow = true;
        return Write::PastLimit;
    }
    try {
        if (target != nullptr) {
            // A write that grows the target moves it: the room backed ahead goes.
            if (ahead != nullptr && size > target->capacity() - target->size()) ahead->stop();
            target->append(data, size);
            if (ahead != nullptr) ahead->wrote(target->size());
        }
        written += size;
        return Write::Taken;
    } catch (...) {
        return Write::OutOfMemory;
    }
}

}  // namespace pgpsdk::engine
