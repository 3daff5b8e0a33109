// The dialogs for a person at a terminal. Recipients and the signing key are chosen in a short
// line-oriented dialog on the terminal; passphrases are asked through pinentry when one is set,
// else with an echo-off prompt on the terminal. Without a terminal every dialog is cancelled.
#pragma once

#include <filesystem>

#include "pgpsdk/DialogProvider.h"
#include "pgpsdk/GivenAnswers.h"

namespace pgpsdk {

struct TerminalSettings {
    std::filesystem::path terminal = "/dev/tty";
    // The pinentry program, from the host's own option or configuration; never from mail. Run as
    // it is named, without a search of PATH. Empty: passphrases are asked on the terminal.
    std::filesystem::path pinentry;
    // A passphrase given on the command line answers the passphrase dialogs without asking.
    GivenAnswers given;
};

class TerminalDialogs final : public DialogProvider {
public:
    explicit TerminalDialogs(TerminalSettings settings);

    std::optional<std::vector<std::size_t>> chooseRecipients(const RecipientRequest& request,
                                                             DialogCheckbox* checkbox) override;
    std::optional<std::size_t> chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                DialogCheckbox* checkbox) override;
    std::optional<Passphrase> askPassphrase(const PassphraseRequest& request) override;

private:
    TerminalSettings m_settings;
};

}  // namespace pgpsdk
