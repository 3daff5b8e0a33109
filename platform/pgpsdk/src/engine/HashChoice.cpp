// Hash choice for signatures.
#include "engine/HashChoice.h"

#include <algorithm>

#include "pgpsdk/PGPsdk.h"
#include "pgpsdk/SdkError.h"

namespace pgpsdk::engine {
namespace {

// Strength order of the hashes a signature may use.
int strength(int hash) {
    switch (hash) {
    case kPGPHashAlgorithm_SHA224: return 1;
    case kPGPHashAlgorithm_SHA256: return 2;
    case kPGPHashAlgorithm_SHA384: return 3;
    case kPGPHashAlgorithm_SHA512: return 4;
    default: return 0;
    }
}

// ECDSA wants a hash at least as long as its curve's order (RFC 6090, FIPS 186-4); DSA its q.
int hashForSize(std::string_view curve, std::size_t qbits) {
    if (curve == "NIST P-521" || curve == "brainpoolP512r1" || qbits > 384) return kPGPHashAlgorithm_SHA512;
    if (curve == "NIST P-384" || curve == "brainpoolP384r1" || qbits > 256) return kPGPHashAlgorithm_SHA384;
    return kPGPHashAlgorithm_SHA256;
}

}  // namespace

int hashForKey(std::string_view curve, std::size_t qbits, const std::vector<int>& preferred) {
    int hash = hashForSize(curve, qbits);
    const auto wanted = std::find_if(preferred.begin(), preferred.end(), [](int h) { return strength(h) > 0; });
    if (wanted != preferred.end() && strength(*wanted) > strength(hash)) hash = *wanted;
    return hash;
}

std::string hashName(int hash) {
    switch (hash) {
    case kPGPHashAlgorithm_SHA224: return "SHA224";
    case kPGPHashAlgorithm_SHA256: return "SHA256";
    case kPGPHashAlgorithm_SHA384: return "SHA384";
    case kPGPHashAlgorithm_SHA512: return "SHA512";
    default: throw SdkError(kPGPError_BadParams, "no signing hash " + std::to_string(hash));
    }
}

}  // namespace pgpsdk::engine
