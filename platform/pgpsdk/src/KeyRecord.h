// One key of an opened key ring as the SDK calls see it: the engine's facts and what the layer
// computes on top of them (validity, own key). Owned by its KeyRingSnapshot.
#pragma once

#include <string>
#include <vector>

#include "CheckedHandle.h"
#include "engine/EngineTypes.h"
#include "pgpsdk/PGPsdk.h"

struct PGPKey : pgpsdk::CheckedHandle<0x4b455952> {
    pgpsdk::engine::KeyFacts facts;
    std::vector<std::string> emails;    // of the user IDs, lower case (ASCII)
    PGPValidity validity = kPGPValidity_Unknown;
    bool axiomatic = false;             // one of the user's own keys
    bool disabled = false;              // marked disabled in the owner trust

    const std::string& primaryUserId() const;
    std::string keyIdText() const;      // "0x" and 16 hex digits
    bool hasKeyId(const std::string& keyId) const;   // primary or subkey, 16 hex digits
};
