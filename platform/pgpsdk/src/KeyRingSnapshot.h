// The keys of one reading of a key ring folder: their records, with the validity of every user
// ID computed from the certifications and the owner trust as classic OpenPGP does. Key sets
// share it; it outlives them all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KeyRecord.h"
#include "OwnerTrust.h"
#include "engine/EngineTypes.h"

namespace pgpsdk {

class KeyRingSnapshot final {
public:
    // secretKeyProblem: the line for the user about secret keys that cannot be read, or empty.
    KeyRingSnapshot(std::vector<engine::KeyFacts> keys, const OwnerTrust& trust, std::string secretKeyProblem = {});

    const std::vector<std::unique_ptr<PGPKey>>& keys() const noexcept { return m_keys; }
    PGPKey* byFingerprint(const std::string& fingerprint) const noexcept;
    PGPKey* byKeyId(const std::string& keyId) const noexcept;   // primary or subkey ID
    const std::string& secretKeyProblem() const noexcept { return m_secretKeyProblem; }

private:
    void computeValidity();
    PGPValidity certifiedValidity(const PGPKey& key, const engine::UserIdFacts& uid) const;

    std::vector<std::unique_ptr<PGPKey>> m_keys;
    std::string m_secretKeyProblem;
};

}  // namespace pgpsdk
