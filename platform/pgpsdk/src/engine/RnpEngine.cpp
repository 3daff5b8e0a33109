// The librnp engine: key rings in GnuPG's file formats, encode and decode in memory. Secret keys
// are unlocked before an operation runs (once per passphrase), so librnp's password callback
// only records what librnp wanted and, for a conventional message, hands it the passphrase.
#include "engine/RnpEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/CompressionChoice.h"
#include "engine/ErrorText.h"
#include "engine/HashChoice.h"
#include "engine/LimitedSink.h"
#include "engine/StderrFilter.h"

namespace pgpsdk::engine {
namespace {

namespace fs = std::filesystem;

// The error texts below spell this count out as "three times", so the number and those texts have
// to change together.
constexpr int kPassphraseTries = 3;
// The key ID librnp reports for a recipient whose key ID the sender left out (gpg --throw-keyids).
constexpr char kHiddenRecipient[] = "0000000000000000";

// The final false tells librnp not to copy the bytes: the returned input reads them in place, so
// the caller's buffer must outlive it. Empty input is refused here with an error of its own,
// before librnp sees it.
RnpInput inputFrom(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw SdkError(kPGPError_EmptyInput, "the input is empty");
    rnp_input_t raw = nullptr;
    rnpCheck(::rnp_input_from_memory(&raw, bytes.data(), bytes.size(), false), kPGPError_OutOfMemory, "input");
    return RnpInput(raw);
}

RnpInput inputFromPath(const fs::path& path) {
    rnp_input_t raw = nullptr;
    rnpCheck(::rnp_input_from_path(&raw, path.c_str()), kPGPError_FileOpFailed, "cannot read " + path.string());
    return RnpInput(raw);
}

// The callback librnp writes decoded data through. A refusal for the limit and one for lack of
// memory both come back as false and stop librnp; runDecode tells them apart afterwards by the
// sink's overflow flag. With a limit of 100 and 90 bytes written, a write of 20 is refused whole,
// not cut to 10.
bool writeLimited(void* sink, const void* data, std::size_t size) {
    return static_cast<LimitedSink*>(sink)->take(data, size) == LimitedSink::Write::Taken;
}

// librnp calls this when it is done with an output. The sink or buffer behind it belongs to the
// caller, so there is nothing to release.
void closeNothing(void*, bool) {}

// The output keeps the address of the sink, so the sink must stay in place until the output is
// gone; runDecode declares the sink before the output for this.
RnpOutput outputTo(LimitedSink& sink) {
    rnp_output_t raw = nullptr;
    rnpCheck(::rnp_output_to_callback(&raw, writeLimited, closeNothing, &sink), kPGPError_OutOfMemory, "output");
    return RnpOutput(raw);
}

// Output without a limit, for encoding.
bool appendToSecureBytes(void* target, const void* data, std::size_t size) {
    // An exception must not pass through librnp's C interface, so a failed allocation becomes
    // false, which librnp takes as a write error.
    try {
        static_cast<SecureBytes*>(target)->append(data, size);
        return true;
    } catch (...) {
        return false;
    }
}

// As with the sink above, the output holds the address of target: target must outlive it and may
// not be replaced meanwhile.
RnpOutput outputTo(SecureBytes& target) {
    rnp_output_t raw = nullptr;
    rnpCheck(::rnp_output_to_callback(&raw, appendToSecureBytes, closeNothing, &target), kPGPError_OutOfMemory,
             "output");
    return RnpOutput(raw);
}

// A yes-or-no question to librnp; a failed call answers no.
bool flag(rnp_result_t (*get)(rnp_key_handle_t, bool*), rnp_key_handle_t key) {
    bool value = false;
    return get(key, &value) == RNP_SUCCESS && value;
}

// Has the same rule as flag, a failed call answers no, but the extra usage argument does not fit
// flag's function pointer.
bool allows(rnp_key_handle_t key, const char* usage) {
    bool value = false;
    return ::rnp_key_allows_usage(key, usage, &value) == RNP_SUCCESS && value;
}

// Key IDs, fingerprints and key grips pass through here before they are compared or used as map
// keys, so that "ab12" and "AB12" meet as the same text. The unsigned char parameter matters:
// toupper is undefined for negative char values.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string keyIdOf(rnp_key_handle_t key) {
    char* raw = nullptr;
    rnpCheck(::rnp_key_get_keyid(key, &raw), kPGPError_UnknownError, "key ID");
    return upper(takeString(raw));
}

// Gives a primary key and its subkeys the same identity: a primary answers with its own
// fingerprint, a subkey with that of the primary it belongs to. Imports, decryption and signature
// facts group key parts by this value.
std::string primaryFingerprintOf(rnp_key_handle_t key) {
    char* raw = nullptr;
    if (flag(::rnp_key_is_primary, key)) {
        rnpCheck(::rnp_key_get_fprint(key, &raw), kPGPError_UnknownError, "fingerprint");
    } else {
        rnpCheck(::rnp_key_get_primary_fprint(key, &raw), kPGPError_UnknownError, "primary fingerprint");
    }
    return upper(takeString(raw));
}

// Upper case, because loadSecretKeyFiles looks up file names, also turned to upper case, among
// these grips.
std::string gripOf(rnp_key_handle_t key) {
    char* raw = nullptr;
    rnpCheck(::rnp_key_get_grip(key, &raw), kPGPError_UnknownError, "key grip");
    return upper(takeString(raw));
}

// The default key of a primary key for a use, or null when it has none.
RnpKey defaultKey(rnp_key_handle_t primary, const char* usage) {
    // Flags of 0 leave the primary key itself eligible, so the result can be the primary or one of
    // its subkeys. A missing suitable key is an ordinary answer (null); other errors throw.
    rnp_key_handle_t raw = nullptr;
    const rnp_result_t found = ::rnp_key_get_default_key(primary, usage, 0, &raw);
    // The handle gets its owner before the result is checked, so it is released even when the
    // check throws.
    RnpKey key(raw);
    if (found != RNP_SUCCESS && found != RNP_ERROR_NO_SUITABLE_KEY) rnpCheck(found, kPGPError_UnknownError, "default key");
    return key;
}

// Calls visit with each of the handles that at(parent, i) hands out, owned while it is visited,
// and its index; count(parent) says how many there are.
template <class Owner, class Parent, class Count, class At, class Visit>
void forEachOf(Parent parent, Count count, At at, const char* what, Visit&& visit) {
    // A visitor may not keep the handle it is given, since the owner frees it at the end of each
    // turn; it has to copy out what it needs. A failing call throws and ends the walk midway.
    std::size_t number = 0;
    rnpCheck(count(parent, &number), kPGPError_UnknownError, what);
    for (std::size_t i = 0; i < number; ++i) {
        typename Owner::pointer raw = nullptr;
        rnpCheck(at(parent, i, &raw), kPGPError_UnknownError, what);
        Owner owned(raw);
        visit(owned.get(), i);
    }
}

template <class Visit>
void forEachSubkey(rnp_key_handle_t primary, Visit&& visit) {
    forEachOf<RnpKey>(primary, ::rnp_key_get_subkey_count, ::rnp_key_get_subkey_at, "subkeys",
                      [&](rnp_key_handle_t subkey, std::size_t) { visit(subkey); });
}

// Unlike the other two walks this one passes the index on, because librnp hands out a user ID's
// text by key and index and not by the user ID's handle.
template <class Visit>
void forEachUserId(rnp_key_handle_t key, Visit&& visit) {
    forEachOf<RnpUid>(key, ::rnp_key_get_uid_count, ::rnp_key_get_uid_handle_at, "user IDs", visit);
}

template <class Visit>
void forEachSignature(rnp_uid_handle_t uid, Visit&& visit) {
    forEachOf<RnpSignature>(uid, ::rnp_uid_get_signature_count, ::rnp_uid_get_signature_at, "user ID signatures",
                            [&](rnp_signature_handle_t signature, std::size_t) { visit(signature); });
}

// The issuer's key ID; empty when the signature names none.
std::string issuerOf(rnp_signature_handle_t signature) {
    // Failure is not an error here: certificationOf drops a signature without an issuer, and
    // signatureFacts falls back to the key that librnp found for it.
    char* raw = nullptr;
    if (::rnp_signature_get_keyid(signature, &raw) != RNP_SUCCESS) return {};
    return upper(takeString(raw));
}

// Reads a signature on a user ID as a certification by another key. Gives nullopt for a signature
// without an issuer, for one by the key itself (ownKeyId, in upper case), and for other signature
// types.
std::optional<Certification> certificationOf(rnp_signature_handle_t signature, const std::string& ownKeyId) {
    Certification certification;
    certification.signerKeyId = issuerOf(signature);
    if (certification.signerKeyId.empty() || certification.signerKeyId == ownKeyId) return std::nullopt;
    char* raw = nullptr;
    rnpCheck(::rnp_signature_get_type(signature, &raw), kPGPError_UnknownError, "signature type");
    const std::string type = takeString(raw);
    // The prefix lets both certifications and "certification revocation" through; the comparison
    // below then separates the revocation from the rest.
    if (!type.starts_with("certification")) return std::nullopt;
    certification.revocation = type == "certification revocation";
    // An invalid certification counts for nothing; why it is invalid does not matter here.
    certification.valid = ::rnp_signature_is_valid(signature, 0) == RNP_SUCCESS;
    rnpCheck(::rnp_signature_get_creation(signature, &certification.created), kPGPError_UnknownError,
             "signature time");
    return certification;
}

// The text is fetched by key and index, the flags by the uid handle, so both must name the same
// user ID; forEachUserId supplies them as a pair. ownKeyId keeps the key's self-signatures out of
// the certifications.
UserIdFacts userIdFacts(rnp_key_handle_t key, rnp_uid_handle_t uid, std::size_t index, const std::string& ownKeyId) {
    UserIdFacts facts;
    char* text = nullptr;
    rnpCheck(::rnp_key_get_uid_at(key, index, &text), kPGPError_UnknownError, "user ID");
    facts.text = takeString(text);
    rnpCheck(::rnp_uid_is_primary(uid, &facts.primary), kPGPError_UnknownError, "user ID");
    rnpCheck(::rnp_uid_is_revoked(uid, &facts.revoked), kPGPError_UnknownError, "user ID");
    rnpCheck(::rnp_uid_is_valid(uid, &facts.valid), kPGPError_UnknownError, "user ID");
    forEachSignature(uid, [&](rnp_signature_handle_t signature) {
        if (auto certification = certificationOf(signature, ownKeyId)) {
            facts.certifications.push_back(std::move(*certification));
        }
    });
    return facts;
}

// The hash preferences (subpacket 21) in librnp's JSON dump of a signature.
std::vector<int> hashPreferencesIn(const std::string& dump) {
    // The last argument turns parse exceptions off: malformed text yields a discarded value, which
    // is not an array, and so ends in an empty list on the next line.
    const nlohmann::json packets = nlohmann::json::parse(dump, nullptr, false);
    if (!packets.is_array() || packets.empty()) return {};
    // The dump describes one signature, so the first packet is the one to read. A subpacket of
    // type 21 with "algorithms" [10, 8] gives {10, 8}, in the holder's order of preference;
    // without such a subpacket the list is empty and hashForKey goes by key size alone.
    for (const auto& subpacket : packets.front().value("subpackets", nlohmann::json::array())) {
        if (subpacket.value("type", 0) == 21) return subpacket.value("algorithms", std::vector<int>());
    }
    return {};
}

// The preferences of the key's newest valid self-certification.
std::vector<int> preferredHashes(rnp_key_handle_t primary) {
    // Walks the signatures on every user ID of the key and keeps the JSON dump of the newest one
    // that the key itself issued and that librnp finds valid. Certifications by others are passed
    // over, since they do not carry the holder's own preferences.
    const std::string ownKeyId = keyIdOf(primary);
    std::string newest;
    std::uint32_t newestTime = 0;
    forEachUserId(primary, [&](rnp_uid_handle_t uid, std::size_t) {
        forEachSignature(uid, [&](rnp_signature_handle_t signature) {
            if (issuerOf(signature) != ownKeyId || ::rnp_signature_is_valid(signature, 0) != RNP_SUCCESS) return;
            std::uint32_t created = 0;
            rnpCheck(::rnp_signature_get_creation(signature, &created), kPGPError_UnknownError, "signature time");
            // Signatures made at 100, 200 and 150 leave the one from 200. On equal times the one
            // visited later wins, and the starting value 0 lets the first one in whatever its
            // time.
            if (created < newestTime) return;
            char* json = nullptr;
            rnpCheck(::rnp_signature_packet_to_json(signature, 0, &json), kPGPError_UnknownError, "signature");
            newest = takeString(json);
            newestTime = created;
        });
    });
    return newest.empty() ? std::vector<int>() : hashPreferencesIn(newest);
}

// With the error_code form a missing or unreadable folder gives an iterator already at its end, so
// a key ring folder without private-keys-v1.d simply has no files. The sort makes the order in
// which files load and are reported independent of the directory's own order.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".key") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A secret key file, read straight into wiped memory; empty when it cannot be read.
SecureBytes contentsOf(const fs::path& path) {
    SecureBytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char chunk[4096];
    // Reads until the end of the file, which read reports as 0; a negative result also ends the
    // loop.
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
    // The stack buffer held secret key bytes and would otherwise leave them behind in memory when
    // the function returns.
    wipeMemory(chunk, sizeof chunk);
    ::close(fd);
    return bytes;
}

// Writes a key ring file whole or not at all.
void saveRing(rnp_ffi_t ffi, const fs::path& path, std::uint32_t which) {
    // The temporary file lies in the same folder as the ring, so the rename at the end stays
    // within one file system and swaps the old ring for the new in one step. A failure before that
    // throws and leaves the existing ring untouched.
    const fs::path temporary = path.string() + ".tmp";
    {
        // The inner block ends the output's life, and with it the open file, before the mode is
        // changed and the file renamed.
        rnp_output_t raw = nullptr;
        rnpCheck(::rnp_output_to_path(&raw, temporary.c_str()), kPGPError_FileOpFailed,
                 "cannot write " + temporary.string());
        RnpOutput output(raw);
        rnpCheck(::rnp_save_keys(ffi, "GPG", output.get(), which), kPGPError_FileOpFailed,
                 "cannot write " + path.string());
        // Write errors can surface as late as the final flush. Checking it here keeps an
        // incomplete file from replacing the ring.
        rnpCheck(::rnp_output_finish(output.get()), kPGPError_FileOpFailed, "cannot write " + path.string());
    }
    // The mode is set before the rename, so the ring carries it from the moment it appears under
    // its final name: 0600 when secret keys are in it, 0644 for public keys.
    if (::chmod(temporary.c_str(), (which & RNP_LOAD_SAVE_SECRET_KEYS) ? 0600 : 0644) != 0) {
        throw SdkError(kPGPError_FileOpFailed, "cannot set the mode of " + temporary.string());
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) throw SdkError(kPGPError_FileOpFailed, "cannot replace " + path.string() + ": " + error.message());
}

// The comparison is strict because the terminating zero needs a byte too: a buffer of 8 takes at
// most 7 characters. A longer passphrase is refused and not cut, since a cut one would merely look
// wrong to the user.
void copyPassphrase(const SecureBytes& passphrase, char buf[], std::size_t size, bool& fits) {
    fits = passphrase.size() < size;
    if (!fits) return;
    std::memcpy(buf, passphrase.data(), passphrase.size());
    buf[passphrase.size()] = '\0';
}

// librnp's unlock and key generation calls take C strings, while a SecureBytes carries no
// terminator. Reserving the full size first lets the text be built without moving it.
SecureBytes terminated(const SecureBytes& passphrase) {
    SecureBytes text;
    text.reserve(passphrase.size() + 1);
    text.append(passphrase.data(), passphrase.size());
    text.push_back(0);
    return text;
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool samePassphrase(const SecureBytes& a, const SecureBytes& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differences accumulate by OR: 0x41 against 0x43 sets the bit 0x02, which later equal bytes
    // cannot clear again.
    for (std::size_t i = 0; i < a.size(); ++i) difference |= a.data()[i] ^ b.data()[i];
    return difference == 0;
}

// Turns one signature of a finished verification into the layer's facts. A bad signature or a
// missing key is a status for the caller to show, not an exception; a throw here means librnp
// could not describe the signature at all.
SignatureFacts signatureFacts(rnp_op_verify_signature_t signature) {
    SignatureFacts facts;
    switch (::rnp_op_verify_signature_get_status(signature)) {
    case RNP_SUCCESS: facts.status = SignatureStatus::Good; break;
    // An expired signature is reported as Bad, just like one that does not match the data.
    case RNP_ERROR_SIGNATURE_INVALID:
    case RNP_ERROR_SIGNATURE_EXPIRED: facts.status = SignatureStatus::Bad; break;
    case RNP_ERROR_KEY_NOT_FOUND: facts.status = SignatureStatus::KeyMissing; break;
    default: facts.status = SignatureStatus::Unusable; break;
    }
    rnp_signature_handle_t rawHandle = nullptr;
    rnpCheck(::rnp_op_verify_signature_get_handle(signature, &rawHandle), kPGPError_UnknownError, "signature");
    RnpSignature handle(rawHandle);
    facts.signerKeyId = issuerOf(handle.get());
    rnp_key_handle_t rawKey = nullptr;
    // The signer's key need not be on the key rings. Then the handle stays null, the fingerprint
    // stays empty, and the issuer's key ID read above is what the caller has to go by.
    const rnp_result_t located = ::rnp_op_verify_signature_get_key(signature, &rawKey);
    if (located != RNP_ERROR_KEY_NOT_FOUND) rnpCheck(located, kPGPError_UnknownError, "signing key");
    if (rawKey != nullptr) {
        RnpKey key(rawKey);
        facts.signerFingerprint = primaryFingerprintOf(key.get());
        // Covers a signature that names no issuer but whose key librnp found all the same.
        if (facts.signerKeyId.empty()) facts.signerKeyId = keyIdOf(key.get());
    }
    std::uint32_t expires = 0;
    rnpCheck(::rnp_op_verify_signature_get_times(signature, &facts.created, &expires), kPGPError_UnknownError,
             "signature time");
    return facts;
}

// A wrong conventional passphrase can show up as a password error or only later, as data that does
// not decrypt. Both lead decodeConventional to ask again, while other errors end the decode.
bool wrongPassphrase(rnp_result_t result) {
    return result == RNP_ERROR_BAD_PASSWORD || result == RNP_ERROR_DECRYPT_FAILED;
}

// The encode settings that signing alone and encrypting (with or without a signature) share,
// made once for either librnp operation.
rnp_result_t addSignature(rnp_op_sign_t op, rnp_key_handle_t key) {
    // The null stands for the per-signature handle, which is not needed: the hash is set on the
    // whole operation.
    return ::rnp_op_sign_add_signature(op, key, nullptr);
}
rnp_result_t addSignature(rnp_op_encrypt_t op, rnp_key_handle_t key) {
    return ::rnp_op_encrypt_add_signature(op, key, nullptr);
}
// These pairs differ only in the operation's type, so overload resolution picks the right librnp
// call inside runEncode.
rnp_result_t setHash(rnp_op_sign_t op, const char* hash) { return ::rnp_op_sign_set_hash(op, hash); }
rnp_result_t setHash(rnp_op_encrypt_t op, const char* hash) { return ::rnp_op_encrypt_set_hash(op, hash); }
rnp_result_t setArmor(rnp_op_sign_t op, bool armor) { return ::rnp_op_sign_set_armor(op, armor); }
rnp_result_t setArmor(rnp_op_encrypt_t op, bool armor) { return ::rnp_op_encrypt_set_armor(op, armor); }
rnp_result_t setCompression(rnp_op_sign_t op, const Compression& how) {
    return ::rnp_op_sign_set_compression(op, how.algorithm, how.level);
}
rnp_result_t setCompression(rnp_op_encrypt_t op, const Compression& how) {
    return ::rnp_op_encrypt_set_compression(op, how.algorithm, how.level);
}
rnp_result_t execute(rnp_op_sign_t op) { return ::rnp_op_sign_execute(op); }
rnp_result_t execute(rnp_op_encrypt_t op) { return ::rnp_op_encrypt_execute(op); }

template <class Op>
rnp_result_t runEncode(Op op, rnp_key_handle_t signer, const EncodeRequest& request, bool compress) {
    if (signer != nullptr) {
        rnpCheck(addSignature(op, signer), kPGPError_KeyUnusableForSignature, "key " + *request.signer + " cannot sign");
        // Throws for a number outside the four SHA-2 hashes that hashName knows, so such a request
        // fails before anything is signed.
        const std::string hash = hashName(request.hash);
        rnpCheck(setHash(op, hash.c_str()), kPGPError_BadParams, "hash " + hash);
    }
    rnpCheck(setArmor(op, request.armor), kPGPError_UnknownError, "armour");
    if (compress) rnpCheck(setCompression(op, compressionFor(request.input)), kPGPError_UnknownError, "compression");
    return execute(op);
}

// Locks every key the operation unlocked, however it ends.
class LockAllOnExit {
public:
    // Must be declared before the handles of an operation: locals are destroyed in reverse order,
    // so the keys are locked after librnp's operation objects are gone.
    explicit LockAllOnExit(OpenPgpEngine& engine) : m_engine(engine) {}
    ~LockAllOnExit() {
        // A destructor that throws while another exception is under way would end the program, so
        // errors from lockAll stop here.
        try {
            m_engine.lockAll();
        } catch (...) {
            // A key that cannot be found to lock it has left the library with its key ring.
        }
    }
    LockAllOnExit(const LockAllOnExit&) = delete;
    LockAllOnExit& operator=(const LockAllOnExit&) = delete;

private:
    OpenPgpEngine& m_engine;
};

// Room for the whole output, which then never moves as it grows: the packets add little to the
// data (and compression takes away), armour adds a third and its line breaks, a detached signature
// is small. Room never written takes no memory.
std::size_t encodeRoom(const EncodeRequest& request) {
    // An estimate and not a limit, as the output can still grow past it. For 6400 bytes of input
    // the packets get 6400 + 100 + 4096 = 10596 bytes; armoured that becomes 14128 for the
    // four-thirds, 331 for line breaks and 256 for the header and footer lines, 14715 together.
    if (request.recipients.empty() && request.signature == SignatureForm::Detached) return 4096;
    const std::size_t packets = request.input.size() + request.input.size() / 64 + 4096;
    return request.armor ? packets / 3 * 4 + packets / 32 + 256 : packets;
}

}  // namespace

// What one pass of librnp over a message did.
struct RnpEngine::DecodeRun {
    // What librnp's execute returned. It is stored and not checked at once, because a failed pass
    // still tells decode which passphrase to ask for.
    rnp_result_t executed = RNP_SUCCESS;
    DecodeResult result;
    std::string protection = "none";             // librnp's name: none, cfb, cfb-mdc, aead-...
    std::vector<std::string> recipients;         // key IDs of the public-key encrypted session keys
    std::vector<std::string> lockedParts;        // key IDs whose locked secret key librnp wanted
    // Set when librnp asked for the passphrase of a conventional message, whether or not one was
    // at hand.
    bool askedConventional = false;
    bool overflow = false;                       // the output reached its limit
    // Copied from the request so that finished can name the limit in its error text.
    std::size_t outputLimit = 0;

    bool decrypted() const {
        // A bad signature does not undo a decode: the output is there, and the status of each
        // signature tells the caller about it. The same error with no signature listed leaves
        // nothing to report, so it counts as a failure.
        return executed == RNP_SUCCESS || (executed == RNP_ERROR_SIGNATURE_INVALID && !result.signatures.empty());
    }
};

// Installs a password handler for one operation and removes it afterwards, whatever happens.
class RnpEngine::ScopedPasswordHandler {
public:
    // The handler given here refers to locals of runDecode, so it has to be gone before they are;
    // it is declared after them for that reason. Handlers do not nest: the destructor clears the
    // slot and does not bring back an earlier one.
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
    StderrFilter::install();
    rnp_ffi_t raw = nullptr;
    rnpCheck(::rnp_ffi_create(&raw, "GPG", "GPG"), kPGPError_OutOfMemory, "OpenPGP library");
    // Ownership is taken before the calls below, so the library instance is released if one of
    // them throws.
    m_ffi.reset(raw);
    // librnp writes its diagnostics to stderr; the layer reports failures through its results.
    if (const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC); quiet >= 0) {
        // The descriptor is closed here only when librnp did not accept it. If /dev/null cannot be
        // opened, the log setting is left as it was and the engine still works.
        if (::rnp_ffi_set_log_fd(m_ffi.get(), quiet) != RNP_SUCCESS) ::close(quiet);
    }
    // librnp keeps this pointer and hands it back to passwordCallback, so the engine has to stay
    // at its address for as long as m_ffi lives.
    rnpCheck(::rnp_ffi_set_pass_provider(m_ffi.get(), &RnpEngine::passwordCallback, this), kPGPError_UnknownError,
             "password provider");
}

RnpEngine::~RnpEngine() {
    // The body runs before the members are destroyed, so m_ffi is still usable for locking the
    // keys.
    try {
        lockAll();
    } catch (...) {
        // The keys go with the library instance, unlocked or not.
    }
}

bool RnpEngine::passwordCallback(rnp_ffi_t, void* self, rnp_key_handle_t key, const char* context, char buf[],
                                 std::size_t size) {
    // Called by librnp in the middle of an operation. It passes the question to the installed
    // handler and copies the answer into librnp's buffer; false means no passphrase, and librnp
    // carries on as with a locked key. Exceptions are turned into false, since they must not cross
    // the C interface.
    try {
        auto* engine = static_cast<RnpEngine*>(self);
        // Outside runDecode no handler is installed, so a request is refused.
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

void RnpEngine::loadRing(const fs::path& path, const char* format, std::uint32_t which) {
    // A key ring folder may hold any subset of the ring files. One that is missing, or is not a
    // regular file, adds no keys and is not an error; one that is there but cannot be loaded
    // throws.
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return;
    RnpInput input = inputFromPath(path);
    rnpCheck(::rnp_load_keys(m_ffi.get(), format, input.get(), which), kPGPError_FileOpFailed,
             "cannot load " + path.string());
}

// GnuPG 2 keeps secret keys in private-keys-v1.d, one file per key or subkey named by its key
// grip. librnp reads the older format of these files but not the extended one that GnuPG 2.2
// writes; those are left unread (librnp would only complain) and reported.
void RnpEngine::loadSecretKeyFiles(const fs::path& folder, LoadedKeyRings& contents) {
    std::map<std::string, std::string> partsByGrip;   // grip -> key ID of a part without its secret key
    // Parts whose secret key came from secring.gpg are left out of the map, so their files are
    // skipped below. This is why loadKeyRings loads the rings first.
    const auto note = [&](rnp_key_handle_t part) {
        if (!flag(::rnp_key_have_secret, part)) partsByGrip[gripOf(part)] = keyIdOf(part);
    };
    forEachPrimary([&](rnp_key_handle_t primary) {
        note(primary);
        forEachSubkey(primary, note);
    });
    for (const std::string& file : filesIn(folder / "private-keys-v1.d")) {
        // Counts every file found, including those skipped on the next lines.
        ++contents.secretKeyFiles;
        // The file name without its extension is the key grip: "AB12.key" is looked up as "AB12".
        const auto part = partsByGrip.find(upper(fs::path(file).stem().string()));
        if (part == partsByGrip.end()) continue;   // its secret key is already loaded, or it has no public key
        const SecureBytes text = contentsOf(file);
        bool loaded = false;
        // The older format is an S-expression and so opens with a parenthesis, which is enough to
        // tell it from the extended one. The input reads text in place, and text outlives it.
        if (asText(text).starts_with("(")) {
            rnp_input_t raw = nullptr;
            rnpCheck(::rnp_input_from_memory(&raw, text.data(), text.size(), false), kPGPError_OutOfMemory, "input");
            RnpInput input(raw);
            // A successful load call alone is not taken as proof: the part is looked up again to
            // see that it now has its secret key.
            loaded = ::rnp_load_keys(m_ffi.get(), "G10", input.get(), RNP_LOAD_SAVE_SECRET_KEYS) == RNP_SUCCESS &&
                     flag(::rnp_key_have_secret, locateKeyId(part->second).get());
        }
        // One unreadable file does not stop the others from loading. Its path goes to the caller,
        // and the part's key ID is remembered so that partFacts and fail can tell a secret key
        // that cannot be read from one that is not there.
        if (!loaded) {
            contents.unreadableSecretKeyFiles.push_back(file);
            m_unreadableSecretParts.insert(part->second);
        }
    }
}

LoadedKeyRings RnpEngine::loadKeyRings(const fs::path& folder) {
    // The entries name keys that are about to be unloaded. Left in place, a later lockAll would
    // look for them and throw.
    m_unlocked.clear();
    m_unreadableSecretParts.clear();
    rnpCheck(::rnp_unload_keys(m_ffi.get(), RNP_KEY_UNLOAD_PUBLIC | RNP_KEY_UNLOAD_SECRET), kPGPError_UnknownError,
             "unloading keys");
    // The public rings come first because the secret key files are matched by grip against the
    // parts already loaded.
    loadRing(folder / "pubring.kbx", "KBX", RNP_LOAD_SAVE_PUBLIC_KEYS);
    loadRing(folder / "pubring.gpg", "GPG", RNP_LOAD_SAVE_PUBLIC_KEYS);
    loadRing(folder / "secring.gpg", "GPG", RNP_LOAD_SAVE_SECRET_KEYS);
    LoadedKeyRings contents;
    loadSecretKeyFiles(folder, contents);
    // Taken last, so that the facts already show which secret keys were loaded and which could not
    // be read.
    contents.keys = keys();
    return contents;
}

RnpKey RnpEngine::locate(const std::string& fingerprint) {
    rnp_key_handle_t raw = nullptr;
    rnpCheck(::rnp_locate_key(m_ffi.get(), "fingerprint", fingerprint.c_str(), &raw), kPGPError_ItemNotFound,
             "key " + fingerprint);
    // librnp can report success and still give a null handle when no key matches, so both outcomes
    // are checked and end in the same error code.
    if (raw == nullptr) throw SdkError(kPGPError_ItemNotFound, "key " + fingerprint + " is not on the key rings");
    return RnpKey(raw);
}

// Finds subkeys as well as primary keys; callers that need the primary go on through
// primaryFingerprintOf.
RnpKey RnpEngine::locateKeyId(const std::string& keyId) {
    rnp_key_handle_t raw = nullptr;
    rnpCheck(::rnp_locate_key(m_ffi.get(), "keyid", keyId.c_str(), &raw), kPGPError_ItemNotFound, "key 0x" + keyId);
    if (raw == nullptr) throw SdkError(kPGPError_ItemNotFound, "key 0x" + keyId + " is not on the key rings");
    return RnpKey(raw);
}

template <class Visit>
void RnpEngine::forEachPrimary(Visit&& visit) {
    rnp_identifier_iterator_t rawIterator = nullptr;
    rnpCheck(::rnp_identifier_iterator_create(m_ffi.get(), &rawIterator, "fingerprint"), kPGPError_UnknownError,
             "key list");
    RnpIdIterator iterator(rawIterator);
    for (;;) {
        const char* fingerprint = nullptr;
        rnpCheck(::rnp_identifier_iterator_next(iterator.get(), &fingerprint), kPGPError_UnknownError, "key list");
        // A null fingerprint marks the end of the list. The list also holds subkeys, which the
        // check below passes over, since visitors reach them through forEachSubkey.
        if (fingerprint == nullptr) return;
        RnpKey key = locate(fingerprint);
        if (flag(::rnp_key_is_primary, key.get())) visit(key.get());
    }
}

std::vector<KeyFacts> RnpEngine::keys() {
    std::vector<KeyFacts> result;
    forEachPrimary([&](rnp_key_handle_t key) { result.push_back(factsOf(key)); });
    return result;
}

KeyPartFacts RnpEngine::partFacts(rnp_key_handle_t part) {
    KeyPartFacts facts;
    facts.keyId = keyIdOf(part);
    // A part can serve several uses, so its usage is a set of bits built from separate questions.
    if (allows(part, "sign")) facts.usage |= kUsageSign;
    if (allows(part, "certify")) facts.usage |= kUsageCertify;
    if (allows(part, "encrypt")) facts.usage |= kUsageEncrypt;
    facts.hasSecretKey = flag(::rnp_key_have_secret, part);
    // True only while the secret key is absent: if an import brings it later, the part no longer
    // counts as unreadable although its key ID is still in the set.
    facts.secretKeyUnreadable = !facts.hasSecretKey && m_unreadableSecretParts.count(facts.keyId) > 0;
    facts.revoked = flag(::rnp_key_is_revoked, part);
    facts.expired = flag(::rnp_key_is_expired, part);
    facts.valid = flag(::rnp_key_is_valid, part);
    return facts;
}

KeyFacts RnpEngine::factsOf(rnp_key_handle_t key) {
    KeyFacts facts;
    facts.fingerprint = primaryFingerprintOf(key);
    // The primary's facts come before the user IDs, which need its key ID to leave out
    // self-signatures.
    facts.primary = partFacts(key);
    forEachSubkey(key, [&](rnp_key_handle_t subkey) { facts.subkeys.push_back(partFacts(subkey)); });
    forEachUserId(key, [&](rnp_uid_handle_t uid, std::size_t index) {
        facts.userIds.push_back(userIdFacts(key, uid, index, facts.primary.keyId));
    });
    rnpCheck(::rnp_key_get_creation(key, &facts.created), kPGPError_UnknownError, "key creation time");
    facts.signingHash = signingHashOf(key);
    return facts;
}

// The hash follows the key that signs: the default signing key when the secret key is here,
// else the primary key.
int RnpEngine::signingHashOf(rnp_key_handle_t primary) {
    RnpKey signer = defaultKey(primary, "sign");
    // The raw handle is borrowed from signer, which therefore has to live to the end of the
    // function.
    rnp_key_handle_t key = signer ? signer.get() : primary;
    char* alg = nullptr;
    rnpCheck(::rnp_key_get_alg(key, &alg), kPGPError_UnknownError, "key algorithm");
    const std::string algorithm = takeString(alg);
    std::string curve;
    // Curve and q size stay empty and 0 for other algorithms, and hashForKey then starts from
    // SHA-256. A curve of "NIST P-384" starts from SHA-384, and DSA with a q of 256 bits stays at
    // SHA-256, as only more than 256 raises it.
    std::uint32_t qbits = 0;
    if (algorithm == "ECDSA") {
        char* name = nullptr;
        rnpCheck(::rnp_key_get_curve(key, &name), kPGPError_UnknownError, "key curve");
        curve = takeString(name);
    } else if (algorithm == "DSA") {
        rnpCheck(::rnp_key_get_dsa_qbits(key, &qbits), kPGPError_UnknownError, "DSA key size");
    }
    // The preferences are the primary key's even when a subkey signs. They can raise the hash but
    // not lower it: SHA-512 as the first usable preference wins over SHA-256, while SHA-256 does
    // not replace the SHA-384 of a P-384 key.
    return hashForKey(curve, qbits, preferredHashes(primary));
}

// librnp's import report lists each key and subkey: {"keys":[{"public":"new","secret":"none",
// "fingerprint":"..."}, ...]}; "new" and "updated" are changes, "unchanged" and "none" are not.
std::vector<ImportedKey> RnpEngine::importKeys(std::span<const std::uint8_t> data) {
    RnpInput input = inputFrom(data);
    char* raw = nullptr;
    rnpCheck(::rnp_import_keys(m_ffi.get(), input.get(), RNP_LOAD_SAVE_PUBLIC_KEYS | RNP_LOAD_SAVE_SECRET_KEYS, &raw),
             kPGPError_CorruptData, "no OpenPGP keys could be read");
    // Parse exceptions are turned off, so an unreadable report fails the check below and becomes
    // an SdkError.
    const nlohmann::json report = nlohmann::json::parse(takeString(raw), nullptr, false);
    if (!report.is_object() || !report.contains("keys")) throw SdkError(kPGPError_UnknownError, "unreadable import report");
    const auto changed = [](const nlohmann::json& entry, const char* field) {
        const std::string state = entry.value(field, "");
        return state == "new" || state == "updated";
    };
    std::vector<ImportedKey> imported;
    for (const auto& entry : report["keys"]) {
        // The keys are on the rings by now, so a reported subkey can be located and traced to its
        // primary. A report with the primary "unchanged" and one subkey "new" gives a single
        // ImportedKey with changed set.
        const std::string primary = primaryFingerprintOf(locate(upper(entry.value("fingerprint", ""))).get());
        auto key = std::find_if(imported.begin(), imported.end(), [&](const auto& k) { return k.fingerprint == primary; });
        // The insertion can move the vector's elements, so key is taken anew from its result.
        if (key == imported.end()) key = imported.insert(imported.end(), ImportedKey{primary});
        key->changed = key->changed || changed(entry, "public") || changed(entry, "secret");
        key->secretChanged = key->secretChanged || changed(entry, "secret");
    }
    return imported;
}

void RnpEngine::saveKeyRings(const fs::path& folder) {
    std::error_code error;
    // A folder that already exists is not an error here; the mode below is set on it all the same.
    fs::create_directories(folder, error);
    if (error) throw SdkError(kPGPError_FileOpFailed, "cannot create " + folder.string() + ": " + error.message());
    if (::chmod(folder.c_str(), 0700) != 0) throw SdkError(kPGPError_FileOpFailed, "cannot set the mode of " + folder.string());
    // Public keys are written to pubring.gpg even when they were read from pubring.kbx, which is
    // not rewritten.
    saveRing(m_ffi.get(), folder / "pubring.gpg", RNP_LOAD_SAVE_PUBLIC_KEYS);
    std::size_t secretKeys = 0;
    rnpCheck(::rnp_get_secret_key_count(m_ffi.get(), &secretKeys), kPGPError_UnknownError, "secret keys");
    // Without secret keys no secret ring is written, and a secring.gpg already there stays as it
    // is.
    if (secretKeys > 0) saveRing(m_ffi.get(), folder / "secring.gpg", RNP_LOAD_SAVE_SECRET_KEYS);
}

// This engine has no trust model of its own: both arguments are ignored, and false tells the
// caller to keep the trust itself.
bool RnpEngine::setOwnerTrust(const std::string&, Trust) {
    return false;
}

std::string RnpEngine::generateKey(NewKeyKind kind, std::string_view userId, const SecureBytes& passphrase) {
    // A string_view need not end in a zero, which librnp's C strings do, hence the copy.
    const std::string uid(userId);
    const SecureBytes password = terminated(passphrase);
    // No passphrase: the secret key is stored unprotected.
    const char* text = passphrase.empty() ? nullptr : reinterpret_cast<const char*>(password.data());
    rnp_key_handle_t raw = nullptr;
    // The two RSA sizes are those of the primary key and of its subkey. The new pair exists only
    // in the loaded rings until saveKeyRings writes it.
    const rnp_result_t result = kind == NewKeyKind::Rsa
                                    ? ::rnp_generate_key_rsa(m_ffi.get(), 3072, 3072, uid.c_str(), text, &raw)
                                    : ::rnp_generate_key_25519(m_ffi.get(), uid.c_str(), text, &raw);
    RnpKey key(raw);
    rnpCheck(result, kPGPError_UnknownError, "key generation");
    return primaryFingerprintOf(key.get());
}

// Opens one key part and records it in m_unlocked, the list that lockAll works through. False
// means that the part has no secret key here or that the passphrase is wrong; the part is then not
// in the list.
bool RnpEngine::unlockPart(rnp_key_handle_t part, const SecureBytes& passphrase) {
    if (!flag(::rnp_key_have_secret, part)) return false;
    const std::string keyId = keyIdOf(part);
    const auto known = std::find_if(m_unlocked.begin(), m_unlocked.end(), [&](const auto& u) { return u.keyId == keyId; });
    if (!flag(::rnp_key_is_locked, part)) {
        // A key this engine unlocked is in the list, so one that is open without being listed
        // needs no passphrase, and whatever was given is accepted.
        if (known == m_unlocked.end()) return true;   // not protected at all
        // The key is open and the passphrase is the one that opened it, so the slow derivation of
        // the key from the passphrase is not repeated.
        if (samePassphrase(known->passphrase, passphrase)) return true;
        // librnp would take any passphrase for an unlocked key: lock it and check this one.
        rnpCheck(::rnp_key_lock(part), kPGPError_UnknownError, "locking key 0x" + keyId);
        m_unlocked.erase(known);
    }
    const SecureBytes text = terminated(passphrase);
    if (::rnp_key_unlock(part, reinterpret_cast<const char*>(text.data())) != RNP_SUCCESS) return false;
    // The passphrase is kept for the comparison above and goes away with the entry in lockAll.
    m_unlocked.push_back({keyId, passphrase});
    return true;
}

std::vector<RnpKey> RnpEngine::partsFor(const std::string& fingerprint, KeyPurpose purpose) {
    // Looked up first even where the wanted parts will do, so an unknown fingerprint throws at
    // once.
    RnpKey primary = locate(fingerprint);
    std::vector<RnpKey> parts;
    if (purpose == KeyPurpose::Decrypt) {
        for (const std::string& keyId : m_wantedParts) {
            RnpKey part = locateKeyId(keyId);
            // m_wantedParts can hold parts of several primary keys; only those of this one are
            // tried. The comparison is between exact texts, so fingerprint must be in upper case,
            // as primaryFingerprintOf gives it.
            if (primaryFingerprintOf(part.get()) == fingerprint) parts.push_back(std::move(part));
        }
        if (!parts.empty()) return parts;
    }
    // Reached for signing, and for decryption when no running decode wants a part of this key.
    // Without a suitable default the primary key itself is tried.
    RnpKey part = defaultKey(primary.get(), purpose == KeyPurpose::Sign ? "sign" : "encrypt");
    parts.push_back(part ? std::move(part) : std::move(primary));
    return parts;
}

bool RnpEngine::unlock(const std::string& fingerprint, KeyPurpose purpose, const SecureBytes& passphrase) {
    for (const RnpKey& part : partsFor(fingerprint, purpose)) {
        // One opened part is enough, so the remaining ones stay locked.
        if (unlockPart(part.get(), passphrase)) return true;
    }
    return false;
}

void RnpEngine::lockAll() {
    std::vector<Unlocked> unlocked;
    // The list is emptied before the loop, so a throw from it leaves no old entries behind, and a
    // second call finds nothing to do. The passphrases go with the local list.
    unlocked.swap(m_unlocked);
    for (const Unlocked& entry : unlocked) {
        rnpCheck(::rnp_key_lock(locateKeyId(entry.keyId).get()), kPGPError_UnknownError, "locking key 0x" + entry.keyId);
    }
}

SecureBytes RnpEngine::encode(const EncodeRequest& request) {
    // Comes first so that it is destroyed last, on success and on every throw below, once librnp
    // has finished with the signing key.
    const LockAllOnExit relock(*this);
    SecureBytes result;
    // The room is reserved before writing starts, so that the output, plaintext in the case of a
    // cleartext signature, is not copied about as it grows.
    result.reserve(encodeRoom(request));
    RnpInput input = inputFrom(request.input);
    RnpOutput output = outputTo(result);
    std::optional<RnpKey> signer;
    if (request.signer) {
        signer = locate(*request.signer);
        // A missing passphrase fails just like a wrong one. For a secret key without protection
        // the caller still has to pass a passphrase object, which may be empty.
        if (request.passphrase == nullptr || !unlock(*request.signer, KeyPurpose::Sign, *request.passphrase)) {
            throw SdkError(kPGPError_BadPassphrase, "the passphrase does not unlock the signing key");
        }
    }
    rnp_key_handle_t signing = signer ? signer->get() : nullptr;
    rnp_result_t executed = RNP_SUCCESS;
    // With recipients the message is encrypted, and a signature, if there is a signer, goes inside
    // it; the requested signature form matters only in the other branch.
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
        executed = runEncode(op.get(), signing, request, true);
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
        // Only an inline signature wraps the data in packets that can be compressed. A detached
        // one does not contain the data, and a cleartext one has to leave it readable.
        executed = runEncode(op.get(), signing, request, request.signature == SignatureForm::Inline);
    }
    rnpCheck(executed, kPGPError_UnknownError, "encode");
    // The output is complete only after this call, which flushes what librnp still holds back, so
    // it has to come before the return.
    rnpCheck(::rnp_output_finish(output.get()), kPGPError_UnknownError, "encode");
    return result;
}

// Runs librnp once over the message and gathers what it did, without judging the outcome: a failed
// pass comes back as a DecodeRun for the caller to read. conventional is the passphrase for a
// conventional message, or null when none has been asked for yet.
RnpEngine::DecodeRun RnpEngine::runDecode(const DecodeRequest& request, const SecureBytes* conventional) {
    DecodeRun run;
    RnpInput input = inputFrom(request.input);
    RnpInput signedData;
    // The sink points into run, which must not move while librnp writes. With discardOutput the
    // target is null and the bytes are just counted against the limit.
    LimitedSink sink{request.discardOutput ? nullptr : &run.result.output, request.outputLimit};
    RnpOutput output;
    rnp_op_verify_t raw = nullptr;
    if (request.signedData) {
        // For a detached signature the request's input is the signature and signedData is what it
        // covers. No output is made, and output stays null.
        signedData = inputFrom(*request.signedData);
        rnpCheck(::rnp_op_verify_detached_create(&raw, m_ffi.get(), signedData.get(), input.get()),
                 kPGPError_OutOfMemory, "verification");
    } else {
        // Twice the input is a guess that leaves room for compressed data, capped by the limit:
        // 1000 bytes of input reserve 6096, or 5000 when that is the limit.
        if (!request.discardOutput) run.result.output.reserve(std::min(request.input.size() * 2 + 4096, request.outputLimit));
        output = outputTo(sink);
        rnpCheck(::rnp_op_verify_create(&raw, m_ffi.get(), input.get(), output.get()), kPGPError_OutOfMemory, "decode");
    }
    RnpOpVerify op(raw);
    // With this flag a bad signature does not fail the decryption of an encrypted message; the
    // signatures are judged one by one from their status further down.
    rnpCheck(::rnp_op_verify_set_flags(op.get(), RNP_VERIFY_IGNORE_SIGS_ON_DECRYPT), kPGPError_UnknownError, "decode");

    // The handler serves as a probe as much as an answer. A locked secret key is noted and
    // refused, and a conventional passphrase is noted and given only when the caller has one. From
    // these notes decode decides what to ask the user for.
    ScopedPasswordHandler handler(*this, [&](rnp_key_handle_t key, std::string_view context) -> std::optional<SecureBytes> {
        if (context == "decrypt (symmetric)") {
            run.askedConventional = true;
            if (conventional != nullptr) return *conventional;
        } else if (key != nullptr) {
            run.lockedParts.push_back(keyIdOf(key));
        }
        return std::nullopt;
    });
    {
        // The sink outlives ahead, so its pointer is set for the run alone and cleared before
        // ahead is destroyed.
        RoomAhead ahead(run.result.output);
        sink.ahead = &ahead;
        run.executed = ::rnp_op_verify_execute(op.get());
        sink.ahead = nullptr;
    }
    run.overflow = sink.overflow;
    run.outputLimit = request.outputLimit;

    char* mode = nullptr;
    bool valid = false;
    rnpCheck(::rnp_op_verify_get_protection_info(op.get(), &mode, nullptr, &valid), kPGPError_UnknownError, "decode");
    run.protection = takeString(mode);
    // A message that is only signed has no protection, and an empty name is treated the same way.
    if (run.protection.empty()) run.protection = "none";
    run.result.encrypted = run.protection != "none";
    // Plain cfb carries no integrity check, so it does not count as protected even where librnp
    // reports the data as valid.
    run.result.integrityProtected = valid && run.protection != "cfb";
    std::size_t count = 0;
    rnpCheck(::rnp_op_verify_get_recipient_count(op.get(), &count), kPGPError_UnknownError, "decode");
    for (std::size_t i = 0; i < count; ++i) {
        rnp_recipient_handle_t recipient = nullptr;
        rnpCheck(::rnp_op_verify_get_recipient_at(op.get(), i, &recipient), kPGPError_UnknownError, "decode");
        char* keyId = nullptr;
        rnpCheck(::rnp_recipient_get_keyid(recipient, &keyId), kPGPError_UnknownError, "decode");
        // In upper case, so that fail can compare the IDs with kHiddenRecipient and look them up
        // in m_unreadableSecretParts. The recipient handles belong to the operation and are not
        // freed here; the same goes for the signatures below.
        run.recipients.push_back(upper(takeString(keyId)));
    }
    rnpCheck(::rnp_op_verify_get_signature_count(op.get(), &count), kPGPError_UnknownError, "decode");
    for (std::size_t i = 0; i < count; ++i) {
        rnp_op_verify_signature_t signature = nullptr;
        rnpCheck(::rnp_op_verify_get_signature_at(op.get(), i, &signature), kPGPError_UnknownError, "decode");
        run.result.signatures.push_back(signatureFacts(signature));
    }
    // A failed pass has no output worth completing, and a detached verification has no output at
    // all.
    if (output && run.decrypted()) rnpCheck(::rnp_output_finish(output.get()), kPGPError_UnknownError, "decode");
    return run;
}

DecodeResult RnpEngine::finished(DecodeRun&& run) const {
    // Tested before the other errors: the refused write makes librnp fail too, and fail would then
    // report the memory as exhausted instead of naming the limit.
    if (run.overflow) {
        throw SdkError(kPGPError_OutputTooLarge,
                       "the message decodes to more than " + sizeText(run.outputLimit) + ", the limit for its output");
    }
    // Refused even when the decryption itself succeeded, so unprotected plaintext does not reach
    // the caller.
    if (run.result.encrypted && run.protection == "cfb") {
        throw SdkError(kPGPError_NoIntegrityProtection,
                       "the message is encrypted without integrity protection (no MDC) and may have been altered");
    }
    if (!run.decrypted()) fail(run);
    // The output is moved out of the run, so the plaintext is not copied.
    return std::move(run.result);
}

void RnpEngine::fail(const DecodeRun& run) const {
    switch (run.executed) {
    case RNP_ERROR_NO_SUITABLE_KEY:
    case RNP_ERROR_KEY_NOT_FOUND: {
        // The order of these checks sets which reason the user sees: a hidden recipient first,
        // then a secret key that is there but unreadable, and last the plain absence of a key.
        if (std::find(run.recipients.begin(), run.recipients.end(), kHiddenRecipient) != run.recipients.end()) {
            throw SdkError(kPGPError_HiddenRecipient,
                           "the message is encrypted to a hidden recipient (its key ID left out, as gpg "
                           "--throw-keyids does), which this OpenPGP library cannot decrypt");
        }
        const auto unreadable = std::find_if(run.recipients.begin(), run.recipients.end(),
                                             [&](const auto& keyId) { return m_unreadableSecretParts.count(keyId) > 0; });
        if (unreadable != run.recipients.end()) {
            throw SdkError(kPGPError_SecretKeysUnreadable, "the message is encrypted to key 0x" + *unreadable +
                                                               ", whose secret key cannot be read (GnuPG's extended "
                                                               "key format)");
        }
        if (run.recipients.empty()) throw SdkError(kPGPError_NoDecryptionKeyFound, "no key here can decrypt the message");
        throw SdkError(kPGPError_NoDecryptionKeyFound,
                       "no secret key here for the message: it is encrypted to " + keyIdList(run.recipients));
    }
    case RNP_ERROR_BAD_PASSWORD:
    case RNP_ERROR_DECRYPT_FAILED: throw SdkError(kPGPError_BadPassphrase, "the passphrase does not decrypt the message");
    case RNP_ERROR_OUT_OF_MEMORY: throw SdkError(kPGPError_OutOfMemory, "out of memory while decoding");
    // The sink refuses writes for two reasons. Callers deal with the limit before they get here,
    // so what remains is a buffer that could not grow.
    case RNP_ERROR_WRITE: throw SdkError(kPGPError_OutOfMemory, "the decoded output could not be kept");
    default:
        throw SdkError(kPGPError_CorruptData,
                       std::string("the message cannot be read: ") + ::rnp_result_to_string(run.executed));
    }
}

DecodeResult RnpEngine::decode(const DecodeRequest& request, PassphraseSource& passphrases) {
    // The first pass has no passphrase to offer. It settles messages that need none, and for the
    // others it finds out what librnp wants, so the user is asked only when there is a reason to.
    DecodeRun first = runDecode(request, nullptr);
    // An overflow ends here as well, since no passphrase would make the output smaller.
    if (first.decrypted() || first.overflow) return finished(std::move(first));
    // When a message can be opened by a key or by a conventional passphrase and librnp asked for
    // both, the keys are taken and the conventional passphrase is not asked for.
    if (!first.lockedParts.empty()) return decodeWithKeys(request, passphrases, first.lockedParts);
    if (first.askedConventional) return decodeConventional(request, passphrases);
    fail(first);
}

// The message is encrypted to secret keys of ours that are locked: one passphrase is asked for
// all of them and tried on each; the decode runs again once one of them is unlocked.
DecodeResult RnpEngine::decodeWithKeys(const DecodeRequest& request, PassphraseSource& passphrases,
                                       const std::vector<std::string>& lockedParts) {
    const LockAllOnExit relock(*this);
    // partsFor reads this list, so that unlock tries the very subkeys the message is encrypted to
    // and not just the key's default encryption part.
    m_wantedParts = lockedParts;
    // Clears the list on every way out, also when an exception is thrown. Otherwise a later unlock
    // would still try the parts of this message.
    struct ForgetWanted {
        std::vector<std::string>& wanted;
        ~ForgetWanted() { wanted.clear(); }
    } forget{m_wantedParts};
    PassphraseNeed need;
    for (const std::string& keyId : lockedParts) {
        std::string fingerprint = primaryFingerprintOf(locateKeyId(keyId).get());
        // Two wanted subkeys of one primary key would give the same fingerprint twice; the user is
        // to see that key once.
        if (std::find(need.keyFingerprints.begin(), need.keyFingerprints.end(), fingerprint) == need.keyFingerprints.end()) {
            need.keyFingerprints.push_back(std::move(fingerprint));
        }
    }
    for (need.attempt = 1; need.attempt <= kPassphraseTries; ++need.attempt) {
        const std::optional<SecureBytes> passphrase = passphrases.passphrase(need);
        if (!passphrase) throw SdkError(kPGPError_UserAbort, "the passphrase was not given");
        // Stops at the first key the passphrase opens, as one opened key is enough to read the
        // message.
        const bool unlocked = std::any_of(need.keyFingerprints.begin(), need.keyFingerprints.end(),
                                          [&](const auto& fingerprint) {
                                              return unlock(fingerprint, KeyPurpose::Decrypt, *passphrase);
                                          });
        // Once a key is open this pass is final: if it fails, finished throws its reason and the
        // user is not asked again.
        if (unlocked) return finished(runDecode(request, nullptr));
    }
    throw SdkError(kPGPError_BadPassphrase, "wrong passphrase, three times");
}

// librnp asks for a conventional passphrase once per pass: each try is a pass of its own.
DecodeResult RnpEngine::decodeConventional(const DecodeRequest& request, PassphraseSource& passphrases) {
    PassphraseNeed need;
    need.conventional = true;
    for (need.attempt = 1; need.attempt <= kPassphraseTries; ++need.attempt) {
        const std::optional<SecureBytes> passphrase = passphrases.passphrase(need);
        if (!passphrase) throw SdkError(kPGPError_UserAbort, "the passphrase was not given");
        DecodeRun run = runDecode(request, &*passphrase);
        // Only a wrong passphrase leads to another try. Success, an overflow or damaged data goes
        // to finished, which returns the result or throws the matching error.
        if (run.decrypted() || !wrongPassphrase(run.executed)) return finished(std::move(run));
    }
    throw SdkError(kPGPError_BadPassphrase, "wrong passphrase, three times");
}

}  // namespace pgpsdk::engine
