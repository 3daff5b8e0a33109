// Hostile mails of up to a few MiB through b2host, as a program of its own and in-process. Bounds:
// each command within the memory bound of HostileRuns.h; each test within its ctest timeout
// (120 s, a few seconds each on a 2-core machine).
#include <gtest/gtest.h>

#include "HostileMails.h"
#include "HostileRuns.h"

namespace hostile::test {
namespace {

class HostileMailTest : public ::testing::TestWithParam<HostileMail> {};

TEST_P(HostileMailTest, EveryCommandEndsCleanlyInAProgramOfItsOwn) {
    expectEveryCommandToEndCleanly(GetParam().make());
}

TEST_P(HostileMailTest, IsLeftAloneWhenReadAndVerifiesOnceSigned) {
    expectSignedAndVerifiedInProcess(GetParam().make(), GetParam().reportable);
}

INSTANTIATE_TEST_SUITE_P(Small, HostileMailTest, ::testing::ValuesIn(smallHostileMails()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hostile::test
