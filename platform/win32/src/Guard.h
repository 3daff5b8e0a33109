// Keeps C++ exceptions inside the layer: every exported function runs its body through guarded(),
// which turns an exception into the function's failure value and a last-error code.
#pragma once

#include <windows.h>

#include <new>

namespace win32 {

template <class Result, class Body>
Result guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
    }
    return failure;
}

template <class Body>
void guardedVoid(Body&& body) noexcept {
    guarded(0, [&] {
        body();
        return 0;
    });
}

}  // namespace win32
