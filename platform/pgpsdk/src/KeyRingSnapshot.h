// The keys of one PGPOpenDefaultKeyRings (or KeyRing::list): their records, with validity and
// own-key status computed as classic OpenPGP does. Key sets share it; it outlives them all.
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
    KeyRingSnapshot(std::vector<engine::KeyFacts> keys, const OwnerTrust& trust);

    const std::vector<std::unique_ptr<PGPKey>>& keys() const noexcept { return m_keys; }
    PGPKey* byFingerprint(const std::string& fingerprint) const noexcept;
    PGPKey* byKeyId(const std::string& keyId) const noexcept;   // primary or subkey ID

private:
    void computeValidity(const OwnerTrust& trust);
    PGPValidity certifiedValidity(const PGPKey& key, const OwnerTrust& trust) const;

    std::vector<std::unique_ptr<PGPKey>> m_keys;
};

}  // namespace pgpsdk
