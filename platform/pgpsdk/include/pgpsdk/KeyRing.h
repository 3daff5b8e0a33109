// A key ring folder as the plug-in sees it, for the host's key commands and its demo: list the
// keys, import key files, make a throw-away key pair. The folder holds pubring.gpg/secring.gpg,
// or GnuPG's pubring.kbx with private-keys-v1.d, and ownertrust.txt (gpg --export-ownertrust).
// Every operation throws SdkError on failure (code and a message to show).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pgpsdk/Passphrase.h"

namespace pgpsdk {

// One key as PGPOpenDefaultKeyRings and the dialogs present it.
struct KeyListing {
    std::string keyId;                  // "0x" and 16 hex digits (long key ID of the primary key)
    std::string fingerprint;            // 40 hex digits
    std::vector<std::string> userIds;   // primary user ID first
    int validity = 0;                   // 0 unknown, 1 invalid, 2 marginal, 3 complete
    bool ownKey = false;                // secret key present, or owner trust ultimate
    bool hasSecretKey = false;
    bool canSign = false;               // usable for signing now (not revoked or expired)
    bool canEncrypt = false;            // usable for encryption now
    bool revoked = false;
    bool expired = false;
};

struct ImportSummary {
    std::size_t publicKeys = 0;         // keys and subkeys new or changed in pubring.gpg
    std::size_t secretKeys = 0;         // secret keys and subkeys new or changed in secring.gpg
};

enum class KeyAlgorithm {
    Rsa,                                // RSA 3072 primary and encryption subkey
    Curve25519                          // Ed25519 primary, Cv25519 encryption subkey
};

class KeyRing final {
public:
    explicit KeyRing(std::filesystem::path folder);

    const std::filesystem::path& folder() const noexcept { return m_folder; }

    // The keys of the folder, in key ring order. A missing folder has no keys.
    std::vector<KeyListing> list() const;

    // Imports armoured or binary OpenPGP keys (public or secret) and writes pubring.gpg and
    // secring.gpg, keeping every key the folder had; creates the folder (mode 0700) if needed.
    ImportSummary importKeys(std::string_view keyData);
    ImportSummary importFile(const std::filesystem::path& file);

    // Generates a key pair with one user ID, protected by passphrase (unprotected when it is
    // empty), into the folder.
    KeyListing generate(KeyAlgorithm algorithm, std::string_view userId, const Passphrase& passphrase);

private:
    std::filesystem::path m_folder;
};

}  // namespace pgpsdk
