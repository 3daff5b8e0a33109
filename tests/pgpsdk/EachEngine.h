// Suites that run once on each engine, librnp and GnuPG: the test's parameter chooses the engine,
// and librnp, which the other suites of the program assume, is chosen again after each test.
//
//   class DecodeLimit : public EachEngine {};
//   INSTANTIATE_TEST_SUITE_P(Engines, DecodeLimit, ::testing::Values(EngineChoice::Rnp, EngineChoice::Gnupg),
//                            engineName);
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {

class EachEngine : public ::testing::TestWithParam<EngineChoice> {
protected:
    void SetUp() override { setEngineChoice(GetParam()); }
    void TearDown() override { setEngineChoice(EngineChoice::Rnp); }
};

// "Rnp" or "Gnupg", the end of each test's name.
inline std::string engineName(const ::testing::TestParamInfo<EngineChoice>& info) {
    return info.param == EngineChoice::Rnp ? "Rnp" : "Gnupg";
}

}  // namespace pgpsdk::test
