// The dialog calls of PGPsdkUI.h: they gather what to ask, let the installed DialogProvider ask
// it, check passphrases against the keys, and turn the answers into SDK results.
#include "Context.h"
#include "KeySet.h"
#include "OptionList.h"
#include "SdkData.h"
#include "SdkGuard.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/SdkSettings.h"

using namespace pgpsdk;

namespace {

constexpr int kPassphraseTries = 3;

KeyCandidate candidateOf(const PGPKey& key) {
    KeyCandidate candidate;
    candidate.userId = key.primaryUserId();
    candidate.keyId = key.keyIdText();
    candidate.validity = key.validity;
    candidate.hasSecretKey = key.facts.hasSecretKey;
    return candidate;
}

std::vector<KeyCandidate> candidatesOf(const PGPKeySet* keys) {
    std::vector<KeyCandidate> candidates;
    if (keys == nullptr) return candidates;
    for (const PGPKey* key : keys->keys) candidates.push_back(candidateOf(*key));
    return candidates;
}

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
        m_option = dialog ? findOption(dialog->children, OptionKind::UICheckbox) : nullptr;
        if (m_option != nullptr) m_box = DialogCheckbox{m_option->text, m_option->description, m_option->flag};
    }
    DialogCheckbox* box() noexcept { return m_option ? &m_box : nullptr; }
    void store() const noexcept {
        if (m_option != nullptr) *m_option->outValue = m_box.ticked ? 1 : 0;
    }

private:
    const Option* m_option = nullptr;
    DialogCheckbox m_box;
};

bool verifyWanted(const std::vector<Option>& options) {
    const Option* verify = findOption(options, OptionKind::UIVerifyPassphrase);
    return verify != nullptr && verify->flag;
}

// Asks until a passphrase unlocks one of keys (when verify), up to three tries in all.
// Returns the passphrase and the key it unlocked (null when not verified).
std::pair<Passphrase, const PGPKey*> askUntilRight(PGPContext& context, PassphraseRequest request,
                                                    const std::vector<const PGPKey*>& keys, bool verify) {
    DialogProvider& asker = *provider();
    for (; request.attempt <= kPassphraseTries; ++request.attempt) {
        std::optional<Passphrase> answer = asker.askPassphrase(request);
        if (!answer) throw SdkError(kPGPError_UserAbort, "the passphrase dialog was cancelled");
        if (!verify || keys.empty()) return {std::move(*answer), keys.empty() ? nullptr : keys.front()};
        const SecureBytes given = secureCopy(answer->c_str(), answer->size());
        for (const PGPKey* key : keys) {
            if (context.engine->unlocks(key->facts.fingerprint, given)) return {std::move(*answer), key};
        }
    }
    throw SdkError(kPGPError_BadPassphrase, "wrong passphrase, three times");
}

void storePassphrase(const std::vector<Option>& options, const Passphrase& passphrase) {
    const Option* out = findOption(options, OptionKind::UIOutputPassphrase);
    if (out != nullptr) *out->outPassphrase = static_cast<char*>(allocateData(passphrase.c_str(), passphrase.size()));
}

void clearPassphraseOutput(const std::vector<Option>& options) {
    if (const Option* out = findOption(options, OptionKind::UIOutputPassphrase)) *out->outPassphrase = nullptr;
}

std::vector<const PGPKey*> keysOf(const PGPKeySet* set) {
    return set ? std::vector<const PGPKey*>(set->keys.begin(), set->keys.end()) : std::vector<const PGPKey*>();
}

}  // namespace


extern "C" PGPError PGPRecipientDialog(PGPContextRef context, PGPKeySetRef allKeys, PGPBoolean,
                                       PGPKeySetRef* recipientKeys, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        const std::vector<Option> options = takeOptions(firstOption, rest);
        PGPKeySetRef& out = nonNull(recipientKeys);
        out = nullptr;
        PGPContext& ctx = checked(context);
        const PGPKeySet& all = checked(allKeys);
        DialogBox checkbox(options);
        const auto chosen = provider()->chooseRecipients(candidatesOf(&all), checkbox.box());
        if (!chosen) throw SdkError(kPGPError_UserAbort, "the recipient dialog was cancelled");
        auto set = std::make_unique<PGPKeySet>();
        set->context = &ctx;
        set->ring = all.ring;
        for (std::size_t index : *chosen) {
            if (index >= all.keys.size()) throw SdkError(kPGPError_BadParams, "the dialog chose a key it was not offered");
            set->keys.push_back(all.keys[index]);
        }
        checkbox.store();
        out = set.release();
        return kPGPError_NoErr;
    });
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
        const std::vector<KeyCandidate> candidates = candidatesOf(&all);
        const auto chosen = provider()->chooseSigningKey(candidates, checkbox.box());
        if (!chosen) throw SdkError(kPGPError_UserAbort, "the signing dialog was cancelled");
        if (*chosen >= all.keys.size()) throw SdkError(kPGPError_BadParams, "the dialog chose a key it was not offered");
        PGPKey* key = all.keys[*chosen];
        PassphraseRequest request;
        request.kind = PassphraseKind::Signing;
        request.keys = {candidates[*chosen]};
        const auto [passphrase, unlocked] = askUntilRight(ctx, request, {key}, verifyWanted(options));
        storePassphrase(options, passphrase);
        checkbox.store();
        out = key;
        return kPGPError_NoErr;
    });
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
        const PGPKeySet* keys = recipientKeys ? &checked(recipientKeys) : nullptr;
        PassphraseRequest request;
        request.kind = PassphraseKind::Decryption;
        request.keys = candidatesOf(keys);
        request.attempt = ctx.passphraseAttempt;
        const auto [passphrase, unlocked] = askUntilRight(ctx, request, keysOf(keys), verifyWanted(options));
        storePassphrase(options, passphrase);
        if (decryptionKey != nullptr) *decryptionKey = const_cast<PGPKey*>(unlocked);
        return kPGPError_NoErr;
    });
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
        request.attempt = ctx.passphraseAttempt;
        // Nothing to check a conventional passphrase against but the message: the decode asks again.
        const auto [passphrase, unlocked] = askUntilRight(ctx, request, {}, false);
        storePassphrase(options, passphrase);
        return kPGPError_NoErr;
    });
    va_end(rest);
    return result;
}
