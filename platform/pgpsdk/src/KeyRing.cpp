// The key ring folder API for the host: listing, import and key generation through the engine.
#include "pgpsdk/KeyRing.h"

#include <fstream>
#include <iterator>

#include "KeyRingLoader.h"
#include "SecureBytes.h"
#include "engine/OpenPgpEngine.h"

namespace pgpsdk {
namespace {

KeyListing listingOf(const PGPKey& key) {
    KeyListing listing;
    listing.keyId = key.keyIdText();
    listing.fingerprint = key.facts.fingerprint;
    listing.userIds.push_back(key.primaryUserId());
    for (const auto& uid : key.facts.userIds) {
        if (uid.text != listing.userIds.front()) listing.userIds.push_back(uid.text);
    }
    listing.validity = key.validity;
    listing.ownKey = key.axiomatic;
    listing.hasSecretKey = key.facts.hasSecretKey;
    listing.canSign = key.facts.canSign && key.facts.hasSecretKey;
    listing.canEncrypt = key.facts.canEncrypt;
    listing.revoked = key.facts.revoked;
    listing.expired = key.facts.expired;
    return listing;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

KeyRing::KeyRing(std::filesystem::path folder) : m_folder(std::move(folder)) {}

std::vector<KeyListing> KeyRing::list() const {
    const auto engine = engine::makeEngine();
    const auto ring = openKeyRings(*engine, m_folder, SecretKeyCheck::Required);
    std::vector<KeyListing> listings;
    for (const auto& key : ring->keys()) listings.push_back(listingOf(*key));
    return listings;
}

ImportSummary KeyRing::importKeys(std::string_view keyData) {
    const auto engine = engine::makeEngine();
    engine->loadKeyRings(m_folder);
    const engine::ImportCounts counts = engine->importKeys(bytesOf(keyData));
    engine->saveKeyRings(m_folder);
    return {counts.publicKeys, counts.secretKeys};
}

ImportSummary KeyRing::importFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SdkError(kPGPError_FileOpFailed, "cannot read " + file.string());
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return importKeys(data);
}

KeyListing KeyRing::generate(KeyAlgorithm algorithm, std::string_view userId, const Passphrase& passphrase) {
    const auto engine = engine::makeEngine();
    engine->loadKeyRings(m_folder);
    const auto kind = algorithm == KeyAlgorithm::Rsa ? engine::NewKeyKind::Rsa : engine::NewKeyKind::Curve25519;
    const std::string fingerprint = engine->generateKey(kind, userId, secureCopy(passphrase.c_str(), passphrase.size()));
    engine->saveKeyRings(m_folder);
    const KeyRingSnapshot ring(engine->keys(), OwnerTrust::read(m_folder));
    return listingOf(*ring.byFingerprint(fingerprint));
}

}  // namespace pgpsdk
