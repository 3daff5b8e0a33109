// What crosses the engine seam: key facts read from the key rings, and the requests and results
// of encoding and decoding. Plain data; no engine handle leaks through it. Validity and owner
// trust are the layer's (KeyRingSnapshot computes them from these facts), unless the engine keeps
// a trust model of its own: then it hands over its owner trust and validity, and they stand.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SecureBytes.h"
#include "pgpsdk/KeyRing.h"

namespace pgpsdk::engine {

// What a key or subkey may be used for, by its key flags and its algorithm.
enum KeyUsage : unsigned { kUsageSign = 1, kUsageCertify = 2, kUsageEncrypt = 4 };

// A certification on a user ID by another key.
struct Certification {
    std::string signerKeyId;             // 16 upper-case hex digits
    bool valid = false;                  // checked good against the signer's key
    bool revocation = false;             // a certification revocation
    std::uint32_t created = 0;
};

struct UserIdFacts {
    std::string text;
    bool primary = false;
    bool revoked = false;
    bool valid = false;                  // carries a valid self-signature
    std::vector<Certification> certifications;   // by other keys, self-signatures excluded
    std::optional<int> validity;         // kPGPValidity_..., from an engine with its own trust model
};

// The facts that the primary key and each subkey have alike.
struct KeyPartFacts {
    std::string keyId;                   // 16 upper-case hex digits
    unsigned usage = 0;                  // KeyUsage bits
    bool hasSecretKey = false;
    bool secretKeyUnreadable = false;    // its secret key is in a file the engine cannot read
    bool revoked = false;
    bool expired = false;
    bool valid = false;                  // self-signed (subkeys: bound) by a good signature
};

struct KeyFacts {
    std::string fingerprint;             // primary key, 40 upper-case hex digits
    KeyPartFacts primary;
    std::vector<KeyPartFacts> subkeys;
    std::vector<UserIdFacts> userIds;    // in key order
    std::uint32_t created = 0;
    int signingHash = 0;                 // the OpenPGP hash number a signature by this key uses
    // From an engine with its own trust model (then every user ID has its validity too).
    std::optional<Trust> ownerTrust;
    bool disabled = false;
};

struct LoadedKeyRings {
    std::vector<KeyFacts> keys;
    // Secret key files of the folder that the engine could not read (GnuPG's extended format).
    std::vector<std::string> unreadableSecretKeyFiles;
    std::size_t secretKeyFiles = 0;      // secret key files of that kind, read or not
};

// One key (with its subkeys) that an import brought.
struct ImportedKey {
    std::string fingerprint;             // primary key
    bool changed = false;                // new, or new parts or signatures
    bool secretChanged = false;          // its secret key (or a subkey's) is new
};

enum class SignatureForm { None, Inline, Detached, Cleartext };

struct EncodeRequest {
    std::span<const std::uint8_t> input;
    std::vector<std::string> recipients;          // fingerprints
    std::optional<std::string> signer;            // fingerprint
    const SecureBytes* passphrase = nullptr;      // unlocks the signer
    SignatureForm signature = SignatureForm::None;
    int hash = 0;                                 // OpenPGP hash number of the signature
    bool armor = false;
};

struct PassphraseNeed {
    bool conventional = false;           // the message is encrypted with a passphrase only
    // The primary keys whose secret keys can decrypt the message; the passphrase is tried on each.
    std::vector<std::string> keyFingerprints;
    int attempt = 1;                     // 1 to 3
};

// Answers the engine's passphrase requests during a decode; nullopt stops the decode.
class PassphraseSource {
public:
    virtual ~PassphraseSource() = default;
    virtual std::optional<SecureBytes> passphrase(const PassphraseNeed& need) = 0;
};

enum class SignatureStatus { Good, Bad, KeyMissing, Unusable };

struct SignatureFacts {
    std::string signerKeyId;             // the issuer key ID, 16 upper-case hex digits
    std::optional<std::string> signerFingerprint;   // primary key, when on the key rings
    SignatureStatus status = SignatureStatus::Unusable;
    std::uint32_t created = 0;
};

struct DecodeRequest {
    std::span<const std::uint8_t> input;          // a message, or a detached signature
    std::optional<std::span<const std::uint8_t>> signedData;   // set: input is a detached signature
    bool discardOutput = false;
    std::size_t outputLimit = 0;                  // the decode fails when its output would pass it
};

struct DecodeResult {
    SecureBytes output;
    std::vector<SignatureFacts> signatures;
    bool encrypted = false;
    bool integrityProtected = false;     // MDC or AEAD, checked
};

// Which secret key an unlock is for.
enum class KeyPurpose { Sign, Decrypt };

}  // namespace pgpsdk::engine
