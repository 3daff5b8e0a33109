// The SDK layer's decode of one input through the engine's decode calls, twice.
#include "SdkDecodeCheck.h"

#include <cstring>

#include "EngineSession.h"
#include "mail/SharedText.h"
#include "reading/DecryptListener.h"

namespace {

// Runs one input twice through the same decode call and compares what came out. The input's first
// byte picks the call and the rest is the data. Each run has its own listener and outcome but
// shares the process-wide engine and context, so state left behind by the first run can show up as
// a difference in the second.
enum class Call { ToText, Discard, Detached };

struct Outcome {
    bool decoded = false;
    std::string output;
    bool signature = false;
    bool verified = false;
    std::string signer;

    // Compares every field, so one added later counts towards the repeat check too.
    bool operator==(const Outcome&) const = default;
};

Outcome decode(Call call, const std::string& input) {
    EngineSession& session = EngineSession::shared();
    Tavik& engine = session.engine();
    DecryptListener listener;
    Outcome outcome;
    switch (call) {
        case Call::ToText: {
            SharedText text;
            outcome.decoded = engine.DecodeToText(session.context(), input, listener, text);
            // Copied into the outcome, since text ends with this case; the other calls leave
            // output empty.
            outcome.output = text.View();
            break;
        }
        case Call::Discard: outcome.decoded = engine.DecodeDiscard(session.context(), input, listener); break;
        case Call::Detached:
            outcome.decoded =
                engine.VerifyDetached(session.context(), std::string(kDetachedSignedData), input, listener);
            break;
    }
    outcome.signature = listener.HasSignature();
    if (outcome.signature) {
        outcome.verified = listener.IsVerified();
        outcome.signer = listener.SignerName();
    }
    return outcome;
}

}  // namespace

std::string SdkDecodeFault(std::string_view input) {
    if (input.empty()) return "";
    // The enumerator order fixes what existing inputs mean: byte 5 gives 2, Detached. Without the
    // unsigned cast, a byte of 0xFF could give -1, which is no enumerator.
    const auto call = static_cast<Call>(static_cast<unsigned char>(input.front()) % 3);
    const std::string data(input.substr(1));
    const Outcome first = decode(call, data);
    if (first.output.find('\0') != std::string::npos) return "the text holds a NUL";
    if (first.signature && first.signer.empty()) return "a signature without a signer";
    if (call == Call::Detached && first.decoded && !first.signature) return "a detached signature checked without one";
    if (!(decode(call, data) == first)) return "another outcome the second time";
    return "";
}
