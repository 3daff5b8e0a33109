// Owners for librnp's handles and buffers, and the check that turns a librnp result into an
// SdkError. Only the librnp engine includes this.
#pragma once

#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

#include <string>

#include "engine/HandleOwner.h"
#include "pgpsdk/SdkError.h"

namespace pgpsdk::engine {

using RnpFfi = HandleOwner<rnp_ffi_t, rnp_ffi_destroy>;
using RnpInput = HandleOwner<rnp_input_t, rnp_input_destroy>;
using RnpOutput = HandleOwner<rnp_output_t, rnp_output_destroy>;
using RnpKey = HandleOwner<rnp_key_handle_t, rnp_key_handle_destroy>;
using RnpUid = HandleOwner<rnp_uid_handle_t, rnp_uid_handle_destroy>;
using RnpSignature = HandleOwner<rnp_signature_handle_t, rnp_signature_handle_destroy>;
using RnpOpEncrypt = HandleOwner<rnp_op_encrypt_t, rnp_op_encrypt_destroy>;
using RnpOpSign = HandleOwner<rnp_op_sign_t, rnp_op_sign_destroy>;
using RnpOpVerify = HandleOwner<rnp_op_verify_t, rnp_op_verify_destroy>;
using RnpIdIterator = HandleOwner<rnp_identifier_iterator_t, rnp_identifier_iterator_destroy>;
using RnpString = HandleOwner<char*, rnp_buffer_destroy>;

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
