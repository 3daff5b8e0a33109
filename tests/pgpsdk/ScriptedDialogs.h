// A dialog provider for tests: answers come from queues, and every question is recorded.
// An empty queue answers "cancel".
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pgpsdk/DialogProvider.h"

namespace pgpsdk::test {

class ScriptedDialogs final : public DialogProvider {
public:
    struct Asked {
        std::string dialog;                       // "recipients", "signing", "passphrase"
        std::vector<KeyCandidate> candidates;
        std::optional<DialogCheckbox> checkbox;   // as shown
        PassphraseRequest passphrase;             // for "passphrase"
    };

    std::deque<std::vector<std::size_t>> recipients;   // chosen indices
    std::deque<std::size_t> signingKeys;
    std::deque<std::string> passphrases;
    std::optional<bool> tickTo;                   // set: the user leaves the box in this state
    std::vector<Asked> asked;

    std::optional<std::vector<std::size_t>> chooseRecipients(const std::vector<KeyCandidate>& candidates,
                                                             DialogCheckbox* checkbox) override;
    std::optional<std::size_t> chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                DialogCheckbox* checkbox) override;
    std::optional<Passphrase> askPassphrase(const PassphraseRequest& request) override;

private:
    void answerCheckbox(DialogCheckbox* checkbox) const;
};

}  // namespace pgpsdk::test
