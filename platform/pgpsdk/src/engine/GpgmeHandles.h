// Owners for GPGME's contexts, data objects and keys, and the check that turns a GPGME error into
// an SdkError. Only the GnuPG engine includes this.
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

}  // namespace pgpsdk::engine
