// The dialog calls of PGPsdkUI.h: they gather what to ask, let the installed DialogProvider ask
// it, check passphrases against the keys, and turn the answers into SDK results.
#include <algorithm>

#include "Context.h"
#include "KeySet.h"
#include "OptionList.h"
#include "SdkData.h"
#include "SdkGuard.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/SdkSettings.h"
#include "pgpsdk/ShellQuote.h"

using namespace pgpsdk;

namespace {

// Each call reads its options, clears its outputs, lets the provider ask, and hands back a key
// set, a key or a passphrase. The three passphrase calls share askUntilRight, which numbers its
// prompts from the request's attempt; both decryption calls take that number from the context,
// where a running decode puts it. Failures are thrown as SdkError inside sdkGuard, and a cancelled
// dialog becomes kPGPError_UserAbort. Results are stored only once an answer has been accepted, so
// a failed call leaves its outputs null and the caller's checkbox value as it was.
constexpr int kPassphraseTries = 3;

KeyCandidate candidateOf(const PGPKeySet::Member& member) {
    const PGPKey& key = *member.key;
    KeyCandidate candidate;
    // A member whose user ID index is past the end is still offered, with empty text, no address
    // and invalid validity.
    candidate.userId = key.userIdText(member.userId);
    if (member.userId < key.userIds.size()) candidate.address = key.userIds[member.userId].email;
    candidate.keyId = key.keyIdText();
    candidate.fingerprint = key.facts.fingerprint;
    candidate.validity = key.validityOf(member.userId);
    candidate.hasSecretKey = key.hasSecretKey();
    return candidate;
}

// Keeps the order of the members, because the provider answers with positions in this list and the
// callers use them as positions in the member list.
std::vector<KeyCandidate> candidatesOf(const PGPKeySet* keys) {
    std::vector<KeyCandidate> candidates;
    if (keys == nullptr) return candidates;
    for (const PGPKeySet::Member& member : keys->members) candidates.push_back(candidateOf(member));
    return candidates;
}

// Having no provider counts as a cancelled dialog, so callers need to handle only one kind of
// refusal.
std::shared_ptr<DialogProvider> provider() {
    std::shared_ptr<DialogProvider> installed = dialogProvider();
    if (!installed) throw SdkError(kPGPError_UserAbort, "no dialog provider: the dialog is cancelled");
    return installed;
}

// The checkbox of PGPOUIDialogOptions, when there is one.
class DialogBox final {
public:
    explicit DialogBox(const std::vector<Option>& options) {
        const Option* dialog = findOption(options, OptionKind::UIDialogOptions);
        // The checkbox is looked up only among the children of the dialog options; one given at
        // the top level is not found.
        m_option = dialog ? findOption(dialog->children, OptionKind::UICheckbox) : nullptr;
        if (m_option != nullptr) m_box = DialogCheckbox{m_option->text, m_option->description, m_option->flag};
    }
    DialogCheckbox* box() noexcept { return m_option ? &m_box : nullptr; }
    // Called only after the dialog has succeeded. Without a checkbox option it does nothing.
    void store() const noexcept {
        if (m_option != nullptr) *m_option->outValue = m_box.ticked ? 1 : 0;
    }

private:
    // Points into the option list given to the constructor, which must outlive this object.
    const Option* m_option = nullptr;
    DialogCheckbox m_box;
};

// Without the option, passphrases are not checked.
bool verifyWanted(const std::vector<Option>& options) {
    const Option* verify = findOption(options, OptionKind::UIVerifyPassphrase);
    return verify != nullptr && verify->flag;
}

// Asks until a passphrase unlocks one of keys (when verify), up to three tries in all; the key
// stays unlocked for the operation that follows, so its passphrase is derived once. Returns the
// passphrase and the key it unlocked (null when not verified).
std::pair<Passphrase, const PGPKey*> askUntilRight(PGPContext& context, PassphraseRequest request,
                                                    const std::vector<const PGPKey*>& keys, engine::KeyPurpose purpose,
                                                    bool verify) {
    DialogProvider& asker = *provider();
    // Counts on from the caller's attempt: starting at 1 allows three prompts, starting at 3
    // allows one, and starting at 4 fails without asking.
    for (; request.attempt <= kPassphraseTries; ++request.attempt) {
        std::optional<Passphrase> answer = asker.askPassphrase(request);
        if (!answer) throw SdkError(kPGPError_UserAbort, "the passphrase dialog was cancelled");
        // With nothing to check against, the first answer is taken as it is. The key returned is
        // then just the first of the list, or null for an empty list; it has not been unlocked.
        if (!verify || keys.empty()) return {std::move(*answer), keys.empty() ? nullptr : keys.front()};
        const SecureBytes given = secureCopy(answer->c_str(), answer->size());
        // One passphrase is tried on the keys in order and the first that opens wins. With keys A
        // and B and a passphrase that fits only B, A refuses, B unlocks and B is returned, all
        // within one attempt.
        for (const PGPKey* key : keys) {
            if (context.engine->unlock(key->facts.fingerprint, purpose, given)) return {std::move(*answer), key};
        }
    }
    throw SdkError(kPGPError_BadPassphrase, "wrong passphrase, three times");
}

// No candidate has a secret key here: say why rather than offer nothing to choose from.
void refuseWithoutSecretKeys(const PGPKeySet& keys) {
    // One secret key is enough to go on; the others are still offered, marked by hasSecretKey.
    const bool anySecret = std::any_of(keys.members.begin(), keys.members.end(),
                                       [](const auto& member) { return member.key->hasSecretKey(); });
    if (anySecret) return;
    // Checked before the "no secret key" answer, since here a secret key does exist but cannot be
    // read. The message names the first such key.
    const auto unreadable = std::find_if(keys.members.begin(), keys.members.end(),
                                         [](const auto& member) { return member.key->secretKeyUnreadable(); });
    if (unreadable != keys.members.end()) {
        throw SdkError(kPGPError_SecretKeysUnreadable, "the secret key of " + unreadable->key->description() +
                                                           " cannot be read (GnuPG's extended key format)");
    }
    throw SdkError(kPGPError_ItemNotFound, "no secret key to sign with in " + shellQuoted(keyRingFolder().string()));
}

// The caller gets a separate allocation, because the passphrase held here ends with the call.
void storePassphrase(const std::vector<Option>& options, const Passphrase& passphrase) {
    const Option* out = findOption(options, OptionKind::UIOutputPassphrase);
    if (out != nullptr) *out->outPassphrase = static_cast<char*>(allocateData(passphrase.c_str(), passphrase.size()));
}

// Runs before the handles are checked, so that a failing call leaves null instead of an old
// pointer the caller might use or free.
void clearPassphraseOutput(const std::vector<Option>& options) {
    if (const Option* out = findOption(options, OptionKind::UIOutputPassphrase)) *out->outPassphrase = nullptr;
}

// No set gives an empty list, which turns verification off in askUntilRight.
std::vector<const PGPKey*> keysOf(const PGPKeySet* set) {
    std::vector<const PGPKey*> keys;
    if (set != nullptr) {
        for (const PGPKeySet::Member& member : set->members) keys.push_back(member.key);
    }
    return keys;
}

}  // namespace


extern "C" PGPError PGPRecipientDialog(PGPContextRef context, PGPKeySetRef allKeys, PGPBoolean,
                                       PGPKeySetRef* recipientKeys, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        const std::vector<Option> options = takeOptions(firstOption, rest);
        PGPKeySetRef& out = nonNull(recipientKeys);
        // Cleared before the handles are checked, so the caller sees null after any later failure.
        out = nullptr;
        PGPContext& ctx = checked(context);
        const PGPKeySet& all = checked(allKeys);
        DialogBox checkbox(options);
        // The addresses are those PGPFilterKeySet recorded in the set, so the dialog can also show
        // the ones for which no key was found.
        const RecipientRequest request{candidatesOf(&all), all.addresses};
        const auto chosen = provider()->chooseRecipients(request, checkbox.box());
        if (!chosen) throw SdkError(kPGPError_UserAbort, "the recipient dialog was cancelled");
        auto set = std::make_unique<PGPKeySet>();
        set->context = &ctx;
        // Sharing the ring keeps the chosen keys alive even if the caller frees allKeys first.
        set->ring = all.ring;
        for (std::size_t index : *chosen) {
            // The provider's positions are checked before use. An empty choice is accepted here
            // and gives an empty set, which PGPEncode refuses to encrypt to.
            if (index >= all.members.size()) throw SdkError(kPGPError_BadParams, "the dialog chose a key it was not offered");
            set->members.push_back(all.members[index]);
        }
        // After the loop, so that a bad position leaves the caller's checkbox value alone.
        checkbox.store();
        // From here on the caller owns the set and releases it with PGPFreeKeySet.
        out = set.release();
        return kPGPError_NoErr;
    }, Failure::Reported);
    // Stays outside the lambda: va_start and va_end must be used in the same function.
    va_end(rest);
    return result;
}

extern "C" PGPError PGPSigningPassphraseDialog(PGPContextRef context, PGPKeySetRef allKeys, PGPKeyRef* signingKey,
                                               PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        const std::vector<Option> options = takeOptions(firstOption, rest);
        PGPKeyRef& out = nonNull(signingKey);
        out = nullptr;
        clearPassphraseOutput(options);
        PGPContext& ctx = checked(context);
        const PGPKeySet& all = checked(allKeys);
        DialogBox checkbox(options);
        // Comes before the provider is asked, so the user gets the reason instead of a list
        // without a usable choice.
        refuseWithoutSecretKeys(all);
        const std::vector<KeyCandidate> candidates = candidatesOf(&all);
        const auto chosen = provider()->chooseSigningKey(candidates, checkbox.box());
        if (!chosen) throw SdkError(kPGPError_UserAbort, "the signing dialog was cancelled");
        if (*chosen >= all.members.size()) throw SdkError(kPGPError_BadParams, "the dialog chose a key it was not offered");
        // The key still belongs to the ring; the caller gets a reference, not ownership.
        PGPKey* key = all.members[*chosen].key;
        PassphraseRequest request;
        request.kind = PassphraseKind::Signing;
        request.keys = {candidates[*chosen]};
        // Only the chosen key is tried, so a passphrase that fits another key of the set is
        // refused when verification is on.
        const auto [passphrase, unlocked] =
            askUntilRight(ctx, request, {key}, engine::KeyPurpose::Sign, verifyWanted(options));
        storePassphrase(options, passphrase);
        checkbox.store();
        out = key;
        return kPGPError_NoErr;
    }, Failure::Reported);
    va_end(rest);
    return result;
}

extern "C" PGPError PGPDecryptionPassphraseDialog(PGPContextRef context, PGPKeySetRef recipientKeys, PGPUInt32,
                                                  const PGPKeyID[], PGPKeyRef* decryptionKey,
                                                  PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        const std::vector<Option> options = takeOptions(firstOption, rest);
        clearPassphraseOutput(options);
        if (decryptionKey != nullptr) *decryptionKey = nullptr;
        PGPContext& ctx = checked(context);
        // The set may be null: the dialog then shows no candidates and takes the first answer
        // unchecked.
        const PGPKeySet* keys = recipientKeys ? &checked(recipientKeys) : nullptr;
        PassphraseRequest request;
        request.kind = PassphraseKind::Decryption;
        request.keys = candidatesOf(keys);
        // A handler that opens this dialog again for the same decode continues the count instead
        // of getting three new tries.
        request.attempt = ctx.passphraseAttempt;
        const auto [passphrase, unlocked] =
            askUntilRight(ctx, request, keysOf(keys), engine::KeyPurpose::Decrypt, verifyWanted(options));
        storePassphrase(options, passphrase);
        // Names the key that was unlocked when verification is on, otherwise the first key of the
        // set, or null when there is none.
        if (decryptionKey != nullptr) *decryptionKey = const_cast<PGPKey*>(unlocked);
        return kPGPError_NoErr;
    }, Failure::Reported);
    va_end(rest);
    return result;
}

extern "C" PGPError PGPConventionalDecryptionPassphraseDialog(PGPContextRef context, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        const std::vector<Option> options = takeOptions(firstOption, rest);
        clearPassphraseOutput(options);
        PGPContext& ctx = checked(context);
        PassphraseRequest request;
        request.kind = PassphraseKind::Conventional;
        // As nothing is verified here, each call shows one prompt at most, and none once the
        // decode's attempt number is above 3.
        request.attempt = ctx.passphraseAttempt;
        // Nothing to check a conventional passphrase against but the message: the decode asks again.
        const auto [passphrase, unlocked] = askUntilRight(ctx, request, {}, engine::KeyPurpose::Decrypt, false);
        storePassphrase(options, passphrase);
        return kPGPError_NoErr;
    }, Failure::Reported);
    va_end(rest);
    return result;
}
