// The base of every SDK object handed out through the C calls: a tag that is checked on each use,
// so a null, freed or foreign pointer gives kPGPError_BadParams instead of undefined behaviour.
#pragma once

#include <cstdint>

#include "pgpsdk/SdkError.h"

namespace pgpsdk {

template <std::uint32_t Tag>
class CheckedHandle {
public:
    CheckedHandle() = default;
    CheckedHandle(const CheckedHandle&) = default;
    CheckedHandle& operator=(const CheckedHandle&) = default;
    ~CheckedHandle() { m_tag = 0; }
    bool intact() const noexcept { return m_tag == Tag; }

private:
    volatile std::uint32_t m_tag = Tag;
};

template <class T>
T& checked(T* handle) {
    if (handle == nullptr || !handle->intact()) throw SdkError(kPGPError_BadParams, "invalid SDK object");
    return *handle;
}

template <class T>
T& nonNull(T* out) {
    if (out == nullptr) throw SdkError(kPGPError_BadParams, "missing output parameter");
    return *out;
}

}  // namespace pgpsdk
