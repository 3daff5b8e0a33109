// The C calls' contract beyond crypto: option lists consumed and errors carried, handles
// checked, e-mail filters, and the dialog calls with their provider.
#include <gtest/gtest.h>

#include <cstring>

#include "GnupgHome.h"
#include "SdkSession.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {
namespace {

using testsupport::GnupgHome;

// Keys made by the layer itself (fast: Curve25519), one folder for the suite.
class SdkCalls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_home = new GnupgHome;
        KeyRing ring(s_home->path());
        ring.generate(KeyAlgorithm::Curve25519, "Alice <Alice@Example.org>", Passphrase("alice pass"));
        ring.generate(KeyAlgorithm::Curve25519, "Mallory <malice@example.org>", Passphrase("m pass"));
        ring.generate(KeyAlgorithm::Curve25519, "alice@example.org", Passphrase("second pass"));
    }
    static void TearDownTestSuite() { delete s_home; }
    void SetUp() override { m_session = std::make_unique<SdkSession>(s_home->path()); }

    SdkSession& session() { return *m_session; }
    PGPContextRef c() const { return m_session->context(); }

private:
    static inline GnupgHome* s_home = nullptr;
    std::unique_ptr<SdkSession> m_session;
};

PGPUInt32 countOf(PGPKeySetRef set) {
    PGPUInt32 count = 0;
    EXPECT_EQ(PGPCountKeys(set, &count), kPGPError_NoErr);
    return count;
}

TEST_F(SdkCalls, ContextNeedsTheApiVersionAndTheLibrary) {
    PGPContextRef other = nullptr;
    EXPECT_EQ(PGPNewContext(0x03002000, &other), kPGPError_BadParams);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(PGPNewContext(kPGPsdkAPIVersion, nullptr), kPGPError_BadParams);
    ASSERT_EQ(PGPNewContext(kPGPsdkAPIVersion, &other), kPGPError_NoErr);
    EXPECT_EQ(PGPFreeContext(other), kPGPError_NoErr);
}

TEST_F(SdkCalls, EmailFilterMatchesWholeAddressesWithoutRegardToCase) {
    const struct {
        std::vector<std::string> emails;
        PGPUInt32 keys;
    } cases[] = {
        {{"alice@example.org"}, 2},               // "<Alice@Example.org>" and a bare address user ID
        {{"ALICE@EXAMPLE.ORG"}, 2},
        {{"lice@example.org"}, 0},
        {{"malice@example.org", "alice@example.org"}, 3},
        {{"nobody@example.org", "malice@example.org"}, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.emails.front());
        KeySetPtr found = session().findKeys(row.emails);
        EXPECT_EQ(countOf(found.get()), row.keys);
    }
}

TEST_F(SdkCalls, BadHandlesAreRefused) {
    EXPECT_EQ(PGPFreeKeySet(nullptr), kPGPError_BadParams);
    EXPECT_EQ(PGPFreeFilter(nullptr), kPGPError_BadParams);
    int notSdkMemory[8] = {};
    EXPECT_EQ(PGPFreeData(&notSdkMemory[4]), kPGPError_BadParams);
    PGPKeySetRef stranger = reinterpret_cast<PGPKeySetRef>(notSdkMemory);
    PGPUInt32 count = 0;
    EXPECT_EQ(PGPCountKeys(stranger, &count), kPGPError_BadParams);
    PGPFilterRef out = nullptr;
    PGPFilterRef one = nullptr;
    ASSERT_EQ(PGPNewUserIDEmailFilter(c(), "a@b", kPGPMatchEqual, &one), kPGPError_NoErr);
    // The union takes over both filters even when it fails.
    EXPECT_EQ(PGPUnionFilters(one, nullptr, &out), kPGPError_BadParams);
    EXPECT_EQ(out, nullptr);
}

// A built list belongs to its caller: each call that takes it uses its options and leaves it, so
// it can be used again and is freed by PGPFreeOptionList; the PGPO... lists are the call's.
TEST_F(SdkCalls, BuiltOptionListsStayTheCallersAndOthersAreConsumed) {
    KeySetPtr alice = session().findKeys({"alice@example.org"});
    const std::string text = "message\n";
    PGPOptionListRef list = nullptr;
    ASSERT_EQ(PGPBuildOptionList(c(), &list, PGPOInputBuffer(c(), text.data(), text.size()), PGPOLastOption(c())),
              kPGPError_NoErr);
    ASSERT_EQ(PGPAppendOptionList(list, PGPOEncryptToKeySet(c(), alice.get()), PGPOArmorOutput(c(), 1),
                                  PGPOLastOption(c())),
              kPGPError_NoErr);
    void* out = nullptr;
    PGPSize size = 0;
    for (int use = 1; use <= 2; ++use) {
        SCOPED_TRACE(use);
        ASSERT_EQ(PGPEncode(c(), list, PGPOAllocatedOutputBuffer(c(), &out, 0x7fffffff, &size), PGPOLastOption(c())),
                  kPGPError_NoErr);
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(std::string_view(static_cast<char*>(out), size).starts_with("-----BEGIN PGP MESSAGE-----"));
        EXPECT_EQ(static_cast<char*>(out)[size], '\0');
        EXPECT_EQ(PGPFreeData(out), kPGPError_NoErr);
    }
    EXPECT_EQ(PGPFreeOptionList(list), kPGPError_NoErr);

    // A failed option poisons the call that takes it; the call still consumes every list.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(PGPEncode(c(), PGPOInputBuffer(c(), text.data(), text.size()), PGPOSignWithKey(c(), nullptr, PGPOLastOption(c())),
                        PGPOAllocatedOutputBuffer(c(), &out, 0x7fffffff, &size), PGPOLastOption(c())),
              kPGPError_BadParams);
    // An output larger than the caller's limit is refused, not cut.
    EXPECT_EQ(PGPEncode(c(), PGPOInputBuffer(c(), text.data(), text.size()), PGPOEncryptToKeySet(c(), alice.get()),
                        PGPOAllocatedOutputBuffer(c(), &out, 16, &size), PGPOLastOption(c())),
              kPGPError_OutputTooLarge);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(PGPFreeOptionList(PGPOArmorOutput(c(), 1)), kPGPError_NoErr);
}

TEST_F(SdkCalls, SigningDialogChecksThePassphraseThreeTimes) {
    KeySetPtr alice = session().findKeys({"Alice@example.org"});
    const auto ask = [&](const std::vector<std::string>& answers, PGPKeyRef* key, char** passphrase) {
        session().freshDialogs().answerSigningKey(0);
        session().answerPassphrases(answers);
        return PGPSigningPassphraseDialog(c(), alice.get(), key, PGPOUIOutputPassphrase(c(), passphrase),
                                          PGPOUIParentWindowHandle(c(), nullptr), PGPOUIVerifyPassphrase(c(), 1),
                                          PGPOLastOption(c()));
    };
    PGPKeyRef key = nullptr;
    char* passphrase = nullptr;
    // The set holds two keys of the address; find out which one the first candidate is.
    ASSERT_EQ(ask({"alice pass", "second pass"}, &key, &passphrase), kPGPError_NoErr);
    const std::string right = passphrase;
    EXPECT_TRUE(right == "alice pass" || right == "second pass");
    PGPFreeData(passphrase);
    EXPECT_EQ(session().dialogs().asked().back().passphraseKind, PassphraseKind::Signing);

    ASSERT_EQ(ask({"wrong", "wrong", right}, &key, &passphrase), kPGPError_NoErr);
    EXPECT_EQ(std::string(passphrase), right);
    EXPECT_EQ(session().dialogs().asked().back().attempt, 3);
    PGPFreeData(passphrase);

    EXPECT_EQ(ask({"wrong", "wrong", "wrong", right}, &key, &passphrase), kPGPError_BadPassphrase);
    EXPECT_EQ(passphrase, nullptr);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(ask({}, &key, &passphrase), kPGPError_UserAbort);
}

TEST_F(SdkCalls, WithoutAProviderEveryDialogIsCancelled) {
    KeySetPtr alice = session().findKeys({"alice@example.org"});
    setDialogProvider(nullptr);
    PGPKeySetRef chosen = nullptr;
    EXPECT_EQ(PGPRecipientDialog(c(), alice.get(), 1, &chosen, PGPOLastOption(c())), kPGPError_UserAbort);
    EXPECT_EQ(chosen, nullptr);
    char* passphrase = nullptr;
    EXPECT_EQ(PGPConventionalDecryptionPassphraseDialog(c(), PGPOUIOutputPassphrase(c(), &passphrase), PGPOLastOption(c())),
              kPGPError_UserAbort);
    EXPECT_EQ(passphrase, nullptr);
}

}  // namespace
}  // namespace pgpsdk::test
