// Validity as classic OpenPGP computes it: the user's own keys are complete; a key is complete
// when one of its user IDs carries a valid certification by an own key or a fully trusted
// introducer whose key is itself complete, marginal when only marginally trusted introducers
// certified it; revoked, expired and broken keys are invalid; everything else is unknown.
#include "KeyRingSnapshot.h"

#include <algorithm>

#include "Email.h"

namespace pgpsdk {
namespace {

bool broken(const PGPKey& key) {
    return key.facts.revoked || key.facts.expired || !key.facts.valid;
}

// A later revocation by the same signer withdraws a certification.
bool withdrawn(const engine::UserIdFacts& uid, const engine::Certification& certification) {
    return std::any_of(uid.certifications.begin(), uid.certifications.end(), [&](const auto& other) {
        return other.revocation && other.valid && other.signerKeyId == certification.signerKeyId &&
               other.created >= certification.created;
    });
}

}  // namespace

KeyRingSnapshot::KeyRingSnapshot(std::vector<engine::KeyFacts> keys, const OwnerTrust& trust) {
    m_keys.reserve(keys.size());
    for (engine::KeyFacts& facts : keys) {
        auto key = std::make_unique<PGPKey>();
        for (const auto& uid : facts.userIds) {
            if (auto email = emailOf(uid.text); !email.empty()) key->emails.push_back(std::move(email));
        }
        key->axiomatic = facts.hasSecretKey || trust.trustOf(facts.fingerprint) == Trust::Ultimate;
        key->disabled = trust.disabled(facts.fingerprint);
        key->facts = std::move(facts);
        m_keys.push_back(std::move(key));
    }
    computeValidity(trust);
}

PGPKey* KeyRingSnapshot::byFingerprint(const std::string& fingerprint) const noexcept {
    const auto found = std::find_if(m_keys.begin(), m_keys.end(),
                                    [&](const auto& key) { return key->facts.fingerprint == fingerprint; });
    return found == m_keys.end() ? nullptr : found->get();
}

PGPKey* KeyRingSnapshot::byKeyId(const std::string& keyId) const noexcept {
    const auto found = std::find_if(m_keys.begin(), m_keys.end(), [&](const auto& key) { return key->hasKeyId(keyId); });
    return found == m_keys.end() ? nullptr : found->get();
}

void KeyRingSnapshot::computeValidity(const OwnerTrust& trust) {
    for (auto& key : m_keys) {
        key->validity = broken(*key) ? kPGPValidity_Invalid : key->axiomatic ? kPGPValidity_Complete : kPGPValidity_Unknown;
    }
    // Validity only rises, one introducer level per pass, so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& key : m_keys) {
            if (broken(*key) || key->axiomatic) continue;
            const PGPValidity validity = certifiedValidity(*key, trust);
            if (validity > key->validity) {
                key->validity = validity;
                changed = true;
            }
        }
    }
}

PGPValidity KeyRingSnapshot::certifiedValidity(const PGPKey& key, const OwnerTrust& trust) const {
    PGPValidity best = kPGPValidity_Unknown;
    for (const auto& uid : key.facts.userIds) {
        if (!uid.valid || uid.revoked) continue;
        for (const auto& certification : uid.certifications) {
            if (!certification.valid || certification.revocation || withdrawn(uid, certification)) continue;
            const PGPKey* signer = byKeyId(certification.signerKeyId);
            if (signer == nullptr || signer == &key || signer->validity != kPGPValidity_Complete) continue;
            const Trust introducer = signer->axiomatic ? Trust::Ultimate : trust.trustOf(signer->facts.fingerprint);
            if (introducer == Trust::Full || introducer == Trust::Ultimate) return kPGPValidity_Complete;
            if (introducer == Trust::Marginal) best = kPGPValidity_Marginal;
        }
    }
    return best;
}

}  // namespace pgpsdk
