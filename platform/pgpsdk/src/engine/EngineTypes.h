// What crosses the engine seam: key facts read from the key rings, and the requests and results
// of encoding and decoding. Plain data; no engine handle leaks through it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SecureBytes.h"

namespace pgpsdk::engine {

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
};

struct KeyFacts {
    std::string fingerprint;             // primary key, 40 upper-case hex digits
    std::string keyId;                   // 16 upper-case hex digits
    std::vector<std::string> subkeyIds;
    std::vector<UserIdFacts> userIds;    // in key order
    bool hasSecretKey = false;
    bool canSign = false;
    bool canEncrypt = false;
    bool revoked = false;
    bool expired = false;
    bool valid = false;                  // the engine accepts the key as a whole
    std::uint32_t created = 0;
    int signingHash = 0;                 // the OpenPGP hash number a signature by this key uses
};

struct KeyRingContents {
    std::vector<KeyFacts> keys;
    std::size_t secretKeyFiles = 0;      // files in private-keys-v1.d
    std::size_t secretKeysLoaded = 0;
};

struct ImportCounts {
    std::size_t publicKeys = 0;          // keys and subkeys new or updated
    std::size_t secretKeys = 0;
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
    std::string keyFingerprint;          // the primary key whose secret key is to be unlocked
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
};

struct DecodeResult {
    SecureBytes output;
    std::vector<SignatureFacts> signatures;
    bool encrypted = false;
    bool integrityProtected = false;     // MDC or AEAD, checked
};

}  // namespace pgpsdk::engine
