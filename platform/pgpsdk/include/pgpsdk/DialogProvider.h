// Who answers the SDK's dialogs. The SDK's dialog calls (PGPsdkUI.h) gather what to ask, hand it
// to the provider the host installed (SdkSettings.h), and turn the answer into SDK results.
// Providers: batch (given answers), terminal (a person, with pinentry for passphrases),
// scripted (queued answers and a record of what was asked, for tests).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pgpsdk/Passphrase.h"

namespace pgpsdk {

// One key offered in a dialog.
struct KeyCandidate {
    std::string userId;       // primary user ID
    std::string keyId;        // "0x" and 16 hex digits
    int validity = 0;         // 0 unknown, 1 invalid, 2 marginal, 3 complete
    bool hasSecretKey = false;
};

// The checkbox that a dialog may carry ("PGP/MIME_RFC2015").
struct DialogCheckbox {
    std::string title;
    std::string description;
    bool ticked = false;      // in: initial value; out: the user's choice
};

enum class PassphraseKind {
    Signing,                  // unlocks the chosen signing key
    Decryption,               // unlocks one of the secret keys a message is encrypted to
    Conventional              // the passphrase a message is encrypted with
};

struct PassphraseRequest {
    PassphraseKind kind = PassphraseKind::Decryption;
    std::vector<KeyCandidate> keys;   // the key(s) concerned; empty for Conventional
    int attempt = 1;                  // 1, 2 or 3: later attempts follow a wrong passphrase
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;

    // The recipients to encrypt to, as indices into candidates; nullopt when the user cancels.
    // checkbox is null when the dialog has none.
    virtual std::optional<std::vector<std::size_t>> chooseRecipients(const std::vector<KeyCandidate>& candidates,
                                                                     DialogCheckbox* checkbox) = 0;
    // The signing key, as an index into candidates; nullopt on cancel.
    virtual std::optional<std::size_t> chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                        DialogCheckbox* checkbox) = 0;
    // A passphrase; nullopt on cancel.
    virtual std::optional<Passphrase> askPassphrase(const PassphraseRequest& request) = 0;
};

}  // namespace pgpsdk
