// The check of the PGP/MIME reading fuzz target, which runs the job through the host with the real
// plug-in: on the mails made with the tests' keys, from which the fuzz runs start, and on what the
// target found.
#include <gtest/gtest.h>

#include "DecryptMimeCheck.h"
#include "Findings.h"
#include "FuzzSeeds.h"

namespace {

TEST(DecryptMimeCheck, HoldsOnTheMailsMadeWithTheTestKeys) {
    for (const FuzzSeed& seed : MakeFuzzSeeds()) {
        if (seed.target == "decrypt_mime_fuzzer") {
            EXPECT_EQ(DecryptMimeFault(seed.input), "") << seed.name;
        }
    }
}

TEST(DecryptMimeCheck, HoldsOnWhatTheFuzzerFound) {
    for (const Finding& finding : FindingsOf("decrypt_mime_fuzzer")) EXPECT_EQ(DecryptMimeFault(finding.input), "") << finding.file;
}

}  // namespace
