// PGPDecode: decrypt and verify a message, or verify a detached signature; PGPAddJobOptions.
#include <algorithm>

#include "ArmorText.h"
#include "Context.h"
#include "DecodeEvents.h"
#include "OutputBuffer.h"
#include "SdkGuard.h"
#include "pgpsdk/SdkSettings.h"

using namespace pgpsdk;

namespace {

// Decrypts a message or verifies a signature, reporting to the caller's event handler on the way.
// PGPDecode reads the options into DecodeOptions, runs the engine while DecodeEvents answers its
// passphrase requests, then sends an event for each signature and delivers the output last. During
// a passphrase event the handler can call PGPAddJobOptions, which stores the passphrase in the
// running job. The pointers in DecodeOptions point into the option vector, which must outlive them
// unchanged.
struct DecodeOptions {
    const Option* input = nullptr;
    const Option* output = nullptr;
    const Option* handler = nullptr;
    const Option* signedData = nullptr;
    std::shared_ptr<const KeyRingSnapshot> ring;
    bool discard = false;
};

DecodeOptions decodeOptions(const std::vector<Option>& options, const PGPContext& context) {
    DecodeOptions parsed;
    parsed.input = findOption(options, OptionKind::InputBuffer);
    if (parsed.input == nullptr) throw SdkError(kPGPError_BadParams, "no input");
    parsed.output = findOption(options, OptionKind::AllocatedOutputBuffer);
    parsed.handler = findOption(options, OptionKind::EventHandler);
    // With a detached signature the top-level input is the signature itself; the data it covers is
    // an input option nested under DetachedSig.
    if (const Option* detached = findOption(options, OptionKind::DetachedSig)) {
        parsed.signedData = findOption(detached->children, OptionKind::InputBuffer);
        if (parsed.signedData == nullptr) throw SdkError(kPGPError_BadParams, "a detached signature without its data");
    }
    if (const Option* discard = findOption(options, OptionKind::DiscardOutput)) parsed.discard = discard->flag;
    if (const Option* keys = findOption(options, OptionKind::KeySetRef)) {
        // Sharing the snapshot keeps its keys alive until the decode ends, even if the context
        // moves on to another one.
        parsed.ring = checked(keys->keySet).ring;
    } else {
        parsed.ring = context.keyRings.current();
    }
    return parsed;
}

}  // namespace

extern "C" PGPError PGPDecode(PGPContextRef context, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        const std::vector<Option> options = takeOptions(firstOption, rest);
        PGPContext& ctx = checked(context);
        const DecodeOptions parsed = decodeOptions(options, ctx);
        if (parsed.output != nullptr) clearOutput(*parsed.output);

        // The inline walker hands blocks cut before their "-----END PGP " line.
        const std::optional<SecureBytes> repaired = withArmorEnd(asText(parsed.input->input));
        engine::DecodeRequest request;
        // The request only views these bytes, so repaired has to live until decode returns.
        request.input = repaired ? std::span<const std::uint8_t>(*repaired) : parsed.input->input;
        if (parsed.signedData != nullptr) request.signedData = parsed.signedData->input;
        request.discardOutput = parsed.discard || parsed.output == nullptr;
        // A caller's larger limit does not raise the layer's own ceiling.
        request.outputLimit = decodedOutputCeiling();
        // With the default ceiling of 256 MiB, a maxSize of 1 MiB gives 1 MiB, while 1 GiB stays
        // at 256 MiB.
        if (!request.discardOutput) request.outputLimit = std::min(request.outputLimit, parsed.output->maxSize);

        DecodeEvents events(ctx, parsed.handler, parsed.ring);
        engine::DecodeResult decoded;
        try {
            decoded = ctx.engine->decode(request, events);
        } catch (const SdkError& e) {
            // When the handler stopped the decode, its own code replaces the engine's, and the
            // engine's message is kept.
            if (events.stopReason() != kPGPError_NoErr) throw SdkError(events.stopReason(), e.what());
            throw;
        }
        // This runs before delivery, so a handler that refuses one signature leaves the caller
        // without output.
        for (const engine::SignatureFacts& signature : decoded.signatures) {
            if (const PGPError answer = events.signature(signature); answer != kPGPError_NoErr) {
                throw SdkError(answer, "the event handler stopped the decode");
            }
        }
        if (!request.discardOutput && !request.signedData) deliverOutput(*parsed.output, std::move(decoded.output));
        return kPGPError_NoErr;
    }, Failure::Reported);
    va_end(rest);
    return result;
}

extern "C" PGPError PGPAddJobOptions(PGPJobRef job, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        std::vector<Option> options = takeOptions(firstOption, rest);
        PGPJob& running = checked(job);
        for (Option& option : options) {
            // If several passphrases are given the last one wins; other kinds of option are
            // ignored.
            if (option.kind == OptionKind::Passphrase) running.passphrase = *option.bytes;
        }
        return kPGPError_NoErr;
    });
    va_end(rest);
    return result;
}
