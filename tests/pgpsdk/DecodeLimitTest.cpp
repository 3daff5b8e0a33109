// The decoded-output limit holds while the decode runs: a small message that would decode to far
// more stops at the limit, fails, and gives no output; the layer's own ceiling caps every limit.
// Over both engines: librnp, and gpg on a GnuPG home.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "CompressionBomb.h"
#include "EachEngine.h"
#include "GnupgHome.h"
#include "SdkSession.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {
namespace {

using testsupport::GnupgHome;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The peak of resident memory for this process alone, in kilobytes on Linux; a gpg child process
// is not counted. The peak never falls, so the difference of two calls shows only growth beyond
// what was reached before the first.
long peakKilobytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The buffer starts as null, and only a buffer that was set becomes output, so a decode that hands
// none over leaves output without a value. The text is copied before PGPFreeData releases the
// buffer.
Decoded decodeWithLimit(SdkSession& session, const std::string& message, std::size_t limit) {
    Decoded decoded;
    void* buffer = nullptr;
    PGPSize size = 0;
    const PGPContextRef c = session.context();
    decoded.error = PGPDecode(c, PGPOInputBuffer(c, message.data(), message.size()),
                              PGPOAllocatedOutputBuffer(c, &buffer, limit, &size), PGPOLastOption(c));
    if (buffer != nullptr) {
        decoded.output = std::string(static_cast<const char*>(buffer), size);
        PGPFreeData(buffer);
    }
    return decoded;
}

// The base class chooses the engine in SetUp, so it is in place before a test body opens its
// session.
class DecodeLimit : public EachEngine {};

TEST_P(DecodeLimit, StopsTheOutputAtTheLimitWhileDecoding) {
    GnupgHome folder;
    SdkSession session(folder.path());
    const std::string bomb = compressionBomb(128 * kMiB);
    ASSERT_LT(bomb.size(), 256 * 1024u);
    // Taken after the message is built, so that building it does not count. Holding the whole
    // output would take 128 MiB, four times the 32 MiB of growth allowed below.
    const long before = peakKilobytes();
    const Decoded decoded = decodeWithLimit(session, bomb, kMiB);
    EXPECT_EQ(decoded.error, kPGPError_OutputTooLarge);
    EXPECT_FALSE(decoded.output.has_value());
    EXPECT_LT(peakKilobytes() - before, 32 * 1024) << "the output grew past its limit";
    EXPECT_NE(lastErrorMessage().find("1 MiB"), std::string::npos) << lastErrorMessage();
}

TEST_P(DecodeLimit, TheLayersCeilingCapsEveryCallersLimit) {
    EXPECT_EQ(decodedOutputCeiling(), 256 * kMiB);
    GnupgHome folder;
    SdkSession session(folder.path());
    const std::string bomb = compressionBomb(2 * kMiB);
    const struct {
        std::size_t ceiling;
        std::size_t limit;
        PGPError result;
    } cases[] = {
        {256 * kMiB, 0x7fffffff, kPGPError_NoErr},
        {256 * kMiB, 2 * kMiB, kPGPError_NoErr},         // exactly at the limit
        {256 * kMiB, 2 * kMiB - 1, kPGPError_OutputTooLarge},
        {kMiB, 0x7fffffff, kPGPError_OutputTooLarge},    // a larger limit does not raise the ceiling
        {2 * kMiB, 0x7fffffff, kPGPError_NoErr},
    };
    // The smaller of ceiling and limit decides, and reaching it exactly is allowed: the message
    // decodes to 2097152 bytes, so a limit of 2097151 fails. The session stays open throughout, so
    // each new ceiling must take effect on it.
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::Message() << "ceiling " << row.ceiling << ", limit " << row.limit);
        setDecodedOutputCeiling(row.ceiling);
        const Decoded decoded = decodeWithLimit(session, bomb, row.limit);
        EXPECT_EQ(decoded.error, row.result);
        EXPECT_EQ(decoded.output.has_value(), row.result == kPGPError_NoErr);
        if (decoded.output) {
            EXPECT_EQ(decoded.output->size(), 2 * kMiB);
        }
    }
    // The ceiling must also hold when the output is discarded and the caller gives no limit.
    setDecodedOutputCeiling(kMiB);
    EXPECT_EQ(session.decode(bomb, SdkSession::Output::Discard).error, kPGPError_OutputTooLarge);
    // The ceiling outlives the test, and the first check above expects the default when the next
    // engine runs. The checks before this line are EXPECT, not ASSERT, because a failed ASSERT
    // would return early and skip the reset.
    setDecodedOutputCeiling(kDefaultDecodedOutputCeiling);
}

INSTANTIATE_TEST_SUITE_P(Engines, DecodeLimit, ::testing::Values(EngineChoice::Rnp, EngineChoice::Gnupg), engineName);

}  // namespace
}  // namespace pgpsdk::test
