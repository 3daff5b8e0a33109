// The key ring folder API for the host: listing, import, owner trust and key generation through
// the engine.
#include "pgpsdk/KeyRing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "KeyRingLoader.h"
#include "OwnerTrust.h"
#include "SecureBytes.h"
#include "pgpsdk/ShellQuote.h"
#include "engine/OpenPgpEngine.h"
#include "pgpsdk/SdkError.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk {
namespace {

// Builds the host's view of one key, with the user ID that bestUserId picks put first. The texts
// and validities are pushed in the same loop, so entry i of userIdValidity belongs to entry i of
// userIds.
KeyListing listingOf(const PGPKey& key) {
    KeyListing listing;
    listing.keyId = key.keyIdText();
    listing.fingerprint = key.facts.fingerprint;
    const std::size_t best = key.bestUserId();
    // With three user IDs and best = 2 the order is 2, 0, 1: the best one moves to the front and
    // the rest keep their ring order. A key without user IDs gives kNoUserId, which must not be
    // used as an index, and both lists stay empty.
    std::vector<std::size_t> order;
    if (best != PGPKey::kNoUserId) order.push_back(best);
    for (std::size_t i = 0; i < key.userIds.size(); ++i) {
        if (i != best) order.push_back(i);
    }
    for (const std::size_t i : order) {
        listing.userIds.push_back(key.userIdText(i));
        listing.userIdValidity.push_back(key.validityOf(i));
    }
    listing.validity = key.validity();
    listing.ownerTrust = key.ownerTrust;
    listing.ownKey = key.axiomatic();
    listing.hasSecretKey = key.hasSecretKey();
    // What can be done with the key now, not what it was made for: signing needs a secret key
    // here, so someone else's signing key is listed with canSign false.
    listing.canSign = key.usableForSigning();
    listing.canEncrypt = key.usableForEncryption();
    listing.revoked = key.facts.primary.revoked;
    listing.expired = key.facts.primary.expired;
    return listing;
}

// A view only: the text must outlive the span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The lambda takes unsigned char because toupper is undefined for negative values, which a plain
// char above 127 can be.
std::string upperAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

// The key a key ID ("0x" optional, 16 hex digits) or a fingerprint (40) names.
const PGPKey* keyNamed(const KeyRingSnapshot& ring, std::string_view name, const std::filesystem::path& folder) {
    // Hex digits are raised to upper case because byFingerprint compares the strings exactly.
    std::string id = upperAscii(name.starts_with("0x") || name.starts_with("0X") ? name.substr(2) : name);
    // A short ID such as 0x1234ABCD has 8 digits and is refused as a bad parameter, while a
    // well-formed name that matches nothing ends as ItemNotFound below.
    const bool hex = !id.empty() && id.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    if (!hex || (id.size() != 16 && id.size() != 40)) {
        throw SdkError(kPGPError_BadParams, "not a key ID (16 hex digits) or fingerprint (40): " + std::string(name));
    }
    // A fingerprint finds a key by its primary fingerprint only, a key ID also by a subkey. The
    // key returned belongs to the ring and must not be used after it.
    const PGPKey* key = id.size() == 40 ? ring.byFingerprint(id) : ring.byKeyId(id);
    if (key == nullptr) throw SdkError(kPGPError_ItemNotFound, "no key " + std::string(name) + " in " + folder.string());
    return key;
}

}  // namespace

KeyRing::KeyRing(std::filesystem::path folder) : m_folder(std::move(folder)) {}

bool KeyRing::isGnupgHome() const {
    return pgpsdk::isGnupgHome(m_folder);
}

bool KeyRing::keptByGnupg() const {
    return engine::gnupgEngineFor(m_folder);
}

KeyRingContents KeyRing::contents() const {
    // Engine and reading are new on each call, so a listing shows the folder as it is now and
    // nothing is kept between calls.
    const auto engine = engine::makeEngine(m_folder);
    const auto ring = KeyRingLoader::read(*engine, m_folder);
    KeyRingContents contents;
    for (const auto& key : ring->keys()) contents.keys.push_back(listingOf(*key));
    contents.notices = ring->notices();
    return contents;
}

std::vector<KeyListing> KeyRing::list() const {
    return contents().keys;
}

ImportSummary KeyRing::importKeys(std::string_view keyData) {
    // Refused before an engine is made, so nothing in such a folder is touched.
    if (isGnupgHome() && !keptByGnupg()) {
        throw SdkError(kPGPError_FileOpFailed, m_folder.string() + " is a GnuPG 2 home (pubring.kbx), whose keys gpg "
                                               "keeps: import with gpg --homedir " + shellQuoted(m_folder.string()) +
                                               " --import FILE");
    }
    const auto engine = engine::makeEngine(m_folder);
    const auto before = KeyRingLoader::read(*engine, m_folder);
    // Noted before the import, as the only record of which keys were there already; isNew is
    // worked out from it below.
    std::vector<std::string> known;
    for (const auto& key : before->keys()) known.push_back(key->facts.fingerprint);
    const std::vector<engine::ImportedKey> imported = engine->importKeys(bytesOf(keyData));
    // Reached only when the import did not throw, so data that fails to import is not saved.
    engine->saveKeyRings(m_folder);

    // Validity is computed again over all keys, since imported certifications can raise it, also
    // for keys that were there before.
    const KeyRingSnapshot after(engine->keys(), OwnerTrust::read(m_folder));
    ImportSummary summary;
    for (const engine::ImportedKey& key : imported) {
        ImportedKeyListing listing{listingOf(*after.byFingerprint(key.fingerprint))};
        listing.isNew = std::find(known.begin(), known.end(), key.fingerprint) == known.end();
        listing.changed = key.changed;
        listing.secretKeyNew = key.secretChanged;
        // An imported key counts either in publicKeys or in unchanged, and secretKeys is counted
        // apart. Three keys, two of them changed and one with a new secret key, give 2, 1 and 1.
        summary.publicKeys += key.changed ? 1 : 0;
        summary.secretKeys += key.secretChanged ? 1 : 0;
        summary.unchanged += key.changed ? 0 : 1;
        summary.keys.push_back(std::move(listing));
    }
    return summary;
}

ImportSummary KeyRing::importFile(const std::filesystem::path& file) {
    std::error_code error;
    // A directory can often be opened as a stream and fails only when read, so it is turned away
    // by name here. A missing path passes this test and gets the system's reason from the open
    // below.
    if (std::filesystem::exists(file, error) && !std::filesystem::is_regular_file(file, error)) {
        throw SdkError(kPGPError_FileOpFailed, "cannot read: not a file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SdkError(kPGPError_FileOpFailed, std::string("cannot read: ") + std::strerror(errno));
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad, only a real read error does.
    if (in.bad()) throw SdkError(kPGPError_FileOpFailed, "cannot read");
    if (data.empty()) throw SdkError(kPGPError_EmptyInput, "empty file");
    try {
        return importKeys(data);
    } catch (const SdkError& e) {
        // Only the text changes for corrupt data, the code stays; other errors go on to the caller
        // as they were thrown.
        if (e.code() == kPGPError_CorruptData) throw SdkError(e.code(), "not an OpenPGP key file");
        throw;
    }
}

KeyListing KeyRing::setOwnerTrust(std::string_view keyId, Trust trust) {
    const auto engine = engine::makeEngine(m_folder);
    // The fingerprint is copied because the snapshot it comes from is a temporary that is gone
    // after this statement. It also turns a subkey ID into the primary key's fingerprint, under
    // which trust is kept.
    const std::string fingerprint = keyNamed(*KeyRingLoader::read(*engine, m_folder), keyId, m_folder)->facts.fingerprint;
    // False from the engine means that it does not keep the trust itself, and then it goes to the
    // folder's own owner trust.
    if (!engine->setOwnerTrust(fingerprint, trust)) OwnerTrust::write(m_folder, fingerprint, trust);
    const KeyRingSnapshot ring(engine->keys(), OwnerTrust::read(m_folder));
    return listingOf(*ring.byFingerprint(fingerprint));
}

KeyListing KeyRing::generate(KeyAlgorithm algorithm, std::string_view userId, const Passphrase& passphrase) {
    const auto engine = engine::makeEngine(m_folder);
    // Loaded before the new key is made, so that the save covers the existing keys as well.
    engine->loadKeyRings(m_folder);
    const auto kind = algorithm == KeyAlgorithm::Rsa ? engine::NewKeyKind::Rsa : engine::NewKeyKind::Curve25519;
    const std::string fingerprint = engine->generateKey(kind, userId, secureCopy(passphrase.c_str(), passphrase.size()));
    engine->saveKeyRings(m_folder);
    // Ultimate trust is what makes the key one of the user's own, with complete user IDs. It
    // follows the save, so a failed save leaves no trust entry for a key that was not stored.
    if (!engine->setOwnerTrust(fingerprint, Trust::Ultimate)) OwnerTrust::write(m_folder, fingerprint, Trust::Ultimate);
    const KeyRingSnapshot ring(engine->keys(), OwnerTrust::read(m_folder));
    return listingOf(*ring.byFingerprint(fingerprint));
}

}  // namespace pgpsdk
