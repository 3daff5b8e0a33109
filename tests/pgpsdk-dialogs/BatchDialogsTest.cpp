// The batch dialogs answer from the command line's options alone.
#include <gtest/gtest.h>

#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/SdkError.h"
#include "pgpsdk/SdkSettings.h"

using namespace pgpsdk;

namespace {

// Runs the batch dialogs on a fixed set of keys and compares their answers, which come from the
// GivenAnswers they are built with and the candidates passed in. In each entry the number is the
// validity (3 valid, 2 marginal, 0 unknown) and the flag tells whether there is a secret key. The
// tests refer to these keys by index, so changing their order or values changes what the tables
// below mean. Ann and Ben each have two keys under one address, which is what tests the choice
// among several keys.
const std::vector<KeyCandidate> kCandidates = {
    {"Ann <ann@example.org>", "0x1111111111111111", 3, false, "ann@example.org", "AAAA1111111111111111"},
    {"Ben <ben@example.org>", "0x2222222222222222", 2, true, "ben@example.org", "BBBB2222222222222222"},
    {"Cy <cy@example.org>", "0x3333333333333333", 0, true, "cy@example.org", "CCCC3333333333333333"},
    {"Ann at work <ann@example.org>", "0x4444444444444444", 3, false, "ann@example.org", "DDDD4444444444444444"},
    {"Another Ben <ben@example.org>", "0x5555555555555555", 3, false, "ben@example.org", "EEEE5555555555555555"},
};

// The candidates of the given indices, asked for by their addresses.
RecipientRequest request(std::vector<std::size_t> indices) {
    RecipientRequest asked;
    for (const std::size_t i : indices) {
        asked.candidates.push_back(kCandidates[i]);
        const std::string& address = kCandidates[i].address;
        if (std::find(asked.addresses.begin(), asked.addresses.end(), address) == asked.addresses.end()) {
            asked.addresses.push_back(address);
        }
    }
    return asked;
}

GivenAnswers given(std::optional<std::string_view> passphrase, bool inlineText) {
    GivenAnswers answers;
    // Without a passphrase the optional stays unset, which differs from a passphrase that is
    // present but empty; the last two tests depend on this difference.
    if (passphrase) answers.passphrase = Passphrase(*passphrase);
    answers.inlineText = inlineText;
    return answers;
}

struct CheckboxCase {
    bool inlineText;
    bool initial;
    bool after;
};

// The box ends up ticked only if it was ticked before and the text is not inline, so the third row
// is the one where the dialog has to change it.
const CheckboxCase kCheckboxCases[] = {
    {false, true, true},
    {false, false, false},
    {true, true, false},
    {true, false, false},
};

}  // namespace

// Each address asked for needs a key whose user ID with it is valid; only such keys are chosen.
TEST(BatchDialogs, RecipientsAreTheValidKeysOfEachAddress) {
    const struct {
        std::vector<std::size_t> offered;
        // The result holds positions in the request and not in kCandidates: offering {0, 3} gives
        // {0, 1}, and offering {1, 4} gives {1}, the position of key 4.
        std::optional<std::vector<std::size_t>> chosen;   // nullopt: refused
    } cases[] = {
        {{0}, std::vector<std::size_t>{0}},
        {{0, 3}, std::vector<std::size_t>{0, 1}},         // both of Ann's valid keys
        {{1, 4}, std::vector<std::size_t>{1}},            // Ben's marginal key is left out
        {{0, 1}, std::nullopt},                           // Ben has only a marginal key
        {{2}, std::nullopt},                              // Cy's key is of unknown validity
    };
    BatchDialogs dialogs(given(std::nullopt, false));
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.offered));
        if (row.chosen) {
            // A null checkbox is passed here, so choosing recipients has to work without one.
            EXPECT_EQ(dialogs.chooseRecipients(request(row.offered), nullptr), row.chosen);
        } else {
            EXPECT_THROW(dialogs.chooseRecipients(request(row.offered), nullptr), SdkError);
        }
    }
}

TEST(BatchDialogs, ARefusalNamesTheAddressTheKeyAndHowToVouchForIt) {
    // The folder is set apart from the dialogs and appears in both messages, so it is given a
    // known value here and emptied at the end. The checks in between are non-fatal, so a failed
    // one still reaches that reset.
    setKeyRingFolder("/home/u/.gnupg");
    BatchDialogs dialogs(given(std::nullopt, false));
    try {
        dialogs.chooseRecipients(request({0, 1}), nullptr);
        ADD_FAILURE() << "a marginal key was taken";
    } catch (const SdkError& e) {
        EXPECT_EQ(e.code(), kPGPError_KeyInvalid);
        // The whole text is compared because the user is meant to copy the command from it: the
        // key ID names the key, while the command takes the fingerprint and the quoted key ring
        // folder.
        EXPECT_EQ(std::string(e.what()),
                  "no valid key for ben@example.org: 0x2222222222222222 \"Ben <ben@example.org>\" (validity marginal); "
                  "nobody you trust has certified it. Once you have checked its fingerprint with its holder, certify "
                  "it with your own key: gpg --homedir '/home/u/.gnupg' --quick-lsign-key BBBB2222222222222222");
    }
    RecipientRequest noKey = request({0});
    // The request still holds Ann's valid key, but no candidate has this address. One address that
    // is served does not make up for another that is not, and the message says "no key" instead of
    // "no valid key".
    noKey.addresses.push_back("dan@example.org");
    try {
        dialogs.chooseRecipients(noKey, nullptr);
        ADD_FAILURE() << "an address without a key was left out";
    } catch (const SdkError& e) {
        EXPECT_EQ(std::string(e.what()), "no key for dan@example.org in '/home/u/.gnupg'");
    }
    setKeyRingFolder({});
}

TEST(BatchDialogs, SigningKeyIsTheFirstCandidateWithASecretKey) {
    BatchDialogs dialogs(given(std::nullopt, false));
    // Ann's key comes first but has no secret key, so the answer is Ben's at index 1. His validity
    // is only marginal, which rules a key out for recipients but not for signing.
    EXPECT_EQ(dialogs.chooseSigningKey(kCandidates, nullptr), 1u);
    // With no secret key among the candidates, or no candidates at all, the answer is nullopt and
    // not an error.
    EXPECT_EQ(dialogs.chooseSigningKey({kCandidates[0]}, nullptr), std::nullopt);
    EXPECT_EQ(dialogs.chooseSigningKey({}, nullptr), std::nullopt);
}

TEST(BatchDialogs, CheckboxKeepsItsValueUnlessInline) {
    for (const CheckboxCase& c : kCheckboxCases) {
        BatchDialogs dialogs(given(std::nullopt, c.inlineText));
        DialogCheckbox recipientBox{"PGP/MIME_RFC2015", "", c.initial};
        DialogCheckbox signingBox{"PGP/MIME_RFC2015", "", c.initial};
        // Both calls must succeed for the checkbox values to mean anything: key 0 is valid for its
        // address, and the full list contains a secret key.
        ASSERT_TRUE(dialogs.chooseRecipients(request({0}), &recipientBox));
        ASSERT_TRUE(dialogs.chooseSigningKey(kCandidates, &signingBox));
        EXPECT_EQ(recipientBox.ticked, c.after) << "inline " << c.inlineText << ", initial " << c.initial;
        EXPECT_EQ(signingBox.ticked, c.after) << "inline " << c.inlineText << ", initial " << c.initial;
    }
}

TEST(BatchDialogs, EveryPassphraseDialogGetsTheGivenPassphrase) {
    BatchDialogs dialogs(given("given secret", false));
    for (const PassphraseKind kind : {PassphraseKind::Signing, PassphraseKind::Decryption, PassphraseKind::Conventional}) {
        // Asking again must not use the passphrase up: later attempts and other kinds of dialog
        // get the same text as the first.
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
    // The optional must be set although its text is empty; nullopt would mean that the dialog was
    // cancelled.
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
}
