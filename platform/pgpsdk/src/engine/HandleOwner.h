// The owner of a C library's handle: a unique_ptr whose deleter is the library's own call that
// frees it, for every handle type each engine's library hands out.
#pragma once

#include <memory>
#include <type_traits>

namespace pgpsdk::engine {

template <auto Destroy>
struct DestroyWith {
    template <class H>
    void operator()(H* handle) const noexcept {
        Destroy(handle);
    }
};

// Handle is the library's handle type (a pointer), Destroy the call that frees one.
template <class Handle, auto Destroy>
using HandleOwner = std::unique_ptr<std::remove_pointer_t<Handle>, DestroyWith<Destroy>>;

}  // namespace pgpsdk::engine
