// MicAlg: hash names for micalg.
#include "pgp/MicAlg.h"

// Looks the hash up in a fixed switch; on null, Tavik::MicAlgName returns false and Sign fails
// before MakeSigned. "ripemd160" needs 10 of the kNameSize bytes.
const char* MicAlg::NameOf(PGPHashAlgorithm hash) {
    switch (hash) {
    case kPGPHashAlgorithm_MD5: return "md5";
    case kPGPHashAlgorithm_SHA: return "sha1";
    case kPGPHashAlgorithm_RIPEMD160: return "ripemd160";
    case kPGPHashAlgorithm_SHA256: return "sha256";
    case kPGPHashAlgorithm_SHA384: return "sha384";
    case kPGPHashAlgorithm_SHA512: return "sha512";
    case kPGPHashAlgorithm_SHA224: return "sha224";
    default: return nullptr;
    }
}
