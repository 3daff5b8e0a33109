// A key ring folder as the plug-in sees it, for the host's key commands and its demo: list the
// keys, import key files, give a key owner trust, make a key pair. The folder holds
// pubring.gpg/secring.gpg, or GnuPG's pubring.kbx with private-keys-v1.d, and ownertrust.txt
// (as gpg --export-ownertrust writes it). Every operation throws SdkError on failure (code and a
// message to show).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pgpsdk/Passphrase.h"

namespace pgpsdk {

// How far the user trusts a key's holder to certify other keys. Ultimate marks the user's own
// keys: their user IDs are valid, and so are those they certify.
enum class Trust { Unknown, Never, Marginal, Full, Ultimate };

// "unknown", "never", "marginal", "full", "ultimate"; and back (nullopt for any other word).
std::string_view trustName(Trust trust);
std::optional<Trust> trustNamed(std::string_view name);

// One key as PGPOpenDefaultKeyRings and the dialogs present it.
struct KeyListing {
    std::string keyId;                  // "0x" and 16 hex digits (long key ID of the primary key)
    std::string fingerprint;            // 40 hex digits
    std::vector<std::string> userIds;   // the one the key is known by first, then in key order
    std::vector<int> userIdValidity;    // of each of userIds: 0 unknown, 1 invalid, 2 marginal, 3 complete
    int validity = 0;                   // of the first user ID
    Trust ownerTrust = Trust::Unknown;
    bool ownKey = false;                // owner trust ultimate
    bool hasSecretKey = false;
    bool canSign = false;               // usable for signing here now (secret key, not revoked or expired)
    bool canEncrypt = false;            // usable for encryption now
    bool revoked = false;
    bool expired = false;
};

// What a folder holds: its keys, and a line for the user about each part of it that is not used
// (secret keys that cannot be read, gpg's owner trust not exported), with the way out.
struct KeyRingContents {
    std::vector<KeyListing> keys;
    std::vector<std::string> notices;
};

// One key that an import brought, with its subkeys.
struct ImportedKeyListing {
    KeyListing key;
    bool isNew = false;                 // was not in the folder before
    bool changed = false;               // new, or new subkeys, user IDs or signatures
    bool secretKeyNew = false;          // its secret key came with this import
};

struct ImportSummary {
    std::vector<ImportedKeyListing> keys;
    std::size_t publicKeys = 0;         // keys (subkeys not counted) new or changed
    std::size_t secretKeys = 0;         // of them, keys whose secret key is new
    std::size_t unchanged = 0;          // keys that were there already as they are
};

enum class KeyAlgorithm {
    Rsa,                                // RSA 3072 primary and encryption subkey
    Curve25519                          // Ed25519 primary, Cv25519 encryption subkey
};

class KeyRing final {
public:
    explicit KeyRing(std::filesystem::path folder);

    const std::filesystem::path& folder() const noexcept { return m_folder; }
    // A GnuPG 2 home (pubring.kbx or private-keys-v1.d).
    bool isGnupgHome() const;
    // Its keys are read and changed through gpg (GnuPG's engine reads the folder): imports and
    // owner trust go into gpg's own files, and nothing is written beside them.
    bool keptByGnupg() const;

    // The keys of the folder, in key ring order. A missing folder has no keys.
    KeyRingContents contents() const;
    std::vector<KeyListing> list() const;

    // Imports armoured or binary OpenPGP keys (public or secret) and writes pubring.gpg and
    // secring.gpg, keeping every key the folder had; creates the folder (mode 0700) if needed.
    // A secret key imported is not the user's own until setOwnerTrust says so. Refused for a
    // GnuPG 2 home that is not kept by gpg (librnp chosen by hand).
    ImportSummary importKeys(std::string_view keyData);
    // The same for a file; an empty file or one that holds no keys is refused with a message
    // that says so.
    ImportSummary importFile(const std::filesystem::path& file);

    // Sets the owner trust of the key with this key ID ("0x" optional, 16 hex digits) or
    // fingerprint (40 hex digits) in ownertrust.txt, or in gpg's trust database where gpg keeps
    // the folder; returns the key as it is now listed.
    KeyListing setOwnerTrust(std::string_view keyId, Trust trust);

    // Generates a key pair with one user ID, protected by passphrase (unprotected when it is
    // empty), into the folder; a key made here is the user's own (owner trust ultimate).
    KeyListing generate(KeyAlgorithm algorithm, std::string_view userId, const Passphrase& passphrase);

private:
    std::filesystem::path m_folder;
};

}  // namespace pgpsdk
