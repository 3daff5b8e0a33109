// Validity as classic OpenPGP computes it, for each user ID: the user IDs of the user's own keys
// (owner trust ultimate) are complete; another user ID is complete when it carries a valid
// certification by a fully trusted introducer (or an own key) whose key is itself valid, marginal
// when only marginally trusted introducers certified it; the user IDs of revoked, expired and
// broken keys, and revoked or unsigned user IDs, are invalid; everything else is unknown. A key
// is as valid as its best user ID. An engine with a trust model of its own (GnuPG's) gives the
// validity of each user ID, and that stands.
#include "KeyRingSnapshot.h"

#include <algorithm>

#include "Email.h"

namespace pgpsdk {
namespace {

// A later revocation by the same signer withdraws a certification.
bool withdrawn(const engine::UserIdFacts& uid, const engine::Certification& certification) {
    return std::any_of(uid.certifications.begin(), uid.certifications.end(), [&](const auto& other) {
        return other.revocation && other.valid && other.signerKeyId == certification.signerKeyId &&
               other.created >= certification.created;
    });
}

bool countsAtAll(const PGPKey& key, const engine::UserIdFacts& uid) {
    return !key.broken() && uid.valid && !uid.revoked;
}

}  // namespace

KeyRingSnapshot::KeyRingSnapshot(std::vector<engine::KeyFacts> keys, const OwnerTrust& trust,
                                 std::vector<std::string> notices)
    : m_notices(std::move(notices)) {
    m_keys.reserve(keys.size());
    for (engine::KeyFacts& facts : keys) {
        auto key = std::make_unique<PGPKey>();
        for (const auto& uid : facts.userIds) key->userIds.push_back({emailOf(uid.text)});
        key->ownerTrust = facts.ownerTrust.value_or(trust.trustOf(facts.fingerprint));
        key->disabled = facts.ownerTrust ? facts.disabled : trust.disabled(facts.fingerprint);
        key->facts = std::move(facts);
        m_keys.push_back(std::move(key));
    }
    computeValidity();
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

void KeyRingSnapshot::computeValidity() {
    for (auto& key : m_keys) {
        for (std::size_t i = 0; i < key->userIds.size(); ++i) {
            if (const auto& given = key->facts.userIds[i].validity) {
                key->userIds[i].validity = *given;
                continue;
            }
            const bool counts = countsAtAll(*key, key->facts.userIds[i]);
            key->userIds[i].validity = !counts          ? kPGPValidity_Invalid
                                       : key->axiomatic() ? kPGPValidity_Complete
                                                          : kPGPValidity_Unknown;
        }
    }
    // Validity only rises, one introducer level per pass, so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& key : m_keys) {
            if (key->axiomatic()) continue;
            for (std::size_t i = 0; i < key->userIds.size(); ++i) {
                const engine::UserIdFacts& uid = key->facts.userIds[i];
                if (uid.validity || !countsAtAll(*key, uid)) continue;
                const PGPValidity validity = certifiedValidity(*key, uid);
                if (validity > key->userIds[i].validity) {
                    key->userIds[i].validity = validity;
                    changed = true;
                }
            }
        }
    }
}

PGPValidity KeyRingSnapshot::certifiedValidity(const PGPKey& key, const engine::UserIdFacts& uid) const {
    PGPValidity best = kPGPValidity_Unknown;
    for (const auto& certification : uid.certifications) {
        if (!certification.valid || certification.revocation || withdrawn(uid, certification)) continue;
        const PGPKey* signer = byKeyId(certification.signerKeyId);
        if (signer == nullptr || signer == &key || signer->validity() != kPGPValidity_Complete) continue;
        if (signer->ownerTrust == Trust::Full || signer->ownerTrust == Trust::Ultimate) return kPGPValidity_Complete;
        if (signer->ownerTrust == Trust::Marginal) best = kPGPValidity_Marginal;
    }
    return best;
}

}  // namespace pgpsdk
