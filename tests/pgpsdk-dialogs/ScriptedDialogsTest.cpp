// The scripted dialogs answer from their queues and record what was asked, without secrets.
#include <gtest/gtest.h>

#include "pgpsdk/ScriptedDialogs.h"

using namespace pgpsdk;

namespace {

// Queued answers go into a ScriptedDialogs, the dialogs are opened, and both what they return and
// what asked() recorded are compared. The first test follows the answers: a queued choice, a
// queued cancel, and what happens once a queue has run dry. The second follows the records, which
// have to show each dialog in the state it was opened in. The two tests share this candidate list,
// so results are indices into it.
const std::vector<KeyCandidate> kCandidates = {
    {"Ann <ann@example.org>", "0x1111111111111111", 3, true, "ann@example.org", ""},
    {"Ben <ben@example.org>", "0x2222222222222222", 1, false, "ben@example.org", ""},
};

}  // namespace

TEST(ScriptedDialogs, AnswersInQueueOrderThenCancels) {
    ScriptedDialogs dialogs;
    // Index 1 is the choice and false the value the checkbox is to get. The box below starts
    // ticked, so a false afterwards can have come from nowhere else.
    dialogs.answerRecipients({1}, false);
    dialogs.cancelRecipients();
    dialogs.answerSigningKey(0);
    dialogs.answerPassphrase("first");
    dialogs.cancelPassphrase();

    DialogCheckbox box{"PGP/MIME_RFC2015", "", true};
    EXPECT_EQ(dialogs.chooseRecipients({kCandidates, {}}, &box), std::vector<std::size_t>{1});
    EXPECT_FALSE(box.ticked);
    EXPECT_EQ(dialogs.chooseRecipients({kCandidates, {}}, &box), std::nullopt);
    // An empty queue looks like a cancel to the caller, so a dialog that no test foresaw ends
    // without a choice.
    EXPECT_EQ(dialogs.chooseRecipients({kCandidates, {}}, &box), std::nullopt);   // queue empty

    // The first answer unticked the box. It is ticked again so that the next check can tell an
    // untouched box from one that was set to false.
    box.ticked = true;
    EXPECT_EQ(dialogs.chooseSigningKey(kCandidates, &box), 0u);
    EXPECT_TRUE(box.ticked);   // no value queued: left as it was
    EXPECT_EQ(dialogs.chooseSigningKey(kCandidates, nullptr), std::nullopt);

    const PassphraseRequest request{PassphraseKind::Decryption, {kCandidates[0]}, 1};
    const auto first = dialogs.askPassphrase(request);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->view(), "first");
    EXPECT_EQ(dialogs.askPassphrase(request), std::nullopt);
    EXPECT_EQ(dialogs.askPassphrase(request), std::nullopt);
}

TEST(ScriptedDialogs, RecordsEachDialogAsItWasOpened) {
    ScriptedDialogs dialogs;
    dialogs.answerRecipients({0, 1}, false);
    dialogs.answerPassphrase("wrong");
    dialogs.answerPassphrase("right");

    DialogCheckbox box{"PGP/MIME_RFC2015", "", true};
    dialogs.chooseRecipients({kCandidates, {"ann@example.org", "ben@example.org"}}, &box);
    // No signing key answer was queued: the dialog cancels, yet it still counts as asked.
    dialogs.chooseSigningKey(kCandidates, nullptr);
    dialogs.askPassphrase({PassphraseKind::Signing, {kCandidates[0]}, 1});
    dialogs.askPassphrase({PassphraseKind::Signing, {kCandidates[0]}, 2});
    dialogs.askPassphrase({PassphraseKind::Conventional, {}, 1});

    const std::vector<AskedDialog> asked = dialogs.asked();
    // One recipient dialog, one signing key dialog and three passphrase prompts, in the order of
    // the calls. The size is asserted first because the indexing below relies on it.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].kind, DialogKind::Recipients);
    ASSERT_EQ(asked[0].candidates.size(), 2u);
    EXPECT_EQ(asked[0].candidates[1].keyId, "0x2222222222222222");
    EXPECT_EQ(asked[0].addresses, (std::vector<std::string>{"ann@example.org", "ben@example.org"}));
    ASSERT_TRUE(asked[0].checkbox);
    EXPECT_TRUE(asked[0].checkbox->ticked);   // as opened, not as answered
    EXPECT_EQ(asked[1].kind, DialogKind::SigningKey);
    EXPECT_FALSE(asked[1].checkbox);
    EXPECT_EQ(asked[2].kind, DialogKind::Passphrase);
    EXPECT_EQ(asked[2].passphraseKind, PassphraseKind::Signing);
    EXPECT_EQ(asked[2].attempt, 1);
    EXPECT_EQ(asked[3].attempt, 2);
    EXPECT_EQ(asked[4].passphraseKind, PassphraseKind::Conventional);
    EXPECT_TRUE(asked[4].candidates.empty());
}
