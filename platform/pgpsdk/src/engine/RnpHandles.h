// Owners for librnp's handles and buffers, and the check that turns a librnp result into an
// SdkError. Only the librnp engine includes this.
#pragma once

#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

#include <memory>
#include <string>
#include <type_traits>

#include "pgpsdk/SdkError.h"

namespace pgpsdk::engine {

template <auto Destroy>
struct RnpDelete {
    template <class H>
    void operator()(H* handle) const noexcept {
        Destroy(handle);
    }
};

template <class Handle, auto Destroy>
using RnpOwner = std::unique_ptr<std::remove_pointer_t<Handle>, RnpDelete<Destroy>>;

using RnpFfi = RnpOwner<rnp_ffi_t, rnp_ffi_destroy>;
using RnpInput = RnpOwner<rnp_input_t, rnp_input_destroy>;
using RnpOutput = RnpOwner<rnp_output_t, rnp_output_destroy>;
using RnpKey = RnpOwner<rnp_key_handle_t, rnp_key_handle_destroy>;
using RnpUid = RnpOwner<rnp_uid_handle_t, rnp_uid_handle_destroy>;
using RnpSignature = RnpOwner<rnp_signature_handle_t, rnp_signature_handle_destroy>;
using RnpOpEncrypt = RnpOwner<rnp_op_encrypt_t, rnp_op_encrypt_destroy>;
using RnpOpSign = RnpOwner<rnp_op_sign_t, rnp_op_sign_destroy>;
using RnpOpVerify = RnpOwner<rnp_op_verify_t, rnp_op_verify_destroy>;
using RnpIdIterator = RnpOwner<rnp_identifier_iterator_t, rnp_identifier_iterator_destroy>;
using RnpString = RnpOwner<char*, rnp_buffer_destroy>;

// Throws SdkError(code) naming what failed and librnp's reason.
inline void rnpCheck(rnp_result_t result, PGPError code, const std::string& what) {
    if (result != RNP_SUCCESS) throw SdkError(code, what + ": " + ::rnp_result_to_string(result));
}

// A librnp string out-parameter, owned.
inline std::string takeString(char* raw) {
    RnpString owned(raw);
    return owned ? std::string(owned.get()) : std::string();
}

}  // namespace pgpsdk::engine
