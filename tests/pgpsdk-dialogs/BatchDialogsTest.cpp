// The batch dialogs answer from the command line's options alone.
#include <gtest/gtest.h>

#include "pgpsdk/BatchDialogs.h"

using namespace pgpsdk;

namespace {

const std::vector<KeyCandidate> kCandidates = {
    {"Ann <ann@example.org>", "0x1111111111111111", 3, false},
    {"Ben <ben@example.org>", "0x2222222222222222", 2, true},
    {"Cy <cy@example.org>", "0x3333333333333333", 0, true},
};

GivenAnswers given(std::optional<std::string_view> passphrase, bool inlineText) {
    GivenAnswers answers;
    if (passphrase) answers.passphrase = Passphrase(*passphrase);
    answers.inlineText = inlineText;
    return answers;
}

struct CheckboxCase {
    bool inlineText;
    bool initial;
    bool after;
};

const CheckboxCase kCheckboxCases[] = {
    {false, true, true},
    {false, false, false},
    {true, true, false},
    {true, false, false},
};

}  // namespace

TEST(BatchDialogs, RecipientsAreTheCandidatesAsFound) {
    BatchDialogs dialogs(given(std::nullopt, false));
    EXPECT_EQ(dialogs.chooseRecipients(kCandidates, nullptr), (std::vector<std::size_t>{0, 1, 2}));
    // No key found: the empty choice goes back, and the SDK refuses to encrypt to nobody.
    EXPECT_EQ(dialogs.chooseRecipients({}, nullptr), std::vector<std::size_t>{});
}

TEST(BatchDialogs, SigningKeyIsTheFirstCandidateWithASecretKey) {
    BatchDialogs dialogs(given(std::nullopt, false));
    EXPECT_EQ(dialogs.chooseSigningKey(kCandidates, nullptr), 1u);
    EXPECT_EQ(dialogs.chooseSigningKey({kCandidates[0]}, nullptr), std::nullopt);
    EXPECT_EQ(dialogs.chooseSigningKey({}, nullptr), std::nullopt);
}

TEST(BatchDialogs, CheckboxKeepsItsValueUnlessInline) {
    for (const CheckboxCase& c : kCheckboxCases) {
        BatchDialogs dialogs(given(std::nullopt, c.inlineText));
        DialogCheckbox recipientBox{"PGP/MIME_RFC2015", "", c.initial};
        DialogCheckbox signingBox{"PGP/MIME_RFC2015", "", c.initial};
        ASSERT_TRUE(dialogs.chooseRecipients(kCandidates, &recipientBox));
        ASSERT_TRUE(dialogs.chooseSigningKey(kCandidates, &signingBox));
        EXPECT_EQ(recipientBox.ticked, c.after) << "inline " << c.inlineText << ", initial " << c.initial;
        EXPECT_EQ(signingBox.ticked, c.after) << "inline " << c.inlineText << ", initial " << c.initial;
    }
}

TEST(BatchDialogs, EveryPassphraseDialogGetsTheGivenPassphrase) {
    BatchDialogs dialogs(given("given secret", false));
    for (const PassphraseKind kind : {PassphraseKind::Signing, PassphraseKind::Decryption, PassphraseKind::Conventional}) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const auto answer = dialogs.askPassphrase({kind, {kCandidates[1]}, attempt});
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->view(), "given secret");
        }
    }
}

TEST(BatchDialogs, PassphraseDialogIsCancelledWithoutAPassphrase) {
    BatchDialogs dialogs(given(std::nullopt, true));
    EXPECT_EQ(dialogs.askPassphrase({PassphraseKind::Signing, {kCandidates[1]}, 1}), std::nullopt);
}

TEST(BatchDialogs, AnEmptyGivenPassphraseIsAnAnswer) {
    BatchDialogs dialogs(given("", false));
    const auto answer = dialogs.askPassphrase({PassphraseKind::Conventional, {}, 1});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
}
