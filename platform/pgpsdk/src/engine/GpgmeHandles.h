// Owners for GPGME's contexts, data objects and keys, the check that turns a GPGME error into
// an SdkError, and where GPGME found gpg's programs. Only the GnuPG engine includes this.
#pragma once

#include <gpgme.h>

#include <string>

#include "engine/HandleOwner.h"
#include "pgpsdk/SdkError.h"

namespace pgpsdk::engine {

using GpgmeContext = HandleOwner<gpgme_ctx_t, gpgme_release>;
using GpgmeData = HandleOwner<gpgme_data_t, gpgme_data_release>;
using GpgmeKey = HandleOwner<gpgme_key_t, gpgme_key_unref>;

inline std::string gpgmeText(gpgme_error_t error) {
    return ::gpgme_strerror(error);
}

// Throws SdkError(code) naming what failed and GPGME's reason.
inline void gpgmeCheck(gpgme_error_t error, PGPError code, const std::string& what) {
    if (error != 0) throw SdkError(code, what + ": " + gpgmeText(error));
}

// The program GPGME runs for protocol (its own reading of gpgconf), or fallback to be found on the
// path where GPGME names none.
inline std::string gpgmeProgram(gpgme_protocol_t protocol, const char* fallback) {
    gpgme_engine_info_t info = nullptr;
    gpgmeCheck(::gpgme_get_engine_info(&info), kPGPError_UnknownError, "GPGME's engines");
    for (; info != nullptr; info = info->next) {
        if (info->protocol == protocol && info->file_name != nullptr) return info->file_name;
    }
    return fallback;
}

}  // namespace pgpsdk::engine
