// One key of an opened key ring as the SDK calls see it: the engine's facts and what the layer
// computes on top of them (the validity of each user ID, owner trust, what the key can do).
// Owned by its KeyRingSnapshot.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "CheckedHandle.h"
#include "engine/EngineTypes.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/PGPsdk.h"

struct PGPKey : pgpsdk::CheckedHandle<0x4b455952> {
    struct UserId {
        std::string email;                        // lower case (ASCII); empty when it has none
        PGPValidity validity = kPGPValidity_Unknown;
    };
    static constexpr std::size_t kNoUserId = std::numeric_limits<std::size_t>::max();

    pgpsdk::engine::KeyFacts facts;
    std::vector<UserId> userIds;                  // one for each of facts.userIds, in that order
    pgpsdk::Trust ownerTrust = pgpsdk::Trust::Unknown;
    bool disabled = false;                        // marked disabled in the owner trust

    // One of the user's own keys.
    bool axiomatic() const { return ownerTrust == pgpsdk::Trust::Ultimate; }
    // The user ID the key is known by: the most valid one, the primary one among equals.
    std::size_t bestUserId() const;
    // The best of the user IDs with one of these e-mail addresses; kNoUserId when none has one.
    std::size_t bestUserIdFor(const std::vector<std::string>& emails) const;
    const std::string& userIdText(std::size_t index) const;    // empty for kNoUserId
    PGPValidity validityOf(std::size_t index) const;           // invalid for kNoUserId
    // The key's validity as an introducer: its best user ID's.
    PGPValidity validity() const { return validityOf(bestUserId()); }

    // Revoked, expired or without a good self-signature.
    bool broken() const;
    // Made for signing, by the algorithm and key flags of the key or a subkey (property 73).
    bool canSign() const;
    // Signing or encryption can be done with it now (signing: with a secret key here).
    bool usableForSigning() const;
    bool usableForEncryption() const;
    bool hasSecretKey() const;
    // No secret key here, but one in a file the engine cannot read.
    bool secretKeyUnreadable() const;

    std::string keyIdText() const;                // "0x" and 16 hex digits
    // "0x... "User ID"", for messages.
    std::string description() const;
    bool hasKeyId(const std::string& keyId) const;   // primary or subkey, 16 hex digits
};
