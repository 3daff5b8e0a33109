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

// One key offered in a dialog, with the user ID it was found by.
struct KeyCandidate {
    std::string userId;       // the user ID with the address asked for, else the one the key is known by
    std::string keyId;        // "0x" and 16 hex digits
    int validity = 0;         // of that user ID: 0 unknown, 1 invalid, 2 marginal, 3 complete
    bool hasSecretKey = false;
    std::string address;      // that user ID's e-mail address, lower case; empty when it has none
    std::string fingerprint;  // 40 hex digits
};

// Complete validity: the user ID is the holder's (certified by someone the user trusts, or one
// of the user's own keys). What a dialog chooses without asking.
inline bool isValid(const KeyCandidate& key) {
    return key.validity == 3;
}

// The recipient choice: the keys found, and the addresses they were looked for by (lower case,
// in the order asked; empty when the keys were not looked for by address). An address may have
// no key at all.
struct RecipientRequest {
    std::vector<KeyCandidate> candidates;
    std::vector<std::string> addresses;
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

    // The recipients to encrypt to, as indices into the candidates; nullopt when the user cancels.
    // checkbox is null when the dialog has none. A provider that refuses the choice for a reason
    // the user must hear throws SdkError with that reason.
    virtual std::optional<std::vector<std::size_t>> chooseRecipients(const RecipientRequest& request,
                                                                     DialogCheckbox* checkbox) = 0;
    // The signing key, as an index into candidates; nullopt on cancel.
    virtual std::optional<std::size_t> chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                        DialogCheckbox* checkbox) = 0;
    // A passphrase; nullopt on cancel.
    virtual std::optional<Passphrase> askPassphrase(const PassphraseRequest& request) = 0;
};

}  // namespace pgpsdk
