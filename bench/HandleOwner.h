// The owners the benchmark programs hold C library handles with: a unique_ptr whose deleter is
// the library's own call that frees the handle, the librnp ones both programs use, and out() to
// give an owner to a call that makes a handle through a pointer argument.
#pragma once

#include <rnp/rnp.h>

#include <memory>
#include <type_traits>

namespace bench {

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

using RnpFfi = HandleOwner<rnp_ffi_t, rnp_ffi_destroy>;
using RnpInput = HandleOwner<rnp_input_t, rnp_input_destroy>;
using RnpOutput = HandleOwner<rnp_output_t, rnp_output_destroy>;
using RnpKey = HandleOwner<rnp_key_handle_t, rnp_key_handle_destroy>;
using RnpEncrypt = HandleOwner<rnp_op_encrypt_t, rnp_op_encrypt_destroy>;
using RnpSign = HandleOwner<rnp_op_sign_t, rnp_op_sign_destroy>;
using RnpVerify = HandleOwner<rnp_op_verify_t, rnp_op_verify_destroy>;

// The owner takes the handle when the full expression with the call ends, also when a check in
// that expression throws, so that no handle a call made is left without one. It is still empty
// within that expression.
template <class Owner>
class OutParam {
public:
    explicit OutParam(Owner& owner) : m_owner(owner) {}
    ~OutParam() { m_owner.reset(m_handle); }
    OutParam(const OutParam&) = delete;
    OutParam& operator=(const OutParam&) = delete;

    operator typename Owner::pointer*() { return &m_handle; }

private:
    Owner& m_owner;
    typename Owner::pointer m_handle = nullptr;
};

template <class Owner>
OutParam<Owner> out(Owner& owner) {
    return OutParam<Owner>(owner);
}

}  // namespace bench
