// Contexts on different threads work at the same time: each has its own OpenPGP engine (its own
// librnp instance, or its own GPGME context on the GnuPG home).
#include <gtest/gtest.h>

#include <thread>

#include "EachEngine.h"
#include "GnupgHome.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/PGPsdk.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {
namespace {

using testsupport::GnupgHome;

// Encrypts to every key of the rings and decrypts again, rounds times; true when all came back.
bool roundTrips(int rounds) {
    // Once ok turns false, && skips each later SDK call of the round along with its option lists,
    // which are built only as arguments of that call; the frees below still run.
    PGPContextRef context = nullptr;
    if (PGPNewContext(kPGPsdkAPIVersion, &context) != kPGPError_NoErr) return false;
    bool ok = true;
    const std::string text = "parallel\r\n";
    for (int i = 0; ok && i < rounds; ++i) {
        PGPKeySetRef keys = nullptr;
        ok = PGPOpenDefaultKeyRings(context, kPGPOpenKeyRingFlags_Mutable, &keys) == kPGPError_NoErr;
        void* encrypted = nullptr;
        PGPSize size = 0;
        ok = ok && PGPEncode(context, PGPOEncryptToKeySet(context, keys), PGPOInputBuffer(context, text.data(), text.size()),
                             PGPOAllocatedOutputBuffer(context, &encrypted, 0x7fffffff, &size),
                             PGPOArmorOutput(context, 1), PGPOLastOption(context)) == kPGPError_NoErr;
        void* decrypted = nullptr;
        PGPSize plainSize = 0;
        // No passphrase option or event handler is passed; this works because the test's key is
        // generated with an empty passphrase.
        ok = ok && PGPDecode(context, PGPOInputBuffer(context, encrypted, size), PGPOKeySetRef(context, keys),
                             PGPOAllocatedOutputBuffer(context, &decrypted, 0x7fffffff, &plainSize),
                             PGPOLastOption(context)) == kPGPError_NoErr;
        ok = ok && std::string(static_cast<char*>(decrypted), plainSize) == text;
        // Freed in each round whatever ok says. The pointers start as null, so a step that was
        // skipped leaves nothing to free.
        if (encrypted) PGPFreeData(encrypted);
        if (decrypted) PGPFreeData(decrypted);
        if (keys) PGPFreeKeySet(keys);
    }
    PGPFreeContext(context);
    return ok;
}

class ParallelContexts : public EachEngine {};

TEST_P(ParallelContexts, EncodeAndDecodeAtTheSameTime) {
    GnupgHome folder;
    KeyRing(folder.path()).generate(KeyAlgorithm::Curve25519, "Par <par@example.org>", Passphrase(""));
    setKeyRingFolder(folder.path());
    ASSERT_EQ(PGPsdkInit(), kPGPError_NoErr);
    constexpr int kThreads = 4;
    bool results[kThreads] = {};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back([&results, t] { results[t] = roundTrips(5); });
    }
    for (bool result : results) EXPECT_TRUE(result);
    PGPsdkCleanup();
}

INSTANTIATE_TEST_SUITE_P(Engines, ParallelContexts, ::testing::Values(EngineChoice::Rnp, EngineChoice::Gnupg),
                         engineName);

}  // namespace
}  // namespace pgpsdk::test
