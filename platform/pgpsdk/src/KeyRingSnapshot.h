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
    // notices: lines for the user about what of the folder is not used, with the way out.
    KeyRingSnapshot(std::vector<engine::KeyFacts> keys, const OwnerTrust& trust, std::vector<std::string> notices = {});

    const std::vector<std::unique_ptr<PGPKey>>& keys() const noexcept { return m_keys; }
    PGPKey* byFingerprint(const std::string& fingerprint) const noexcept;
    PGPKey* byKeyId(const std::string& keyId) const noexcept;   // primary or subkey ID
    const std::vector<std::string>& notices() const noexcept { return m_notices; }

private:
    void computeValidity();
    PGPValidity certifiedValidity(const PGPKey& key, const engine::UserIdFacts& uid) const;

    std::vector<std::unique_ptr<PGPKey>> m_keys;
    std::vector<std::string> m_notices;
};

}  // namespace pgpsdk
