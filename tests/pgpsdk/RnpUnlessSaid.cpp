// The suites of these test programs were written for librnp's reading of every folder, GnuPG
// homes included; a suite that runs on the GnuPG engine too chooses its engine itself.
#include <gtest/gtest.h>

#include "pgpsdk/SdkSettings.h"

namespace {

class RnpUnlessSaid final : public ::testing::Environment {
public:
    void SetUp() override { pgpsdk::setEngineChoice(pgpsdk::EngineChoice::Rnp); }
};

[[maybe_unused]] ::testing::Environment* const rnpUnlessSaid = ::testing::AddGlobalTestEnvironment(new RnpUnlessSaid);

}  // namespace
