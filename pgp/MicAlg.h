// MicAlg: the name of a signature's hash in the micalg parameter of multipart/signed
// ("micalg=pgp-" and the name, RFC 3156 section 5), by OpenPGP hash number (RFC 4880 9.4).
#pragma once

#include <cstddef>

#include "pgpsdk/PGPsdk.h"

class MicAlg final {
public:
    // Room for the longest name with its terminator.
    static constexpr std::size_t kNameSize = 16;

    // "md5", "sha1", "ripemd160", "sha256", "sha384", "sha512" or "sha224"; null for any other
    // number, whose signature a multipart/signed could not name.
    static const char* NameOf(PGPHashAlgorithm hash);
};
