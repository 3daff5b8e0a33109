// The hash of a signature: SHA-256 unless the key's size or its preferences ask for more.
#include <gtest/gtest.h>

#include "engine/HashChoice.h"
#include "pgpsdk/PGPsdk.h"

namespace pgpsdk::engine {
namespace {

TEST(HashChoice, Sha256UnlessSizeOrPreferencesAskForMore) {
    const struct {
        const char* curve;
        std::size_t qbits;
        std::vector<int> preferred;
        int hash;
    } cases[] = {
        {"", 0, {}, kPGPHashAlgorithm_SHA256},
        {"", 0, {kPGPHashAlgorithm_SHA512, kPGPHashAlgorithm_SHA384}, kPGPHashAlgorithm_SHA512},   // GnuPG's default
        {"", 0, {kPGPHashAlgorithm_SHA, kPGPHashAlgorithm_SHA384}, kPGPHashAlgorithm_SHA384},     // SHA-1 never
        {"", 0, {kPGPHashAlgorithm_SHA224, kPGPHashAlgorithm_SHA512}, kPGPHashAlgorithm_SHA256},  // first wish is weaker
        {"Ed25519", 0, {kPGPHashAlgorithm_SHA256}, kPGPHashAlgorithm_SHA256},
        {"NIST P-384", 0, {kPGPHashAlgorithm_SHA256}, kPGPHashAlgorithm_SHA384},
        {"brainpoolP512r1", 0, {}, kPGPHashAlgorithm_SHA512},
        {"", 384, {}, kPGPHashAlgorithm_SHA384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.curve) + " " + std::to_string(c.qbits));
        EXPECT_EQ(hashForKey(c.curve, c.qbits, c.preferred), c.hash);
    }
    EXPECT_EQ(hashName(kPGPHashAlgorithm_SHA384), "SHA384");
}

}  // namespace
}  // namespace pgpsdk::engine
