// The conversions between the shown text and the mail's character set, through the host's
// ISO-2022-JP converter.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "frame/BkApi.h"
#include "frame/MailCharset.h"
#include "win32/Settings.h"

namespace {

// Both suites below share this row type but read it differently: an empty charset on code page 932
// expects no conversion from FromMailCharset, yet expects one each way through ToMailCharset and
// FromComposerCharset.
struct BackCase {
    const char* name;
    const char* charset;
    UINT codePage;
    bool converted;
};

class FromMail : public testing::TestWithParam<BackCase> {
protected:
    void SetUp() override {
        fakehost::Install();
        // The fake host goes in first and the BkApi instance is dropped after it, so an instance
        // left by an earlier test is not carried into this one.
        BkApi::ReleaseInstance();
    }
    void TearDown() override {
        // The code page outlives a single test, so the value a case chose is put back to 1252
        // here.
        win32::setAnsiCodePage(1252);
        BkApi::ReleaseInstance();
    }
};

// Unlike the way in, the way back does not look at the code page.
TEST_P(FromMail, ConvertsBackOnlyANamedIso2022Jp) {
    win32::setAnsiCodePage(GetParam().codePage);
    const std::string mailText = fakehost::Jis("text");
    EXPECT_EQ(FromMailCharset(mailText, GetParam().charset), GetParam().converted ? "text" : mailText);
    // The count shows that an unconverted text was never handed to the host, which the equal text
    // alone could not tell from a conversion that failed.
    ASSERT_EQ(fakehost::Host().conversions.size(), GetParam().converted ? 1u : 0u);
    // FALSE marks the direction from the mail's character set back to the shown text.
    for (const auto& conversion : fakehost::Host().conversions) EXPECT_EQ(conversion.encode, FALSE);
    // The host's allocation count has to end at zero in both branches, so a converted text may
    // leave no host memory behind.
    EXPECT_EQ(fakehost::Host().allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Charsets, FromMail,
                         testing::Values(BackCase{"Iso2022Jp", "ISO-2022-JP", 1252, true},
                                         BackCase{"SmallLetters", "iso-2022-jp", 932, true},
                                         BackCase{"EmptyOnJapaneseSystem", "", 932, false},
                                         BackCase{"Utf8", "UTF-8", 932, false}),
                         [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

// Deriving reuses the set-up and the parameter type, while the separate suite name gives it rows
// of its own; the FromMail tests are not run again with these rows.
class ComposerRoundTrip : public FromMail {};

// The way back from a composer mirrors the way in, code page included, so the composer's text
// comes back as it was shown.
TEST_P(ComposerRoundTrip, ConvertsBackWhereTheWayInConverted) {
    win32::setAnsiCodePage(GetParam().codePage);
    const std::string mailText = ToMailCharset("text", GetParam().charset);
    EXPECT_EQ(mailText, GetParam().converted ? fakehost::Jis("text") : "text");
    EXPECT_EQ(FromComposerCharset(mailText, GetParam().charset), "text");
    // A converted row needs two conversions, one by ToMailCharset and one by FromComposerCharset;
    // with UTF-8, or an empty charset on 1252, both calls leave the host alone.
    EXPECT_EQ(fakehost::Host().conversions.size(), GetParam().converted ? 2u : 0u);
    EXPECT_EQ(fakehost::Host().allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Charsets, ComposerRoundTrip,
                         testing::Values(BackCase{"Iso2022Jp", "ISO-2022-JP", 1252, true},
                                         BackCase{"SmallLetters", "iso-2022-jp", 932, true},
                                         BackCase{"EmptyOnJapaneseSystem", "", 932, true},
                                         BackCase{"EmptyElsewhere", "", 1252, false},
                                         BackCase{"Utf8", "UTF-8", 932, false}),
                         [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

// This is a plain TEST_F on a parameterized fixture, so its body must not call GetParam.
TEST_F(FromMail, ATextTheConverterCannotTakeComesBackAsItWas) {
    fakehost::Host().conversionFails = true;
    EXPECT_EQ(FromMailCharset("text", "ISO-2022-JP"), "text");
    EXPECT_EQ(FromComposerCharset("text", "ISO-2022-JP"), "text");
    EXPECT_EQ(ToMailCharset("text", "ISO-2022-JP"), "text");
}

}  // namespace
