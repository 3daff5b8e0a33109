// Decode events.
#include "DecodeEvents.h"

#include <cstring>

#include "Context.h"

namespace pgpsdk {
namespace {

// The layer's key ID layout: its length, then the bytes of the long key ID.
PGPKeyID keyIdFrom(const std::string& hex) {
    PGPKeyID id{};
    // Anything but 16 hex digits gives the zeroed ID, whose length byte 0 makes PGPGetKeyIDString
    // answer "no key ID".
    if (hex.size() != 16) return id;
    id.opaque[0] = 8;
    // Two digits make one byte: "0123456789ABCDEF" is stored as 08, 01, 23 and so on up to EF.
    for (std::size_t i = 0; i < 8; ++i) id.opaque[1 + i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return id;
}

}  // namespace

DecodeEvents::DecodeEvents(PGPContext& context, const Option* handler, std::shared_ptr<const KeyRingSnapshot> ring)
    : m_context(context), m_handler(handler), m_ring(std::move(ring)) {}

// The context outlives this decode and the passphrase dialogs start counting at its attempt
// number, so the next decode must find 1 there again.
DecodeEvents::~DecodeEvents() {
    m_context.passphraseAttempt = 1;
}

// Without a handler a signature result is simply dropped and the decode goes on; passphrase()
// tests for that case itself, because it needs an answer.
PGPError DecodeEvents::send(PGPEvent& event) {
    if (m_handler == nullptr) return kPGPError_NoErr;
    event.job = &m_job;
    return m_handler->handler(&m_context, &event, m_handler->userValue);
}

std::unique_ptr<PGPKeySet> DecodeEvents::keySetOf(const std::vector<std::string>& fingerprints) const {
    auto set = std::make_unique<PGPKeySet>();
    set->context = &m_context;
    // The set shares the snapshot, which owns the keys it points to.
    set->ring = m_ring;
    for (const std::string& fingerprint : fingerprints) {
        // Fingerprints the ring does not know are skipped, so the set can be shorter than the list
        // or empty.
        if (PGPKey* key = m_ring ? m_ring->byFingerprint(fingerprint) : nullptr) set->add(key);
    }
    return set;
}

std::optional<SecureBytes> DecodeEvents::passphrase(const engine::PassphraseNeed& need) {
    if (m_handler == nullptr) {
        m_stopReason = kPGPError_NoDecryptionKeyFound;
        return std::nullopt;
    }
    // The event carries only a raw pointer to this set, so the handler may use it only until it
    // returns.
    const std::unique_ptr<PGPKeySet> keys = keySetOf(need.keyFingerprints);
    PGPEvent event{};
    event.type = kPGPEvent_PassphraseEvent;
    event.data.passphraseData.fConventional = need.conventional;
    event.data.passphraseData.keyset = keys.get();
    // Must be set before the event goes out: a dialog opened inside the handler reads it.
    m_context.passphraseAttempt = need.attempt;
    // An answer left from an earlier request must not pass for the answer to this one.
    m_job.passphrase.reset();
    const PGPError answer = send(event);
    if (answer != kPGPError_NoErr) {
        m_stopReason = answer;
        return std::nullopt;
    }
    // The handler reported success but added no passphrase.
    if (!m_job.passphrase) {
        m_stopReason = kPGPError_BadPassphrase;
        return std::nullopt;
    }
    std::optional<SecureBytes> given = std::move(m_job.passphrase);
    // A moved-from optional still counts as holding a value, hence the reset.
    m_job.passphrase.reset();
    return given;
}

PGPError DecodeEvents::signature(const engine::SignatureFacts& facts) {
    PGPEvent event{};
    event.type = kPGPEvent_SignatureEvent;
    PGPEventSignatureData& record = event.data.signatureData;
    record.signingKeyID = keyIdFrom(facts.signerKeyId);
    PGPKey* key = m_ring && facts.signerFingerprint ? m_ring->byFingerprint(*facts.signerFingerprint) : nullptr;
    record.signingKey = key;
    // A result counts as checked only with the signer's key at hand: Good without a key in the
    // ring is reported as neither checked nor verified.
    const bool checkedSignature = key != nullptr && (facts.status == engine::SignatureStatus::Good ||
                                                     facts.status == engine::SignatureStatus::Bad);
    record.checked = checkedSignature;
    record.verified = checkedSignature && facts.status == engine::SignatureStatus::Good;
    // Without a key these fields keep the zeros of the fresh event.
    if (key != nullptr) {
        record.keyRevoked = key->facts.primary.revoked;
        record.keyDisabled = key->disabled;
        record.keyExpired = key->facts.primary.expired;
        record.keyValidity = key->validity();
        record.keyMeetsValidityThreshold = key->validity() == kPGPValidity_Complete;
    }
    record.creationTime = facts.created;
    return send(event);
}

}  // namespace pgpsdk
