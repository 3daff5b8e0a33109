// The events of one PGPDecode: passphrase requests of the engine become event 6 for the
// caller's handler (answered with PGPAddJobOptions), signature results become event 12.
#pragma once

#include <memory>

#include "Job.h"
#include "KeySet.h"
#include "OptionList.h"
#include "engine/EngineTypes.h"

namespace pgpsdk {

class DecodeEvents final : public engine::PassphraseSource {
public:
    // handler may be null (no event handler given); ring resolves keys, and may be null.
    DecodeEvents(PGPContext& context, const Option* handler, std::shared_ptr<const KeyRingSnapshot> ring);
    ~DecodeEvents() override;

    std::optional<SecureBytes> passphrase(const engine::PassphraseNeed& need) override;
    // Sends event 12; returns the handler's result.
    PGPError signature(const engine::SignatureFacts& facts);

    // What the handler answered to stop the decode, or kPGPError_NoErr.
    PGPError stopReason() const noexcept { return m_stopReason; }

private:
    PGPError send(PGPEvent& event);
    std::unique_ptr<PGPKeySet> keySetOf(const std::vector<std::string>& fingerprints) const;

    PGPContext& m_context;
    const Option* m_handler;
    std::shared_ptr<const KeyRingSnapshot> m_ring;
    PGPJob m_job;
    PGPError m_stopReason = kPGPError_NoErr;
};

}  // namespace pgpsdk
