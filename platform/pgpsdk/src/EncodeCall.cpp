// PGPEncode: encrypt, sign (inline, detached, clear-signed), or sign and encrypt in one message.
#include <utility>

#include "ArmorText.h"
#include "Context.h"
#include "KeySet.h"
#include "OptionList.h"
#include "OutputBuffer.h"
#include "SdkGuard.h"

using namespace pgpsdk;

namespace {

// A recipient or signer that cannot take part says why, naming the key.
void checkUsable(const PGPKey& key, bool signing) {
    // The checks run from the most final reason to the least, and the first that applies is
    // reported: a key both revoked and expired gives kPGPError_KeyRevoked.
    if (key.facts.primary.revoked) throw SdkError(kPGPError_KeyRevoked, "key " + key.description() + " is revoked");
    if (key.facts.primary.expired) throw SdkError(kPGPError_KeyExpired, "key " + key.description() + " has expired");
    if (signing && !key.usableForSigning()) {
        // A secret key that exists but cannot be read gets its own code, so that the user is not
        // told the key is unable to sign.
        if (key.secretKeyUnreadable()) {
            throw SdkError(kPGPError_SecretKeysUnreadable,
                           "the secret key of " + key.description() + " cannot be read (GnuPG's extended key format)");
        }
        throw SdkError(kPGPError_KeyUnusableForSignature, "key " + key.description() + " cannot sign here");
    }
    if (!signing && !key.usableForEncryption()) {
        throw SdkError(kPGPError_KeyUnusableForEncryption, "key " + key.description() + " has no usable encryption key");
    }
}

// Checks the options and turns them into one engine request. The request keeps a pointer to
// passphrase and views the input, so the caller must hold both passphrase and options until the
// encode is done.
engine::EncodeRequest requestFrom(const std::vector<Option>& options, SecureBytes& passphrase) {
    const Option* input = findOption(options, OptionKind::InputBuffer);
    if (input == nullptr) throw SdkError(kPGPError_BadParams, "no input");
    engine::EncodeRequest request;
    request.input = input->input;
    if (const Option* armor = findOption(options, OptionKind::ArmorOutput)) request.armor = armor->flag;

    if (const Option* encrypt = findOption(options, OptionKind::EncryptToKeySet)) {
        const PGPKeySet& recipients = checked(encrypt->keySet);
        // Nothing is ever made "encrypted" to nobody.
        if (recipients.members.empty()) throw SdkError(kPGPError_KeyUnusableForEncryption, "no recipients to encrypt to");
        for (const PGPKeySet::Member& member : recipients.members) {
            const PGPKey& key = checked(member.key);
            // One unusable recipient fails the whole call; none is dropped silently from the list.
            checkUsable(key, false);
            request.recipients.push_back(key.facts.fingerprint);
        }
    }
    if (const Option* sign = findOption(options, OptionKind::SignWithKey)) {
        const PGPKey& signer = checked(sign->key);
        checkUsable(signer, true);
        request.signer = signer.facts.fingerprint;
        request.hash = signer.facts.signingHash;
        // A passphrase nested under the signing option takes precedence over one at the top level.
        // With neither, passphrase stays as the caller passed it, which is empty in PGPEncode.
        const Option* given = findOption(sign->children, OptionKind::Passphrase);
        if (given == nullptr) given = findOption(options, OptionKind::Passphrase);
        if (given != nullptr) passphrase = *given->bytes;
        request.passphrase = &passphrase;
        const Option* detached = findOption(options, OptionKind::DetachedSig);
        const Option* clear = findOption(options, OptionKind::ClearSign);
        // DetachedSig counts by its presence alone, ClearSign only with its flag set; if both are
        // given, the signature is detached.
        request.signature = detached          ? engine::SignatureForm::Detached
                            : clear && clear->flag ? engine::SignatureForm::Cleartext
                                                   : engine::SignatureForm::Inline;
    }
    if (request.recipients.empty() && !request.signer) throw SdkError(kPGPError_BadParams, "neither encrypt nor sign");
    // Encrypting alone leaves the form at None, and signing while encrypting needs Inline. A
    // recipient together with DetachedSig, for example, ends here with kPGPError_BadParams.
    if (!request.recipients.empty() && request.signature != engine::SignatureForm::None &&
        request.signature != engine::SignatureForm::Inline) {
        throw SdkError(kPGPError_BadParams, "a detached or clear signature cannot be encrypted in the same call");
    }
    // A clear-signed message is text by nature, so this overrides an ArmorOutput of false and also
    // lets PGPEncode add the version header.
    if (request.signature == engine::SignatureForm::Cleartext) request.armor = true;
    return request;
}

}  // namespace

extern "C" PGPError PGPEncode(PGPContextRef context, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        const std::vector<Option> options = takeOptions(firstOption, rest);
        const Option* output = findOption(options, OptionKind::AllocatedOutputBuffer);
        if (output == nullptr) throw SdkError(kPGPError_BadParams, "no output buffer");
        // Clearing comes before the context, keys and options are checked, so a call that fails on
        // any of these does not leave an earlier result in the output.
        clearOutput(*output);
        PGPContext& ctx = checked(context);
        SecureBytes passphrase;
        const engine::EncodeRequest request = requestFrom(options, passphrase);
        SecureBytes encoded = ctx.engine->encode(request);
        const Option* version = findOption(options, OptionKind::VersionString);
        if (request.armor && version != nullptr) {
            // A version text of "\n-- \nTool 1.0" gives the header "Version: Tool 1.0", as the
            // empty line and the separator are skipped. Text with no other line adds no header. In
            // a clear-signed message the header lands in the signature block, which is the last
            // one.
            if (auto header = versionHeaderLine(version->text)) encoded = withArmorHeader(std::move(encoded), *header);
        }
        deliverOutput(*output, std::move(encoded));
        return kPGPError_NoErr;
    }, Failure::Reported);
    va_end(rest);
    return result;
}
