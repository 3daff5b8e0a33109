// The seam between the SDK calls and the OpenPGP library under them. One engine per SDK context
// (the library it wraps is not shared between threads). Failures throw SdkError.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/EngineTypes.h"

namespace pgpsdk::engine {

enum class NewKeyKind { Rsa, Curve25519 };

class OpenPgpEngine {
public:
    virtual ~OpenPgpEngine() = default;

    // Replaces the loaded keys by those of a key ring folder (missing files: no keys), all locked.
    virtual LoadedKeyRings loadKeyRings(const std::filesystem::path& folder) = 0;
    // The facts of the loaded keys, after imports or generation.
    virtual std::vector<KeyFacts> keys() = 0;
    // Imports keys (armoured or binary, public or secret): each key the data held.
    virtual std::vector<ImportedKey> importKeys(std::span<const std::uint8_t> data) = 0;
    // Writes the loaded keys to the folder's key ring files, where the engine does not keep them
    // there itself.
    virtual void saveKeyRings(const std::filesystem::path& folder) = 0;
    // Gives a key owner trust in the engine's own trust model; false when it keeps none (the
    // layer's ownertrust.txt holds it then).
    virtual bool setOwnerTrust(const std::string& fingerprint, Trust trust) = 0;
    // Generates a key pair; returns its fingerprint.
    virtual std::string generateKey(NewKeyKind kind, std::string_view userId, const SecureBytes& passphrase) = 0;

    // Unlocks the secret key of a primary key that serves purpose (to decrypt: the subkeys the
    // running decode asks for, else its encryption key) when passphrase opens it. It stays
    // unlocked until lockAll, which ends every encode and decode; a key unlocked with the same
    // passphrase is not derived again.
    virtual bool unlock(const std::string& fingerprint, KeyPurpose purpose, const SecureBytes& passphrase) = 0;
    virtual void lockAll() = 0;

    virtual SecureBytes encode(const EncodeRequest& request) = 0;
    virtual DecodeResult decode(const DecodeRequest& request, PassphraseSource& passphrases) = 0;
};

// The engine for a key ring folder: over GnuPG for a GnuPG home (pubring.kbx or
// private-keys-v1.d in it), over librnp for other folders, unless setEngineChoice decided.
std::unique_ptr<OpenPgpEngine> makeEngine(const std::filesystem::path& folder);
// Whether makeEngine gives the GnuPG engine for this folder.
bool gnupgEngineFor(const std::filesystem::path& folder);

}  // namespace pgpsdk::engine
