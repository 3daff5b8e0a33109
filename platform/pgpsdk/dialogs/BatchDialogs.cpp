// Dialog answers for runs without a person at the keyboard.
#include "pgpsdk/BatchDialogs.h"

#include <algorithm>
#include <utility>

#include "pgpsdk/KeyText.h"
#include "pgpsdk/SdkError.h"
#include "pgpsdk/SdkSettings.h"
#include "pgpsdk/ShellQuote.h"

namespace pgpsdk {

namespace {

// Why an address has no key to encrypt to, and how the user can vouch for one.
[[noreturn]] void refuse(const std::string& address, const std::vector<const KeyCandidate*>& keys) {
    // Quoted because the message ends in a command meant to be pasted into a shell.
    const std::string folder = shellQuoted(keyRingFolder().string());
    if (keys.empty()) throw SdkError(kPGPError_KeyInvalid, "no key for " + address + " in " + folder);
    std::string named;
    for (const KeyCandidate* key : keys) {
        named += (named.empty() ? "" : ", ") + key->keyId + " \"" + key->userId + "\" (validity " +
                 std::string(validityWord(key->validity)) + ")";
    }
    // With a single key the command can be used as it stands. With several, the word FINGERPRINT
    // holds the place, and the user picks from the keys listed in the message.
    const std::string fingerprint = keys.size() == 1 ? keys.front()->fingerprint : std::string("FINGERPRINT");
    throw SdkError(kPGPError_KeyInvalid, "no valid key for " + address + ": " + named +
                                             "; nobody you trust has certified it. Once you have checked its "
                                             "fingerprint with its holder, certify it with your own key: gpg "
                                             "--homedir " + folder + " --quick-lsign-key " + fingerprint);
}

}  // namespace

BatchDialogs::BatchDialogs(GivenAnswers given) : m_given(std::move(given)) {}

std::optional<std::vector<std::size_t>> BatchDialogs::chooseRecipients(const RecipientRequest& request,
                                                                       DialogCheckbox* checkbox) {
    const std::vector<KeyCandidate>& candidates = request.candidates;
    // Each address needs at least one valid key before any key is chosen, so one address without a
    // key refuses the whole request. The pointers in keys point into the request's candidates and
    // are used only during this call.
    for (const std::string& address : request.addresses) {
        std::vector<const KeyCandidate*> keys;
        for (const KeyCandidate& key : candidates) {
            if (key.address == address) keys.push_back(&key);
        }
        // none_of is also true for an empty list, so an address without any candidate is refused
        // here too; refuse tells the two cases apart.
        if (std::none_of(keys.begin(), keys.end(), [](const KeyCandidate* key) { return isValid(*key); })) {
            refuse(address, keys);
        }
    }
    // The result holds positions in request.candidates, in ascending order. Validity alone
    // decides, so an address with two valid keys gets both.
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (isValid(candidates[i])) chosen.push_back(i);
    }
    m_given.applyTo(checkbox);
    return chosen;
}

std::optional<std::size_t> BatchDialogs::chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                          DialogCheckbox* checkbox) {
    // The first candidate with a secret key wins, so the order of the list decides; validity is
    // not looked at. If the third candidate is the first such key, the result is 2.
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const KeyCandidate& key) { return key.hasSecretKey; });
    // Returns before applyTo, so the checkbox stays as it was when there is no key to sign with.
    if (found == candidates.end()) return std::nullopt;
    m_given.applyTo(checkbox);
    return static_cast<std::size_t>(found - candidates.begin());
}

std::optional<Passphrase> BatchDialogs::askPassphrase(const PassphraseRequest&) {
    // A copy, so that the given passphrase stays in m_given and can answer again; empty when none
    // was given.
    return m_given.passphraseCopy();
}

}  // namespace pgpsdk
