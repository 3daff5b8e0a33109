// The checks of the inline and decode fuzz targets, which run the engine with the real SDK layer:
// on the armour that gpg makes with the tests' keys, from which the fuzz runs start, and on what
// the targets found.
#include <gtest/gtest.h>

#include "Findings.h"
#include "FuzzCheck.h"
#include "FuzzSeeds.h"
#include "InlineBlocksCheck.h"
#include "SdkDecodeCheck.h"

namespace {

struct Target {
    const char* name;
    FuzzCheck check;
};

const Target kTargets[] = {{"inline_fuzzer", InlineBlocksFault}, {"decode_fuzzer", SdkDecodeFault}};

TEST(EngineChecks, HoldOnTheSeedsMadeWithTheTestKeys) {
    const std::vector<FuzzSeed> seeds = MakeFuzzSeeds();
    for (const Target& target : kTargets) {
        for (const FuzzSeed& seed : seeds) {
            if (seed.target == target.name) {
                EXPECT_EQ(target.check(seed.input), "") << seed.target << "/" << seed.name;
            }
        }
    }
}

TEST(EngineChecks, HoldOnWhatTheFuzzersFound) {
    for (const Target& target : kTargets) {
        for (const Finding& finding : FindingsOf(target.name)) {
            EXPECT_EQ(target.check(finding.input), "") << target.name << "/" << finding.file;
        }
    }
}

}  // namespace
