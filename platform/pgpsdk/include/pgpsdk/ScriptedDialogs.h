// Dialogs for tests: each kind of dialog takes its answers from a queue that the test fills, and
// every dialog asked is recorded. A dialog whose queue is empty is cancelled. Passphrases are
// handed out once and never kept in the record.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "pgpsdk/DialogProvider.h"

namespace pgpsdk {

enum class DialogKind { Recipients, SigningKey, Passphrase };

// One dialog as it was asked.
struct AskedDialog {
    DialogKind kind = DialogKind::Recipients;
    std::vector<KeyCandidate> candidates;        // the keys offered, or those a passphrase is for
    std::vector<std::string> addresses;          // recipient dialogs: the addresses asked for
    std::optional<DialogCheckbox> checkbox;      // as the dialog was opened; none when it had none
    std::optional<PassphraseKind> passphraseKind;
    int attempt = 0;                             // passphrase dialogs: 1 to 3
};

class ScriptedDialogs final : public DialogProvider {
public:
    // tick: the checkbox value to answer with; nullopt leaves it as the dialog opened it.
    void answerRecipients(std::vector<std::size_t> chosen, std::optional<bool> tick = std::nullopt);
    void cancelRecipients();
    void answerSigningKey(std::size_t chosen, std::optional<bool> tick = std::nullopt);
    void cancelSigningKey();
    void answerPassphrase(std::string_view text);
    void cancelPassphrase();

    std::vector<AskedDialog> asked() const;

    std::optional<std::vector<std::size_t>> chooseRecipients(const RecipientRequest& request,
                                                             DialogCheckbox* checkbox) override;
    std::optional<std::size_t> chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                DialogCheckbox* checkbox) override;
    std::optional<Passphrase> askPassphrase(const PassphraseRequest& request) override;

private:
    template <class Choice>
    struct Answer {
        std::optional<Choice> choice;   // nullopt: cancel
        std::optional<bool> tick;
    };

    template <class Choice>
    std::optional<Choice> answerChoice(std::deque<Answer<Choice>>& queue, AskedDialog asked, DialogCheckbox* checkbox);

    mutable std::mutex m_mutex;
    std::deque<Answer<std::vector<std::size_t>>> m_recipients;
    std::deque<Answer<std::size_t>> m_signingKeys;
    std::deque<std::optional<Passphrase>> m_passphrases;
    std::vector<AskedDialog> m_asked;
};

}  // namespace pgpsdk
