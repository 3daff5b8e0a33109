// The micalg names of the hashes a signature may use.
#include <gtest/gtest.h>

#include <cstring>

#include "pgp/MicAlg.h"

namespace {

// Compares the names for hash numbers 0 to 14 with a table indexed by number, where null marks a
// hash without a name: 8 gives "sha256", 4 gives null. Numbers outside the table, -1 and 110, must
// give null too.
TEST(MicAlg, NamesTheHashesOfRfc4880AndNoOthers) {
    const char* const expected[] = {nullptr,  "md5",    "sha1",   "ripemd160", nullptr, nullptr, nullptr, nullptr,
                                    "sha256", "sha384", "sha512", "sha224",    nullptr, nullptr, nullptr};
    for (PGPHashAlgorithm hash = 0; hash < 15; ++hash) {
        const char* name = MicAlg::NameOf(hash);
        if (expected[hash] == nullptr) {
            EXPECT_EQ(name, nullptr) << hash;
        } else {
            EXPECT_STREQ(name, expected[hash]) << hash;
            // Strictly less, so that the terminator also fits into kNameSize characters.
            EXPECT_LT(std::strlen(name), MicAlg::kNameSize);
        }
    }
    EXPECT_EQ(MicAlg::NameOf(-1), nullptr);
    EXPECT_EQ(MicAlg::NameOf(110), nullptr);
}

}  // namespace
