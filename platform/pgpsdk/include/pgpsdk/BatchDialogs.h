// The dialogs of a run that never prompts (--batch): every dialog is answered from what the
// command line gave.
#pragma once

#include "pgpsdk/DialogProvider.h"
#include "pgpsdk/GivenAnswers.h"

namespace pgpsdk {

class BatchDialogs final : public DialogProvider {
public:
    explicit BatchDialogs(GivenAnswers given);

    // The candidates whose user ID is valid (complete: certified by someone the user trusts, or
    // the user's own). An address asked for without such a key refuses the choice (SdkError
    // kPGPError_KeyInvalid), with a message that names the address, its keys and how to vouch
    // for one.
    std::optional<std::vector<std::size_t>> chooseRecipients(const RecipientRequest& request,
                                                             DialogCheckbox* checkbox) override;
    // The first candidate that has a secret key; cancel when none has.
    std::optional<std::size_t> chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                DialogCheckbox* checkbox) override;
    // The given passphrase, at every attempt; cancel when none was given.
    std::optional<Passphrase> askPassphrase(const PassphraseRequest& request) override;

private:
    GivenAnswers m_given;
};

}  // namespace pgpsdk
