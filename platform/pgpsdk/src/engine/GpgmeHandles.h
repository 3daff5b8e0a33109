// Owners for GPGME's contexts, data objects and keys, and the check that turns a GPGME error into
// an SdkError. Only the GnuPG engine includes this.
#pragma once

#include <gpgme.h>

#include <memory>
#include <string>
#include <type_traits>

#include "pgpsdk/SdkError.h"

namespace pgpsdk::engine {

template <auto Destroy>
struct GpgmeDelete {
    template <class H>
    void operator()(H* handle) const noexcept {
        Destroy(handle);
    }
};

template <class Handle, auto Destroy>
using GpgmeOwner = std::unique_ptr<std::remove_pointer_t<Handle>, GpgmeDelete<Destroy>>;

using GpgmeContext = GpgmeOwner<gpgme_ctx_t, gpgme_release>;
using GpgmeData = GpgmeOwner<gpgme_data_t, gpgme_data_release>;
using GpgmeKey = GpgmeOwner<gpgme_key_t, gpgme_key_unref>;

inline std::string gpgmeText(gpgme_error_t error) {
    return ::gpgme_strerror(error);
}

// Throws SdkError(code) naming what failed and GPGME's reason.
inline void gpgmeCheck(gpgme_error_t error, PGPError code, const std::string& what) {
    if (error != 0) throw SdkError(code, what + ": " + gpgmeText(error));
}

}  // namespace pgpsdk::engine
