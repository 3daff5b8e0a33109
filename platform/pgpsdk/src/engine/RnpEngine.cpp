// The librnp engine: key rings in GnuPG's file formats, encode and decode in memory, passphrases
// asked for through librnp's password callback while an operation runs.
#include "engine/RnpEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/CompressionChoice.h"
#include "engine/HashChoice.h"

namespace pgpsdk::engine {
namespace {

namespace fs = std::filesystem;

constexpr int kPassphraseTries = 3;

RnpInput inputFrom(std::span<const std::uint8_t> bytes) {
    rnp_input_t raw = nullptr;
    rnpCheck(::rnp_input_from_memory(&raw, bytes.data(), bytes.size(), false), kPGPError_OutOfMemory, "input");
    return RnpInput(raw);
}

RnpInput inputFromPath(const fs::path& path) {
    rnp_input_t raw = nullptr;
    rnpCheck(::rnp_input_from_path(&raw, path.c_str()), kPGPError_FileOpFailed, "cannot read " + path.string());
    return RnpInput(raw);
}

// Output straight into wiped memory, so no plaintext copy stays behind in librnp's buffers.
bool appendToSecureBytes(void* target, const void* data, std::size_t size) {
    try {
        static_cast<SecureBytes*>(target)->append(data, size);
        return true;
    } catch (...) {
        return false;
    }
}

void closeNothing(void*, bool) {}

RnpOutput outputTo(SecureBytes& target) {
    rnp_output_t raw = nullptr;
    rnpCheck(::rnp_output_to_callback(&raw, appendToSecureBytes, closeNothing, &target), kPGPError_OutOfMemory,
             "output");
    return RnpOutput(raw);
}

RnpOutput outputToNothing() {
    rnp_output_t raw = nullptr;
    rnpCheck(::rnp_output_to_null(&raw), kPGPError_OutOfMemory, "output");
    return RnpOutput(raw);
}

bool flag(rnp_result_t (*get)(rnp_key_handle_t, bool*), rnp_key_handle_t key) {
    bool value = false;
    return get(key, &value) == RNP_SUCCESS && value;
}

bool hasDefaultKey(rnp_key_handle_t primary, const char* usage) {
    rnp_key_handle_t raw = nullptr;
    const bool found = ::rnp_key_get_default_key(primary, usage, 0, &raw) == RNP_SUCCESS;
    RnpKey owned(raw);
    return found && owned;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string keyIdOf(rnp_key_handle_t key) {
    char* raw = nullptr;
    rnpCheck(::rnp_key_get_keyid(key, &raw), kPGPError_UnknownError, "key ID");
    return upper(takeString(raw));
}

std::string primaryFingerprintOf(rnp_key_handle_t key) {
    char* raw = nullptr;
    if (flag(::rnp_key_is_primary, key)) {
        rnpCheck(::rnp_key_get_fprint(key, &raw), kPGPError_UnknownError, "fingerprint");
    } else {
        rnpCheck(::rnp_key_get_primary_fprint(key, &raw), kPGPError_UnknownError, "primary fingerprint");
    }
    return upper(takeString(raw));
}

// Calls visit with each signature on a user ID that librnp can hand out.
template <class Visit>
void forEachSignature(rnp_uid_handle_t uid, Visit&& visit) {
    std::size_t count = 0;
    ::rnp_uid_get_signature_count(uid, &count);
    for (std::size_t i = 0; i < count; ++i) {
        rnp_signature_handle_t raw = nullptr;
        if (::rnp_uid_get_signature_at(uid, i, &raw) != RNP_SUCCESS) continue;
        RnpSignature signature(raw);
        visit(signature.get());
    }
}

std::optional<Certification> certificationOf(rnp_signature_handle_t signature, const std::string& ownKeyId) {
    char* raw = nullptr;
    if (::rnp_signature_get_keyid(signature, &raw) != RNP_SUCCESS || raw == nullptr) return std::nullopt;
    Certification certification;
    certification.signerKeyId = upper(takeString(raw));
    if (certification.signerKeyId == ownKeyId) return std::nullopt;
    raw = nullptr;
    if (::rnp_signature_get_type(signature, &raw) != RNP_SUCCESS) return std::nullopt;
    const std::string type = takeString(raw);
    if (type.rfind("certification", 0) != 0) return std::nullopt;
    certification.revocation = type == "certification revocation";
    certification.valid = ::rnp_signature_is_valid(signature, 0) == RNP_SUCCESS;
    ::rnp_signature_get_creation(signature, &certification.created);
    return certification;
}

UserIdFacts userIdFacts(rnp_key_handle_t key, std::size_t index, const std::string& ownKeyId) {
    UserIdFacts facts;
    char* text = nullptr;
    rnpCheck(::rnp_key_get_uid_at(key, index, &text), kPGPError_UnknownError, "user ID");
    facts.text = takeString(text);
    rnp_uid_handle_t rawUid = nullptr;
    rnpCheck(::rnp_key_get_uid_handle_at(key, index, &rawUid), kPGPError_UnknownError, "user ID");
    RnpUid uid(rawUid);
    ::rnp_uid_is_primary(uid.get(), &facts.primary);
    ::rnp_uid_is_revoked(uid.get(), &facts.revoked);
    ::rnp_uid_is_valid(uid.get(), &facts.valid);
    forEachSignature(uid.get(), [&](rnp_signature_handle_t signature) {
        if (auto certification = certificationOf(signature, ownKeyId)) {
            facts.certifications.push_back(std::move(*certification));
        }
    });
    return facts;
}

// librnp's import report is JSON with one entry per key: "public":"new"/"updated"/"unchanged".
std::size_t countChanged(std::string_view report, std::string_view field) {
    std::size_t count = 0;
    for (const char* state : {"new", "updated"}) {
        const std::string needle = std::string("\"").append(field) + "\":\"" + state + "\"";
        for (auto at = report.find(needle); at != std::string_view::npos; at = report.find(needle, at + 1)) ++count;
    }
    return count;
}

std::size_t countFiles(const fs::path& folder) {
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) ++count;
    }
    return count;
}

// Writes a key ring file whole or not at all.
void saveRing(rnp_ffi_t ffi, const fs::path& path, std::uint32_t which) {
    const fs::path temporary = path.string() + ".tmp";
    {
        rnp_output_t raw = nullptr;
        rnpCheck(::rnp_output_to_path(&raw, temporary.c_str()), kPGPError_FileOpFailed,
                 "cannot write " + temporary.string());
        RnpOutput output(raw);
        rnpCheck(::rnp_save_keys(ffi, "GPG", output.get(), which), kPGPError_FileOpFailed,
                 "cannot write " + path.string());
        rnpCheck(::rnp_output_finish(output.get()), kPGPError_FileOpFailed, "cannot write " + path.string());
    }
    ::chmod(temporary.c_str(), (which & RNP_LOAD_SAVE_SECRET_KEYS) ? 0600 : 0644);
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) throw SdkError(kPGPError_FileOpFailed, "cannot replace " + path.string() + ": " + error.message());
}

void copyPassphrase(const SecureBytes& passphrase, char buf[], std::size_t size, bool& fits) {
    fits = passphrase.size() < size;
    if (!fits) return;
    std::memcpy(buf, passphrase.data(), passphrase.size());
    buf[passphrase.size()] = '\0';
}

SecureBytes terminated(const SecureBytes& passphrase) {
    SecureBytes text;
    text.reserve(passphrase.size() + 1);
    text.append(passphrase.data(), passphrase.size());
    text.push_back(0);
    return text;
}

bool unlocksHandle(rnp_key_handle_t key, const SecureBytes& passphrase) {
    if (!flag(::rnp_key_have_secret, key)) return false;
    if (!flag(::rnp_key_is_locked, key)) return true;
    const SecureBytes text = terminated(passphrase);
    if (::rnp_key_unlock(key, reinterpret_cast<const char*>(text.data())) != RNP_SUCCESS) return false;
    ::rnp_key_lock(key);
    return true;
}

SignatureFacts signatureFacts(rnp_op_verify_signature_t signature) {
    SignatureFacts facts;
    switch (::rnp_op_verify_signature_get_status(signature)) {
    case RNP_SUCCESS: facts.status = SignatureStatus::Good; break;
    case RNP_ERROR_SIGNATURE_INVALID:
    case RNP_ERROR_SIGNATURE_EXPIRED: facts.status = SignatureStatus::Bad; break;
    case RNP_ERROR_KEY_NOT_FOUND: facts.status = SignatureStatus::KeyMissing; break;
    default: facts.status = SignatureStatus::Unusable; break;
    }
    rnp_signature_handle_t rawHandle = nullptr;
    if (::rnp_op_verify_signature_get_handle(signature, &rawHandle) == RNP_SUCCESS) {
        RnpSignature handle(rawHandle);
        char* keyId = nullptr;
        if (::rnp_signature_get_keyid(handle.get(), &keyId) == RNP_SUCCESS) facts.signerKeyId = upper(takeString(keyId));
    }
    rnp_key_handle_t rawKey = nullptr;
    if (::rnp_op_verify_signature_get_key(signature, &rawKey) == RNP_SUCCESS && rawKey != nullptr) {
        RnpKey key(rawKey);
        facts.signerFingerprint = primaryFingerprintOf(key.get());
        if (facts.signerKeyId.empty()) facts.signerKeyId = keyIdOf(key.get());
    }
    std::uint32_t expires = 0;
    ::rnp_op_verify_signature_get_times(signature, &facts.created, &expires);
    return facts;
}

// The hash preferences (subpacket 21) of the key's newest valid self-certification, from
// librnp's JSON dump of that signature: ..."type":21,...,"algorithms":[10,9,8],...
std::vector<int> hashPreferencesIn(std::string_view json) {
    std::vector<int> hashes;
    const auto subpacket = json.find("\"type\":21,");
    if (subpacket == std::string_view::npos) return hashes;
    const std::string_view key = "\"algorithms\":[";
    const auto list = json.find(key, subpacket);
    if (list == std::string_view::npos) return hashes;
    int value = -1;
    for (auto at = list + key.size(); at < json.size() && json[at] != ']'; ++at) {
        if (json[at] >= '0' && json[at] <= '9') {
            value = (value < 0 ? 0 : value * 10) + (json[at] - '0');
        } else if (value >= 0) {
            hashes.push_back(value);
            value = -1;
        }
    }
    if (value >= 0) hashes.push_back(value);
    return hashes;
}

std::vector<int> preferredHashes(rnp_key_handle_t primary) {
    const std::string ownKeyId = keyIdOf(primary);
    std::size_t userIds = 0;
    ::rnp_key_get_uid_count(primary, &userIds);
    std::string newest;
    std::uint32_t newestTime = 0;
    for (std::size_t u = 0; u < userIds; ++u) {
        rnp_uid_handle_t rawUid = nullptr;
        if (::rnp_key_get_uid_handle_at(primary, u, &rawUid) != RNP_SUCCESS) continue;
        RnpUid uid(rawUid);
        forEachSignature(uid.get(), [&](rnp_signature_handle_t signature) {
            char* keyId = nullptr;
            std::uint32_t created = 0;
            if (::rnp_signature_get_keyid(signature, &keyId) != RNP_SUCCESS || upper(takeString(keyId)) != ownKeyId) return;
            if (::rnp_signature_is_valid(signature, 0) != RNP_SUCCESS) return;
            ::rnp_signature_get_creation(signature, &created);
            char* json = nullptr;
            if (created < newestTime || ::rnp_signature_packet_to_json(signature, 0, &json) != RNP_SUCCESS) return;
            newest = takeString(json);
            newestTime = created;
        });
    }
    return hashPreferencesIn(newest);
}

PGPError decodeFailure(rnp_result_t result, bool askedForPassphrase) {
    switch (result) {
    case RNP_ERROR_NO_SUITABLE_KEY:
    case RNP_ERROR_KEY_NOT_FOUND: return kPGPError_NoDecryptionKeyFound;
    case RNP_ERROR_DECRYPT_FAILED:
    case RNP_ERROR_BAD_PASSWORD: return askedForPassphrase ? kPGPError_BadPassphrase : kPGPError_NoDecryptionKeyFound;
    case RNP_ERROR_OUT_OF_MEMORY: return kPGPError_OutOfMemory;
    default: return kPGPError_CorruptData;
    }
}

}  // namespace

// Installs a password handler for one operation and removes it afterwards, whatever happens.
class RnpEngine::ScopedPasswordHandler {
public:
    ScopedPasswordHandler(RnpEngine& engine, PasswordHandler handler) : m_engine(engine) {
        m_engine.m_passwordHandler = std::move(handler);
    }
    ~ScopedPasswordHandler() { m_engine.m_passwordHandler = nullptr; }
    ScopedPasswordHandler(const ScopedPasswordHandler&) = delete;
    ScopedPasswordHandler& operator=(const ScopedPasswordHandler&) = delete;

private:
    RnpEngine& m_engine;
};

RnpEngine::RnpEngine() {
    rnp_ffi_t raw = nullptr;
    rnpCheck(::rnp_ffi_create(&raw, "GPG", "GPG"), kPGPError_OutOfMemory, "OpenPGP library");
    m_ffi.reset(raw);
    // librnp writes its diagnostics to stderr; the layer reports failures through its results.
    if (const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC); quiet >= 0) {
        if (::rnp_ffi_set_log_fd(m_ffi.get(), quiet) != RNP_SUCCESS) ::close(quiet);
    }
    rnpCheck(::rnp_ffi_set_pass_provider(m_ffi.get(), &RnpEngine::passwordCallback, this), kPGPError_UnknownError,
             "password provider");
}

bool RnpEngine::passwordCallback(rnp_ffi_t, void* self, rnp_key_handle_t key, const char* context, char buf[],
                                 std::size_t size) {
    try {
        auto* engine = static_cast<RnpEngine*>(self);
        if (!engine->m_passwordHandler) return false;
        const std::optional<SecureBytes> passphrase = engine->m_passwordHandler(key, context ? context : "");
        if (!passphrase) return false;
        bool fits = false;
        copyPassphrase(*passphrase, buf, size, fits);
        return fits;
    } catch (...) {
        return false;
    }
}

void RnpEngine::loadFile(const fs::path& path, const char* format, std::uint32_t flags) {
    RnpInput input = inputFromPath(path);
    rnpCheck(::rnp_load_keys(m_ffi.get(), format, input.get(), flags), kPGPError_FileOpFailed,
             "cannot load " + path.string());
}

KeyRingContents RnpEngine::loadKeyRings(const fs::path& folder) {
    ::rnp_unload_keys(m_ffi.get(), RNP_KEY_UNLOAD_PUBLIC | RNP_KEY_UNLOAD_SECRET);
    std::error_code error;
    if (fs::is_regular_file(folder / "pubring.kbx", error)) loadFile(folder / "pubring.kbx", "KBX", RNP_LOAD_SAVE_PUBLIC_KEYS);
    if (fs::is_regular_file(folder / "pubring.gpg", error)) loadFile(folder / "pubring.gpg", "GPG", RNP_LOAD_SAVE_PUBLIC_KEYS);
    if (fs::is_regular_file(folder / "secring.gpg", error)) loadFile(folder / "secring.gpg", "GPG", RNP_LOAD_SAVE_SECRET_KEYS);
    KeyRingContents contents;
    const fs::path g10 = folder / "private-keys-v1.d";
    if (fs::is_directory(g10, error)) {
        contents.secretKeyFiles = countFiles(g10);
        // librnp skips (or refuses) the extended key format; the caller reports what is missing.
        RnpInput input = inputFromPath(g10);
        ::rnp_load_keys(m_ffi.get(), "G10", input.get(), RNP_LOAD_SAVE_SECRET_KEYS);
    }
    ::rnp_get_secret_key_count(m_ffi.get(), &contents.secretKeysLoaded);
    contents.keys = keys();
    return contents;
}

RnpKey RnpEngine::locate(const std::string& fingerprint) {
    rnp_key_handle_t raw = nullptr;
    rnpCheck(::rnp_locate_key(m_ffi.get(), "fingerprint", fingerprint.c_str(), &raw), kPGPError_ItemNotFound,
             "key " + fingerprint);
    if (raw == nullptr) throw SdkError(kPGPError_ItemNotFound, "key " + fingerprint + " is not on the key rings");
    return RnpKey(raw);
}

std::vector<KeyFacts> RnpEngine::keys() {
    rnp_identifier_iterator_t rawIterator = nullptr;
    rnpCheck(::rnp_identifier_iterator_create(m_ffi.get(), &rawIterator, "fingerprint"), kPGPError_UnknownError,
             "key list");
    RnpIdIterator iterator(rawIterator);
    std::vector<KeyFacts> result;
    const char* fingerprint = nullptr;
    while (::rnp_identifier_iterator_next(iterator.get(), &fingerprint) == RNP_SUCCESS && fingerprint != nullptr) {
        RnpKey key = locate(fingerprint);
        if (flag(::rnp_key_is_primary, key.get())) result.push_back(factsOf(key.get()));
    }
    return result;
}

KeyFacts RnpEngine::factsOf(rnp_key_handle_t key) {
    KeyFacts facts;
    facts.fingerprint = primaryFingerprintOf(key);
    facts.keyId = keyIdOf(key);
    std::size_t subkeys = 0;
    ::rnp_key_get_subkey_count(key, &subkeys);
    for (std::size_t i = 0; i < subkeys; ++i) {
        rnp_key_handle_t raw = nullptr;
        if (::rnp_key_get_subkey_at(key, i, &raw) != RNP_SUCCESS) continue;
        RnpKey subkey(raw);
        facts.subkeyIds.push_back(keyIdOf(subkey.get()));
        facts.hasSecretKey = facts.hasSecretKey || flag(::rnp_key_have_secret, subkey.get());
    }
    std::size_t userIds = 0;
    ::rnp_key_get_uid_count(key, &userIds);
    for (std::size_t i = 0; i < userIds; ++i) facts.userIds.push_back(userIdFacts(key, i, facts.keyId));
    facts.hasSecretKey = facts.hasSecretKey || flag(::rnp_key_have_secret, key);
    facts.revoked = flag(::rnp_key_is_revoked, key);
    facts.expired = flag(::rnp_key_is_expired, key);
    facts.valid = flag(::rnp_key_is_valid, key);
    const bool usable = facts.valid && !facts.revoked && !facts.expired;
    facts.canSign = usable && hasDefaultKey(key, "sign");
    facts.canEncrypt = usable && hasDefaultKey(key, "encrypt");
    ::rnp_key_get_creation(key, &facts.created);
    facts.signingHash = signingHashOf(key);
    return facts;
}

int RnpEngine::signingHashOf(rnp_key_handle_t primary) {
    rnp_key_handle_t raw = nullptr;
    ::rnp_key_get_default_key(primary, "sign", 0, &raw);
    RnpKey signer(raw);
    rnp_key_handle_t key = signer ? signer.get() : primary;
    char* alg = nullptr;
    ::rnp_key_get_alg(key, &alg);
    const std::string algorithm = takeString(alg);
    std::string curve;
    std::uint32_t qbits = 0;
    if (algorithm == "ECDSA") {
        char* name = nullptr;
        if (::rnp_key_get_curve(key, &name) == RNP_SUCCESS) curve = takeString(name);
    } else if (algorithm == "DSA") {
        ::rnp_key_get_dsa_qbits(key, &qbits);
    }
    return hashForKey(curve, qbits, preferredHashes(primary));
}

ImportCounts RnpEngine::importKeys(std::span<const std::uint8_t> data) {
    RnpInput input = inputFrom(data);
    char* raw = nullptr;
    rnpCheck(::rnp_import_keys(m_ffi.get(), input.get(), RNP_LOAD_SAVE_PUBLIC_KEYS | RNP_LOAD_SAVE_SECRET_KEYS, &raw),
             kPGPError_CorruptData, "no OpenPGP keys could be read");
    const std::string report = takeString(raw);
    return {countChanged(report, "public"), countChanged(report, "secret")};
}

void RnpEngine::saveKeyRings(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw SdkError(kPGPError_FileOpFailed, "cannot create " + folder.string() + ": " + error.message());
    ::chmod(folder.c_str(), 0700);
    saveRing(m_ffi.get(), folder / "pubring.gpg", RNP_LOAD_SAVE_PUBLIC_KEYS);
    std::size_t secretKeys = 0;
    ::rnp_get_secret_key_count(m_ffi.get(), &secretKeys);
    if (secretKeys > 0) saveRing(m_ffi.get(), folder / "secring.gpg", RNP_LOAD_SAVE_SECRET_KEYS);
}

std::string RnpEngine::generateKey(NewKeyKind kind, std::string_view userId, const SecureBytes& passphrase) {
    const std::string uid(userId);
    const SecureBytes password = terminated(passphrase);
    // No passphrase: the secret key is stored unprotected.
    const char* text = passphrase.empty() ? nullptr : reinterpret_cast<const char*>(password.data());
    rnp_key_handle_t raw = nullptr;
    const rnp_result_t result = kind == NewKeyKind::Rsa
                                    ? ::rnp_generate_key_rsa(m_ffi.get(), 3072, 3072, uid.c_str(), text, &raw)
                                    : ::rnp_generate_key_25519(m_ffi.get(), uid.c_str(), text, &raw);
    RnpKey key(raw);
    rnpCheck(result, kPGPError_UnknownError, "key generation");
    return primaryFingerprintOf(key.get());
}

bool RnpEngine::unlocks(const std::string& fingerprint, const SecureBytes& passphrase) {
    RnpKey primary = locate(fingerprint);
    rnp_key_handle_t raw = nullptr;
    ::rnp_key_get_default_key(primary.get(), "sign", 0, &raw);
    RnpKey signer(raw);
    if (signer && flag(::rnp_key_have_secret, signer.get())) return unlocksHandle(signer.get(), passphrase);
    ::rnp_key_get_default_key(primary.get(), "encrypt", 0, &raw);
    RnpKey decrypter(raw);
    if (decrypter && flag(::rnp_key_have_secret, decrypter.get())) return unlocksHandle(decrypter.get(), passphrase);
    return unlocksHandle(primary.get(), passphrase);
}

SecureBytes RnpEngine::encode(const EncodeRequest& request) {
    SecureBytes result;
    result.reserve(request.input.size() / 2 + 4096);
    RnpInput input = inputFrom(request.input);
    RnpOutput output = outputTo(result);
    bool rejected = false;
    ScopedPasswordHandler passwords(*this, [&](rnp_key_handle_t key, std::string_view) -> std::optional<SecureBytes> {
        rejected = request.passphrase == nullptr || !unlocksHandle(key, *request.passphrase);
        if (rejected) return std::nullopt;
        return *request.passphrase;
    });
    const std::string hash = request.signer ? hashName(request.hash) : std::string();
    const Compression compression = compressionFor(request.input);
    std::optional<RnpKey> signer;
    if (request.signer) signer = locate(*request.signer);

    rnp_result_t executed = RNP_SUCCESS;
    if (!request.recipients.empty()) {
        rnp_op_encrypt_t raw = nullptr;
        rnpCheck(::rnp_op_encrypt_create(&raw, m_ffi.get(), input.get(), output.get()), kPGPError_OutOfMemory,
                 "encryption");
        RnpOpEncrypt op(raw);
        for (const std::string& fingerprint : request.recipients) {
            RnpKey recipient = locate(fingerprint);
            rnpCheck(::rnp_op_encrypt_add_recipient(op.get(), recipient.get()), kPGPError_KeyUnusableForEncryption,
                     "key " + fingerprint + " cannot encrypt");
        }
        if (signer) {
            rnpCheck(::rnp_op_encrypt_add_signature(op.get(), signer->get(), nullptr),
                     kPGPError_KeyUnusableForSignature, "key " + *request.signer + " cannot sign");
            rnpCheck(::rnp_op_encrypt_set_hash(op.get(), hash.c_str()), kPGPError_BadParams, "hash " + hash);
        }
        ::rnp_op_encrypt_set_armor(op.get(), request.armor);
        rnpCheck(::rnp_op_encrypt_set_compression(op.get(), compression.algorithm, compression.level), kPGPError_UnknownError, "compression");
        executed = ::rnp_op_encrypt_execute(op.get());
    } else {
        if (!signer) throw SdkError(kPGPError_BadParams, "nothing to do: no recipients and no signing key");
        rnp_op_sign_t raw = nullptr;
        rnp_result_t created = RNP_SUCCESS;
        switch (request.signature) {
        case SignatureForm::Detached: created = ::rnp_op_sign_detached_create(&raw, m_ffi.get(), input.get(), output.get()); break;
        case SignatureForm::Cleartext: created = ::rnp_op_sign_cleartext_create(&raw, m_ffi.get(), input.get(), output.get()); break;
        default: created = ::rnp_op_sign_create(&raw, m_ffi.get(), input.get(), output.get()); break;
        }
        rnpCheck(created, kPGPError_OutOfMemory, "signing");
        RnpOpSign op(raw);
        rnpCheck(::rnp_op_sign_add_signature(op.get(), signer->get(), nullptr), kPGPError_KeyUnusableForSignature,
                 "key " + *request.signer + " cannot sign");
        rnpCheck(::rnp_op_sign_set_hash(op.get(), hash.c_str()), kPGPError_BadParams, "hash " + hash);
        ::rnp_op_sign_set_armor(op.get(), request.armor || request.signature == SignatureForm::Cleartext);
        if (request.signature == SignatureForm::Inline) {
            rnpCheck(::rnp_op_sign_set_compression(op.get(), compression.algorithm, compression.level), kPGPError_UnknownError, "compression");
        }
        executed = ::rnp_op_sign_execute(op.get());
    }
    if (rejected) throw SdkError(kPGPError_BadPassphrase, "the passphrase does not unlock the signing key");
    rnpCheck(executed, kPGPError_UnknownError, "encode");
    rnpCheck(::rnp_output_finish(output.get()), kPGPError_UnknownError, "encode");
    return result;
}

DecodeResult RnpEngine::decode(const DecodeRequest& request, PassphraseSource& passphrases) {
    // librnp asks for a conventional passphrase once per decode; a wrong one means a new decode.
    for (int attempt = 1;; ++attempt) {
        std::optional<DecodeResult> result = decodeOnce(request, passphrases, attempt);
        if (result) return std::move(*result);
        if (attempt == kPassphraseTries) throw SdkError(kPGPError_BadPassphrase, "wrong passphrase, three times");
    }
}

std::optional<DecodeResult> RnpEngine::decodeOnce(const DecodeRequest& request, PassphraseSource& passphrases,
                                                  int conventionalAttempt) {
    DecodeResult result;
    RnpInput input = inputFrom(request.input);
    RnpInput signedData;
    RnpOutput output;
    rnp_op_verify_t raw = nullptr;
    if (request.signedData) {
        signedData = inputFrom(*request.signedData);
        rnpCheck(::rnp_op_verify_detached_create(&raw, m_ffi.get(), signedData.get(), input.get()),
                 kPGPError_OutOfMemory, "verification");
    } else {
        if (!request.discardOutput) result.output.reserve(request.input.size() * 2 + 4096);
        output = request.discardOutput ? outputToNothing() : outputTo(result.output);
        rnpCheck(::rnp_op_verify_create(&raw, m_ffi.get(), input.get(), output.get()), kPGPError_OutOfMemory,
                 "decode");
    }
    RnpOpVerify op(raw);
    ::rnp_op_verify_set_flags(op.get(), RNP_VERIFY_IGNORE_SIGS_ON_DECRYPT);

    bool aborted = false;
    bool asked = false;
    bool askedConventional = false;
    bool rejected = false;
    ScopedPasswordHandler handler(*this, [&](rnp_key_handle_t key, std::string_view context) -> std::optional<SecureBytes> {
        if (aborted || rejected) return std::nullopt;
        asked = true;
        PassphraseNeed need;
        if (context == "decrypt (symmetric)") {
            need.conventional = true;
            need.attempt = conventionalAttempt;
            askedConventional = true;
            auto passphrase = passphrases.passphrase(need);
            aborted = !passphrase;
            return passphrase;
        }
        need.keyFingerprint = primaryFingerprintOf(key);
        for (need.attempt = 1; need.attempt <= kPassphraseTries; ++need.attempt) {
            auto passphrase = passphrases.passphrase(need);
            if (!passphrase) {
                aborted = true;
                return std::nullopt;
            }
            if (unlocksHandle(key, *passphrase)) return passphrase;
        }
        rejected = true;
        return std::nullopt;
    });
    const rnp_result_t executed = ::rnp_op_verify_execute(op.get());
    if (aborted) throw SdkError(kPGPError_UserAbort, "the passphrase was not given");

    bool valid = false;
    char* mode = nullptr;
    ::rnp_op_verify_get_protection_info(op.get(), &mode, nullptr, &valid);
    const std::string protection = mode ? takeString(mode) : std::string("none");
    result.encrypted = protection != "none";
    result.integrityProtected = valid && protection != "cfb";
    if (result.encrypted && protection == "cfb") {
        throw SdkError(kPGPError_NoIntegrityProtection,
                       "the message is encrypted without integrity protection (no MDC) and may have been altered");
    }
    if (rejected) throw SdkError(kPGPError_BadPassphrase, "wrong passphrase, three times");
    const bool decrypted = executed == RNP_SUCCESS || executed == RNP_ERROR_SIGNATURE_INVALID;
    if (askedConventional && !decrypted) return std::nullopt;

    std::size_t count = 0;
    ::rnp_op_verify_get_signature_count(op.get(), &count);
    for (std::size_t i = 0; i < count; ++i) {
        rnp_op_verify_signature_t signature = nullptr;
        if (::rnp_op_verify_get_signature_at(op.get(), i, &signature) == RNP_SUCCESS) {
            result.signatures.push_back(signatureFacts(signature));
        }
    }
    const bool onlySignaturesFailed = executed == RNP_ERROR_SIGNATURE_INVALID && !result.signatures.empty();
    if (executed != RNP_SUCCESS && !onlySignaturesFailed) {
        rnpCheck(executed, decodeFailure(executed, asked), "decode");
    }
    if (output) ::rnp_output_finish(output.get());
    return result;
}

std::unique_ptr<OpenPgpEngine> makeEngine() {
    return std::make_unique<RnpEngine>();
}

}  // namespace pgpsdk::engine
