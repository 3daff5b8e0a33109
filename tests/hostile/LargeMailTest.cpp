// Mails of kLargeMail bytes through b2host, as a program of its own and in-process. Bounds: each
// command within the memory bound of HostileRuns.h; each test within its ctest timeout (300 s;
// well under a minute on a 2-core machine).
#include <gtest/gtest.h>

#include "HostileMails.h"
#include "HostileRuns.h"

namespace hostile::test {
namespace {

class LargeMailTest : public ::testing::TestWithParam<HostileMail> {};

TEST_P(LargeMailTest, EveryCommandEndsCleanlyInAProgramOfItsOwn) {
    expectEveryCommandToEndCleanly(GetParam().make());
}

TEST_P(LargeMailTest, IsLeftAloneWhenReadAndVerifiesOnceSigned) {
    expectSignedAndVerifiedInProcess(GetParam().make(), GetParam().reportable);
}

INSTANTIATE_TEST_SUITE_P(Large, LargeMailTest, ::testing::ValuesIn(largeHostileMails()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hostile::test
