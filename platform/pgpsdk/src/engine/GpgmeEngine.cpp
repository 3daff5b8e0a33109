// The GnuPG engine: every operation is gpg's own, run by GPGME on the user's home with loopback
// pinentry, so that the passphrases come from the layer's dialogs. gpg's and the agent's own
// diagnostics never reach the terminal: GPGME gives gpg a standard error of its own.
#include "engine/GpgmeEngine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "engine/ErrorText.h"
#include "engine/LimitedSink.h"

namespace pgpsdk::engine {
namespace {

namespace fs = std::filesystem;

// Counts the passphrases asked for during a whole decode, over its repeated gpg runs, not per run
// or per key.
constexpr int kPassphraseTries = 3;
// SHA-1 data signatures made from 2019-01-19 on are not taken as good (SHA-1 collisions), as over
// librnp.
constexpr unsigned long kSha1DataSignaturesEnd = 1547856000;
// OpenPGP hash numbers. GPGME numbers these hashes alike, which lets checkSignatureHash compare
// its hash_algo with a request's hash without a mapping.
constexpr int kSha1 = 2, kSha256 = 8, kSha384 = 9, kSha512 = 10, kSha224 = 11;

// GPGME requires gpgme_check_version to run before its other functions, as it sets the library up.
// call_once keeps this to one call even when several engines are built on different threads.
void initialiseGpgme() {
    static std::once_flag once;
    std::call_once(once, [] { ::gpgme_check_version(nullptr); });
}

gpgme_err_code_t codeOf(gpgme_error_t error) {
    return ::gpgme_err_code(error);
}

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char may hold. Fingerprints and key IDs are brought to upper case here so that they match
// as map keys.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The long key ID at the end of a fingerprint or key ID.
std::string keyIdIn(const char* fingerprintOrKeyId) {
    // A fingerprint of 40 digits gives its last 16; a key ID of 16 digits or fewer comes back
    // whole, and null gives an empty string.
    const std::string text = fingerprintOrKeyId != nullptr ? upper(fingerprintOrKeyId) : std::string();
    return text.size() > 16 ? text.substr(text.size() - 16) : text;
}

// GPGME moves data between a data object and gpg's pipe one buffer at a time (a poll, a read or a
// write, and a switch to gpg and back), 4 KiB unless told; a pipe holds 64 KiB. The buffers hold
// plaintext, so GPGME wipes them. A GPGME older than these flags moves the data as before.
void tuneForPipes(gpgme_data_t data) {
    ::gpgme_data_set_flag(data, "io-buffer-size", "65536");
    ::gpgme_data_set_flag(data, "sensitive", "1");
}

// Bytes for gpg to read, without a copy.
GpgmeData dataFrom(std::span<const std::uint8_t> bytes) {
    // Empty input is refused here for every caller, so importing, encoding and decoding report it
    // alike without a test of their own.
    if (bytes.empty()) throw SdkError(kPGPError_EmptyInput, "the input is empty");
    gpgme_data_t raw = nullptr;
    // The final 0 tells GPGME not to copy, so the bytes must stay alive and unchanged until the
    // returned object is released.
    gpgmeCheck(::gpgme_data_new_from_mem(&raw, reinterpret_cast<const char*>(bytes.data()), bytes.size(), 0),
               kPGPError_OutOfMemory, "input");
    // Ownership passes to the handle right after the check, so the raw object is released on each
    // later exit.
    GpgmeData data(raw);
    tuneForPipes(raw);
    return data;
}

using Sink = LimitedSink;

// A refused write stops gpg.
ssize_t writeSink(void* handle, const void* data, std::size_t size) {
    // On -1 GPGME takes the reason from errno, so each refusal sets it: EFBIG for output past the
    // limit, ENOMEM when the buffer cannot grow. runDecode learns of the first from the sink's own
    // overflow flag.
    switch (static_cast<Sink*>(handle)->take(data, size)) {
        case Sink::Write::Taken: return static_cast<ssize_t>(size);
        case Sink::Write::PastLimit: errno = EFBIG; return -1;
        case Sink::Write::OutOfMemory: break;
    }
    errno = ENOMEM;
    return -1;
}

// The slots are read, write, seek and release. Only write is filled: gpg's output goes one way,
// and without a release callback the data object leaves the sink to its owner.
gpgme_data_cbs sinkCallbacks{nullptr, writeSink, nullptr, nullptr};

// The data object keeps the address of the sink, not a copy, so the sink must be declared before
// the returned handle and must not move while gpg runs.
GpgmeData dataTo(Sink& sink) {
    gpgme_data_t raw = nullptr;
    gpgmeCheck(::gpgme_data_new_from_cbs(&raw, &sinkCallbacks, &sink), kPGPError_OutOfMemory, "output");
    GpgmeData data(raw);
    tuneForPipes(raw);
    return data;
}

// GPGME calls this from C code whenever gpg wants a passphrase; hook is what useAnswers last set.
// It finds the key ID, asks the Answers object, and writes the passphrase and a newline to fd. An
// error returned here makes the running operation fail, which encode and fail then turn into an
// SdkError.
gpgme_error_t answerPassphrase(void* hook, const char* userIdHint, const char* passphraseInfo, int previousWasBad,
                               int fd) {
    auto* answers = static_cast<GpgmeEngine::Answers*>(hook);
    // Without an Answers object the request is cancelled. Operations that expect no passphrase run
    // this way after useAnswers(nullptr).
    if (answers == nullptr) return gpg_error(GPG_ERR_CANCELED);
    // "SUBKEYID MAINKEYID ALGO LENGTH" for a key; a conventional passphrase comes without a hint.
    std::string keyId;
    if (userIdHint != nullptr && passphraseInfo != nullptr) {
        const std::string info(passphraseInfo);
        const std::size_t blank = info.find(' ');
        // The first field is the subkey that gpg wants opened, which may differ from the primary
        // key in the second. For a conventional passphrase keyId stays empty, and DecodeAnswers
        // reads that as conventional.
        keyId = info.substr(0, blank);
    }
    try {
        const std::optional<SecureBytes> given = answers->answer(keyId, previousWasBad != 0);
        if (!given) return gpg_error(GPG_ERR_CANCELED);
        // The bytes go straight from the wiped buffer to the pipe, with no std::string between. An
        // empty passphrase skips this write and sends the newline alone, which is still an answer
        // and not a cancel.
        if (!given->empty() && ::gpgme_io_writen(fd, given->data(), given->size()) != 0) return gpg_error(GPG_ERR_EIO);
        return ::gpgme_io_writen(fd, "\n", 1) == 0 ? 0 : gpg_error(GPG_ERR_EIO);
    } catch (...) {
        // An exception must not unwind through GPGME's C frames, so whatever the passphrase source
        // throws ends as a cancelled request.
        return gpg_error(GPG_ERR_CANCELED);
    }
}

// Flags on the key or the user ID override the computed validity: a fully valid user ID on an
// expired key is still Invalid. Undefined and unknown validity both give Unknown.
PGPValidity validityOf(gpgme_key_t key, gpgme_user_id_t uid) {
    if (key->revoked || key->expired || key->invalid || uid->revoked || uid->invalid) return kPGPValidity_Invalid;
    switch (uid->validity) {
    case GPGME_VALIDITY_NEVER: return kPGPValidity_Invalid;
    case GPGME_VALIDITY_MARGINAL: return kPGPValidity_Marginal;
    case GPGME_VALIDITY_FULL:
    case GPGME_VALIDITY_ULTIMATE: return kPGPValidity_Complete;
    default: return kPGPValidity_Unknown;
    }
}

// Undefined and unknown owner trust both become Unknown. setOwnerTrust relies on this when it
// reads back what it wrote, because Unknown is written as level 2 and must compare equal
// afterwards.
Trust trustOf(gpgme_validity_t ownerTrust) {
    switch (ownerTrust) {
    case GPGME_VALIDITY_NEVER: return Trust::Never;
    case GPGME_VALIDITY_MARGINAL: return Trust::Marginal;
    case GPGME_VALIDITY_FULL: return Trust::Full;
    case GPGME_VALIDITY_ULTIMATE: return Trust::Ultimate;
    default: return Trust::Unknown;
    }
}

// The level gpg --import-ownertrust reads.
int ownerTrustLevel(Trust trust) {
    switch (trust) {
    case Trust::Never: return 3;
    case Trust::Marginal: return 4;
    case Trust::Full: return 5;
    case Trust::Ultimate: return 6;
    default: return 2;
    }
}

// Works for the primary key as well as for subkeys, since GPGME lists the primary key as the first
// entry of the same chain. The secret flag is filled because the constructor asks for listings
// with secret keys.
KeyPartFacts partFacts(gpgme_subkey_t part) {
    KeyPartFacts facts;
    facts.keyId = keyIdIn(part->keyid);
    facts.usage = (part->can_sign ? kUsageSign : 0u) | (part->can_certify ? kUsageCertify : 0u) |
                  (part->can_encrypt ? kUsageEncrypt : 0u);
    facts.hasSecretKey = part->secret != 0;
    facts.revoked = part->revoked != 0;
    facts.expired = part->expired != 0;
    facts.valid = part->invalid == 0;
    return facts;
}

// A part without its secret key is not usable here even for encryption, because newestPart serves
// signing and unlocking, not the choice of a recipient's key.
bool usable(gpgme_subkey_t part) {
    return part->secret && !part->revoked && !part->expired && !part->invalid && !part->disabled;
}

// The hash gpg 2.2 signs with when gpg.conf names none: SHA-256 for Ed25519, by the size of DSA
// and ECDSA keys, SHA-512 for RSA (whatever the key's own preferences say).
int hashGpgSignsWith(gpgme_subkey_t part) {
    // The curve may be null, and an empty name then falls to SHA-256 below. For example "nistp384"
    // gives SHA-384, while "nistp521" and "brainpoolP512r1" give SHA-512.
    const std::string curve = part->curve != nullptr ? part->curve : "";
    switch (part->pubkey_algo) {
    case GPGME_PK_EDDSA: return part->length > 256 ? kSha512 : kSha256;
    case GPGME_PK_ECDSA:
    case GPGME_PK_ECC:
        if (curve.find("384") != std::string::npos) return kSha384;
        if (curve.find("521") != std::string::npos || curve.find("512") != std::string::npos) return kSha512;
        return kSha256;
    case GPGME_PK_DSA: return part->length <= 1024 ? kSha1 : part->length <= 2048 ? kSha224 : kSha256;
    default: return kSha512;
    }
}

// The newest usable subkey (or primary key) that can do this; null when none can.
gpgme_subkey_t newestPart(gpgme_key_t key, bool (*can)(gpgme_subkey_t)) {
    // With >= the later of two parts made in the same second wins: timestamps 100, 200 and 200
    // give the third part.
    gpgme_subkey_t best = nullptr;
    for (gpgme_subkey_t part = key->subkeys; part != nullptr; part = part->next) {
        if (usable(part) && can(part) && (best == nullptr || part->timestamp >= best->timestamp)) best = part;
    }
    return best;
}

bool canSign(gpgme_subkey_t part) { return part->can_sign != 0; }
bool canEncrypt(gpgme_subkey_t part) { return part->can_encrypt != 0; }

// Builds the layer's view of a listed key. The first entry of key->subkeys is the primary key and
// must exist, which keys() checks before it calls this. Validity and owner trust are filled in
// from gpg, so they stand as given and the layer computes none of its own.
KeyFacts factsOf(gpgme_key_t key) {
    KeyFacts facts;
    facts.fingerprint = upper(key->fpr != nullptr ? key->fpr : key->subkeys->fpr);
    facts.primary = partFacts(key->subkeys);
    // Revocation and expiry may be flagged on the key as a whole or on its primary part; either
    // one is enough for the primary facts.
    facts.primary.revoked = facts.primary.revoked || key->revoked;
    facts.primary.expired = facts.primary.expired || key->expired;
    for (gpgme_subkey_t part = key->subkeys->next; part != nullptr; part = part->next) {
        facts.subkeys.push_back(partFacts(part));
    }
    bool first = true;
    for (gpgme_user_id_t uid = key->uids; uid != nullptr; uid = uid->next) {
        UserIdFacts user;
        user.text = uid->uid != nullptr ? uid->uid : "";
        user.primary = first;   // gpg lists the primary user ID first
        user.revoked = uid->revoked != 0;
        user.valid = uid->invalid == 0;
        user.validity = validityOf(key, uid);
        facts.userIds.push_back(std::move(user));
        first = false;
    }
    facts.created = static_cast<std::uint32_t>(key->subkeys->timestamp);
    gpgme_subkey_t signing = newestPart(key, canSign);
    // This hash is announced to callers before signing, and checkSignatureHash later compares
    // gpg's choice with the request. A key without a usable signing part falls back to its primary
    // key, so the field still holds a number.
    facts.signingHash = hashGpgSignsWith(signing != nullptr ? signing : key->subkeys);
    facts.ownerTrust = trustOf(key->owner_trust);
    facts.disabled = key->disabled != 0;
    return facts;
}

}  // namespace

// One answer for one operation: a given passphrase, never a second time (a wrong one is wrong).
class GpgmeEngine::FixedAnswer final : public Answers {
public:
    // Keeps a borrowed pointer, so the passphrase must outlive the operation. Null is allowed and
    // cancels the request, which fits an encode whose signer was given no passphrase.
    explicit FixedAnswer(const SecureBytes* passphrase) : m_passphrase(passphrase) {}
    std::optional<SecureBytes> answer(const std::string&, bool retry) override {
        if (retry || m_passphrase == nullptr) return std::nullopt;
        return *m_passphrase;
    }

private:
    const SecureBytes* m_passphrase;
};

// A decode's answers come from the layer's passphrase source, three tries in all over the passes.
class GpgmeEngine::DecodeAnswers final : public Answers {
public:
    // One object serves all runs of a decode, so the attempt count, the last passphrase and the
    // keys it went to carry over from one gpg run to the next.
    DecodeAnswers(const GpgmeEngine& engine, PassphraseSource& source) : m_engine(engine), m_source(source) {}

    // For a message to keys A and B, gpg asks for A and the source is asked (attempt 1); for B the
    // same passphrase is reused without a dialog. If neither opens, the next run asks for A again,
    // insert finds it already there, and the source is asked with attempt 2.
    std::optional<SecureBytes> answer(const std::string& keyId, bool) override {
        // gpg asks for one key at a time: the last answer is tried on each before a new one is asked.
        if (m_given && m_triedOn.insert(keyId).second) return *m_given;
        if (m_stopped || m_need.attempt >= kPassphraseTries) return std::nullopt;
        // Raised before the source is called, so the source sees attempts 1 to 3, and tries()
        // counts a dialog that was cancelled too.
        ++m_need.attempt;
        m_need.conventional = keyId.empty();
        m_need.keyFingerprints.clear();
        // A key ID that is not on the rings leaves the list empty while conventional stays false,
        // so the source can tell it from a message that has a passphrase only.
        if (auto primary = m_engine.primaryOf(keyId)) m_need.keyFingerprints.push_back(*primary);
        m_given = m_source.passphrase(m_need);
        // Once the source declines, later requests are refused without another dialog, and decode
        // reports an abort instead of a wrong passphrase.
        m_stopped = !m_given;
        // Starts the set afresh for the new passphrase, with the key that is about to receive it,
        // so the other keys may each get it once.
        m_triedOn = {keyId};
        return m_given;
    }
    bool stopped() const noexcept { return m_stopped; }
    int tries() const noexcept { return m_need.attempt; }

private:
    const GpgmeEngine& m_engine;
    PassphraseSource& m_source;
    // The attempt starts at 0 instead of the type's default 1, because answer raises it before
    // each use.
    PassphraseNeed m_need{false, {}, 0};
    bool m_stopped = false;
    std::optional<SecureBytes> m_given;
    std::set<std::string> m_triedOn;      // key IDs the last answer went to
};

// Everything one gpg run tells. It is kept apart from DecodeResult so that decode can inspect a
// failed run and repeat it before finished turns it into a result or an error.
struct GpgmeEngine::DecodeRun {
    DecodeResult result;
    gpgme_error_t error = 0;
    bool overflow = false;
    bool noMdc = false;
    std::size_t outputLimit = 0;
    std::vector<std::string> recipients;      // key IDs
    bool stopped = false;                     // the passphrase was not given
    int tries = 0;
};

// Sets up the one context that the engine's operations share. A GPGME context runs one operation
// at a time, so operations on this engine must not overlap.
GpgmeEngine::GpgmeEngine() {
    initialiseGpgme();
    gpgme_ctx_t raw = nullptr;
    gpgmeCheck(::gpgme_new(&raw), kPGPError_OutOfMemory, "GPGME context");
    // The member owns the context before the calls below can throw, so a constructor that fails
    // still releases it.
    m_context.reset(raw);
    gpgmeCheck(::gpgme_set_protocol(raw, GPGME_PROTOCOL_OpenPGP), kPGPError_UnknownError, "GPGME protocol");
    // Loopback makes gpg hand its passphrase requests to GPGME's callback instead of opening a
    // pinentry window of its own.
    gpgmeCheck(::gpgme_set_pinentry_mode(raw, GPGME_PINENTRY_MODE_LOOPBACK), kPGPError_UnknownError, "pinentry mode");
    gpgmeCheck(::gpgme_set_keylist_mode(raw, GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_WITH_SECRET),
               kPGPError_UnknownError, "key listing mode");
    // Nothing is fetched from the network on the user's behalf.
    ::gpgme_set_offline(raw, 1);
    // Installs the callback with no answers behind it, so a request outside an operation that sets
    // them is cancelled.
    useAnswers(nullptr);
}

// Also the guard for use before loadKeyRings: operations that need the home throw MissingKeySet
// from here.
const fs::path& GpgmeEngine::home() const {
    if (!m_home) throw SdkError(kPGPError_MissingKeySet, "no GnuPG home is open");
    return *m_home;
}

// Only the pointer is stored, so the object must live until the operation ends and the caller has
// set another or null.
void GpgmeEngine::useAnswers(Answers* answers) {
    ::gpgme_set_passphrase_cb(m_context.get(), answerPassphrase, answers);
}

// Opens a folder as the engine's home: checks that gpg runs, points the context at the folder,
// lists its keys and connects to its agent. The listing comes before the agent because GpgAgent
// expects gpg to have started it.
LoadedKeyRings GpgmeEngine::loadKeyRings(const fs::path& folder) {
    const std::string where = "the GnuPG home " + folder.string();
    if (const gpgme_error_t missing = ::gpgme_engine_check_version(GPGME_PROTOCOL_OpenPGP)) {
        throw SdkError(kPGPError_FileOpFailed, where + " needs gpg 2.1 or later, which cannot be run: " + gpgmeText(missing));
    }
    gpgmeCheck(::gpgme_ctx_set_engine_info(m_context.get(), GPGME_PROTOCOL_OpenPGP, nullptr, folder.c_str()),
               kPGPError_FileOpFailed, where);
    // The agent belongs to a home, so it is dropped when the folder changes; reloading the same
    // home keeps the connection.
    if (m_home != folder) m_agent.reset();
    // Set before keys(), which reads the folder back through home() and would otherwise throw
    // MissingKeySet on a first load.
    m_home = folder;
    LoadedKeyRings contents;
    contents.keys = keys();
    // gpg has started the agent by now, if it can be.
    if (!m_agent) m_agent.emplace(folder);
    return contents;
}

// Lists the whole home and rebuilds the two indexes that the other methods use: key ID to primary
// fingerprint, and fingerprint to GPGME key. Call it after each change to the home. It replaces
// the keys that locate handed out, so pointers from before the call must not be used after it.
std::vector<KeyFacts> GpgmeEngine::keys() {
    const std::string where = "the keys of the GnuPG home " + home().string();
    gpgmeCheck(::gpgme_op_keylist_start(m_context.get(), nullptr, 0), kPGPError_FileOpFailed, where);
    std::vector<KeyFacts> facts;
    // Both maps are filled locally and swapped in at the end, so a listing that fails halfway
    // leaves the earlier indexes in place.
    std::map<std::string, std::string> owners;
    std::map<std::string, GpgmeKey> listed;
    for (;;) {
        gpgme_key_t raw = nullptr;
        const gpgme_error_t next = ::gpgme_op_keylist_next(m_context.get(), &raw);
        if (codeOf(next) == GPG_ERR_EOF) break;
        gpgmeCheck(next, kPGPError_FileOpFailed, where);
        GpgmeKey key(raw);
        // factsOf reads the first entry for the primary key without a check, so a key without one
        // is left out.
        if (key->subkeys == nullptr) continue;
        facts.push_back(factsOf(key.get()));
        // Subkeys map to the primary fingerprint as well, since gpg names subkeys when it asks for
        // passphrases or reports signatures.
        owners[facts.back().primary.keyId] = facts.back().fingerprint;
        for (const KeyPartFacts& part : facts.back().subkeys) owners[part.keyId] = facts.back().fingerprint;
        listed.emplace(facts.back().fingerprint, std::move(key));
    }
    m_owners = std::move(owners);
    m_listed = std::move(listed);
    return facts;
}

// Imports with gpg, then tells for each key what the import changed. Data in which gpg considered
// no key is an error, while known keys that bring nothing new are returned with changed false.
std::vector<ImportedKey> GpgmeEngine::importKeys(std::span<const std::uint8_t> data) {
    const GpgmeData input = dataFrom(data);
    useAnswers(nullptr);
    gpgmeCheck(::gpgme_op_import(m_context.get(), input.get()), kPGPError_CorruptData, "gpg --import");
    // The result belongs to the context and lasts until its next operation, so it is copied into
    // imported before keys() starts a listing.
    gpgme_import_result_t result = ::gpgme_op_import_result(m_context.get());
    if (result == nullptr || result->considered == 0) throw SdkError(kPGPError_CorruptData, "no OpenPGP keys in the data");
    std::vector<ImportedKey> imported;
    for (gpgme_import_status_t entry = result->imports; entry != nullptr; entry = entry->next) {
        // Entries with an error or without a fingerprint name no imported key and are skipped.
        if (entry->result != 0 || entry->fpr == nullptr) continue;
        const std::string fingerprint = upper(entry->fpr);
        // gpg can report the same key more than once, for instance for its public and its secret
        // part. Such entries are merged into one, and a flag once set stays set.
        auto key = std::find_if(imported.begin(), imported.end(), [&](const auto& k) { return k.fingerprint == fingerprint; });
        if (key == imported.end()) key = imported.insert(imported.end(), ImportedKey{fingerprint});
        const unsigned changes = GPGME_IMPORT_NEW | GPGME_IMPORT_UID | GPGME_IMPORT_SIG | GPGME_IMPORT_SUBKEY;
        key->changed = key->changed || (entry->status & (changes | GPGME_IMPORT_SECRET)) != 0;
        key->secretChanged = key->secretChanged || (entry->status & GPGME_IMPORT_SECRET) != 0;
    }
    keys();
    return imported;
}

void GpgmeEngine::saveKeyRings(const fs::path&) {
    // gpg has written its own files already.
}

// Has gpg import one line of owner trust, since the running context offers no such call, then
// reads the result back from a new listing. A run that had no effect thus ends in an error.
bool GpgmeEngine::setOwnerTrust(const std::string& fingerprint, Trust trust) {
    const gpgme_key_t key = locate(fingerprint);
    // The 128 is added for a disabled key, so that setting its trust does not enable it. Full on a
    // disabled key gives 5 + 128 = 133.
    const std::string line = fingerprint + ":" + std::to_string(ownerTrustLevel(trust) + (key->disabled ? 128 : 0)) + ":\n";
    gpgme_ctx_t raw = nullptr;
    gpgmeCheck(::gpgme_new(&raw), kPGPError_OutOfMemory, "GPGME context");
    const GpgmeContext spawn(raw);
    gpgmeCheck(::gpgme_set_protocol(raw, GPGME_PROTOCOL_SPAWN), kPGPError_UnknownError, "GPGME protocol");
    const std::string program = gpgmeProgram(GPGME_PROTOCOL_OpenPGP, "gpg");
    const std::string homeText = home().string();
    // The first entry is the program's own name, and the list must end with null. The strings are
    // borrowed, so homeText has to outlive the spawn.
    const char* argv[] = {"gpg", "--homedir", homeText.c_str(), "--batch", "--import-ownertrust", nullptr};
    const GpgmeData input = dataFrom({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
    gpgme_data_t rawOut = nullptr;
    gpgmeCheck(::gpgme_data_new(&rawOut), kPGPError_OutOfMemory, "gpg output");
    const GpgmeData output(rawOut);
    gpgmeCheck(::gpgme_op_spawn(raw, program.c_str(), argv, input.get(), output.get(), output.get(), 0),
               kPGPError_FileOpFailed, "cannot run " + program);
    // The spawn tells nothing of gpg's exit status: the listing shows whether it took the trust.
    keys();
    // Looked up again because keys() has replaced the map, and the pointer taken at the start may
    // be gone.
    if (trustOf(locate(fingerprint)->owner_trust) != trust) {
        throw SdkError(kPGPError_FileOpFailed, "gpg did not take the owner trust of key " + fingerprint + " in " + homeText);
    }
    return true;
}

// Creates a key without an expiry date and returns its fingerprint. The new listing makes the key
// available to locate and primaryOf at once.
std::string GpgmeEngine::generateKey(NewKeyKind kind, std::string_view userId, const SecureBytes& passphrase) {
    const std::string uid(userId);
    FixedAnswer answer(&passphrase);
    useAnswers(&answer);
    // With an empty passphrase gpg is told to make an unprotected key, so it does not ask for one.
    const unsigned flags = GPGME_CREATE_NOEXPIRE | (passphrase.empty() ? GPGME_CREATE_NOPASSWD : 0u);
    // Both names are gpg's own, so the exact algorithm and key size follow the installed gpg, not
    // this code.
    const char* algorithm = kind == NewKeyKind::Rsa ? "default" : "future-default";
    const gpgme_error_t made = ::gpgme_op_createkey(m_context.get(), uid.c_str(), algorithm, 0, 0, nullptr, flags);
    // Cleared before the check below can throw, because answer is a local object and the context
    // must not keep its address.
    useAnswers(nullptr);
    gpgmeCheck(made, kPGPError_UnknownError, "key generation");
    gpgme_genkey_result_t result = ::gpgme_op_genkey_result(m_context.get());
    if (result == nullptr || result->fpr == nullptr) throw SdkError(kPGPError_UnknownError, "key generation: no key");
    // Copied out before keys(), whose listing ends the life of the result it points into.
    const std::string fingerprint = upper(result->fpr);
    keys();
    return fingerprint;
}

// Returns a borrowed pointer owned by m_listed, valid until the next keys(). Accepts lower case,
// and throws ItemNotFound for a fingerprint that is not on the rings.
gpgme_key_t GpgmeEngine::locate(const std::string& fingerprint) const {
    const auto key = m_listed.find(upper(fingerprint));
    if (key == m_listed.end()) throw SdkError(kPGPError_ItemNotFound, "no key " + fingerprint + " in " + home().string());
    return key->second.get();
}

std::optional<std::string> GpgmeEngine::primaryOf(const std::string& keyId) const {
    const auto owner = m_owners.find(keyId);
    if (owner == m_owners.end()) return std::nullopt;
    return owner->second;
}

gpgme_subkey_t GpgmeEngine::partFor(gpgme_key_t key, KeyPurpose purpose) const {
    return newestPart(key, purpose == KeyPurpose::Sign ? canSign : canEncrypt);
}

// Tells whether the passphrase opens the key. Where a check is needed it is a real one: gpg signs
// or decrypts a one-byte message, since it has no call that merely tests a passphrase.
bool GpgmeEngine::unlock(const std::string& fingerprint, KeyPurpose purpose, const SecureBytes& passphrase) {
    // A decode that asks is running (its GPGME context busy): gpg itself tells whether the
    // passphrase opens the key it asked for, and the decode asks again when it does not.
    if (purpose == KeyPurpose::Decrypt && m_decoding) return true;
    const gpgme_key_t key = locate(fingerprint);
    gpgme_subkey_t part = partFor(key, purpose);
    // No usable secret part for this purpose means that no passphrase can unlock it.
    if (part == nullptr) return false;
    // Not protected, or the agent holds it unlocked: any answer does, as gpg would ask none.
    if (part->keygrip == nullptr || !m_agent || !m_agent->needsPassphrase(part->keygrip)) return true;
    // The purposes need separate probes because signing and decryption usually use different
    // subkeys, each locked on its own.
    return purpose == KeyPurpose::Sign ? probeSigning(key, passphrase) : probeDecryption(part, passphrase);
}

bool GpgmeEngine::probeSigning(gpgme_key_t key, const SecureBytes& passphrase) {
    static constexpr std::uint8_t kProbe[] = {'p'};
    const GpgmeData input = dataFrom(kProbe);
    Sink discarded{nullptr, 1 << 16};
    const GpgmeData output = dataTo(discarded);
    FixedAnswer answer(&passphrase);
    useAnswers(&answer);
    ::gpgme_signers_clear(m_context.get());
    gpgmeCheck(::gpgme_signers_add(m_context.get(), key), kPGPError_UnknownError, "signer");
    const gpgme_error_t signedProbe = ::gpgme_op_sign(m_context.get(), input.get(), output.get(), GPGME_SIG_MODE_DETACH);
    useAnswers(nullptr);
    ::gpgme_signers_clear(m_context.get());
    return signedProbe == 0;
}

bool GpgmeEngine::probeDecryption(gpgme_subkey_t part, const SecureBytes& passphrase) {
    static constexpr std::uint8_t kProbe[] = {'p'};
    const GpgmeData input = dataFrom(kProbe);
    SecureBytes encrypted;
    // The 64 KiB limit is ample for the encrypted form of one byte. The sink is declared outside
    // the block because its buffer is read after the output object is gone.
    Sink toEncrypted{&encrypted, 1 << 16};
    {
        const GpgmeData output = dataTo(toEncrypted);
        // The trailing "!" makes gpg encrypt to exactly this subkey. Without it gpg could choose
        // another one, and the probe would test a different secret key.
        const std::string recipient = std::string(part->keyid) + "!";
        gpgmeCheck(::gpgme_op_encrypt_ext(m_context.get(), nullptr, recipient.c_str(), GPGME_ENCRYPT_ALWAYS_TRUST,
                                          input.get(), output.get()),
                   kPGPError_UnknownError, "a test message to key 0x" + keyIdIn(part->keyid));
    }
    const GpgmeData message = dataFrom(encrypted);
    Sink discarded{nullptr, 1 << 16};
    const GpgmeData output = dataTo(discarded);
    FixedAnswer answer(&passphrase);
    useAnswers(&answer);
    const gpgme_error_t decrypted = ::gpgme_op_decrypt(m_context.get(), message.get(), output.get());
    useAnswers(nullptr);
    // Any failure counts as not unlocked, not just a wrong passphrase.
    return decrypted == 0;
}

void GpgmeEngine::lockAll() {
    // What the agent holds unlocked follows GnuPG's own cache policy (gpg-agent.conf), as for
    // every other program of the user's; nothing is held here.
}

// Makes sure that gpg used the hash promised for the key, as the user's gpg.conf can override its
// choice. It reads the result of the context's last signing, so it must run before another
// operation starts.
void GpgmeEngine::checkSignatureHash(const EncodeRequest& request) {
    gpgme_sign_result_t result = ::gpgme_op_sign_result(m_context.get());
    if (result == nullptr || result->signatures == nullptr) return;
    // The first signature is enough, because encode adds at most one signer.
    const int used = result->signatures->hash_algo;
    if (used != request.hash) {
        throw SdkError(kPGPError_UnknownError, "gpg signed with hash " + std::to_string(used) + ", not the hash " +
                                                   std::to_string(request.hash) +
                                                   " announced for the key (a digest-algo or "
                                                   "personal-digest-preferences in gpg.conf?)");
    }
}

// Encrypts, signs or does both, by which of recipients and signer are set. The signature form
// matters when there are no recipients; with recipients the signature goes inside the encrypted
// message.
SecureBytes GpgmeEngine::encode(const EncodeRequest& request) {
    SecureBytes result;
    // A guess at the output size that spares most regrowing, each of which would copy and wipe the
    // buffer. An input of 1 MiB reserves 528384 bytes; larger output still fits, as the buffer
    // grows.
    result.reserve(request.input.size() / 2 + 4096);
    const GpgmeData input = dataFrom(request.input);
    // The largest size_t value, so encoding has no practical output limit.
    Sink sink{&result, static_cast<std::size_t>(-1)};
    const GpgmeData output = dataTo(sink);
    std::vector<gpgme_key_t> recipients;
    for (const std::string& fingerprint : request.recipients) recipients.push_back(locate(fingerprint));
    // GPGME expects the recipient array to end with null. The other pointers are borrowed from
    // m_listed and stay valid, as no listing runs in between.
    recipients.push_back(nullptr);

    ::gpgme_signers_clear(m_context.get());
    if (request.signer) {
        gpgmeCheck(::gpgme_signers_add(m_context.get(), locate(*request.signer)), kPGPError_UnknownError, "signer");
    } else if (request.recipients.empty()) {
        throw SdkError(kPGPError_BadParams, "nothing to do: no recipients and no signing key");
    }
    ::gpgme_set_armor(m_context.get(), request.armor ? 1 : 0);
    FixedAnswer answer(request.passphrase);
    useAnswers(&answer);
    gpgme_error_t done = 0;
    const auto trust = GPGME_ENCRYPT_ALWAYS_TRUST;   // the layer chose the recipients
    if (!request.recipients.empty()) {
        done = request.signer ? ::gpgme_op_encrypt_sign(m_context.get(), recipients.data(), trust, input.get(), output.get())
                              : ::gpgme_op_encrypt(m_context.get(), recipients.data(), trust, input.get(), output.get());
    } else {
        // Inline and None both give a normal signature, which carries the data within it.
        const gpgme_sig_mode_t mode = request.signature == SignatureForm::Detached    ? GPGME_SIG_MODE_DETACH
                                      : request.signature == SignatureForm::Cleartext ? GPGME_SIG_MODE_CLEAR
                                                                                      : GPGME_SIG_MODE_NORMAL;
        done = ::gpgme_op_sign(m_context.get(), input.get(), output.get(), mode);
    }
    // Done before the error switch, which throws, so that the context does not keep the address of
    // the local answer.
    useAnswers(nullptr);
    ::gpgme_signers_clear(m_context.get());
    // A cancelled request counts as a wrong passphrase, because FixedAnswer cancels both when it
    // has none and when gpg rejects the one it gave.
    switch (codeOf(done)) {
    case GPG_ERR_NO_ERROR: break;
    case GPG_ERR_BAD_PASSPHRASE:
    case GPG_ERR_CANCELED:
    case GPG_ERR_NO_PASSPHRASE:
        throw SdkError(kPGPError_BadPassphrase, "the passphrase does not unlock the signing key");
    case GPG_ERR_UNUSABLE_PUBKEY: throw SdkError(kPGPError_KeyUnusableForEncryption, "a recipient's key cannot encrypt");
    case GPG_ERR_UNUSABLE_SECKEY:
    case GPG_ERR_NO_SECKEY: throw SdkError(kPGPError_KeyUnusableForSignature, "the signing key cannot sign here");
    default: throw SdkError(kPGPError_UnknownError, "encode: " + gpgmeText(done));
    }
    // A signature inside an encrypted message is not compared with the announced hash; a signature
    // on its own is.
    if (request.signer && request.recipients.empty()) checkSignatureHash(request);
    return result;
}

// Judges the signature itself: one that verifies stays Good even if its key has since expired or
// been revoked, as KeyFacts reports those states. A signature past its own expiry is Bad.
SignatureFacts GpgmeEngine::signatureFacts(gpgme_signature_t signature) const {
    SignatureFacts facts;
    switch (codeOf(signature->status)) {
    case GPG_ERR_NO_ERROR:
    case GPG_ERR_KEY_EXPIRED:
    case GPG_ERR_CERT_REVOKED: facts.status = SignatureStatus::Good; break;
    case GPG_ERR_BAD_SIGNATURE:
    case GPG_ERR_SIG_EXPIRED: facts.status = SignatureStatus::Bad; break;
    case GPG_ERR_NO_PUBKEY: facts.status = SignatureStatus::KeyMissing; break;
    default: facts.status = SignatureStatus::Unusable; break;
    }
    // The signature's own time decides: a SHA-1 signature at 1547855999 stays Good, one a second
    // later is Bad.
    if (signature->hash_algo == GPGME_MD_SHA1 && signature->timestamp >= kSha1DataSignaturesEnd &&
        facts.status == SignatureStatus::Good) {
        facts.status = SignatureStatus::Bad;
    }
    facts.signerKeyId = keyIdIn(signature->fpr);
    // With the key missing the fingerprint stays unset. Otherwise the signing subkey's ID is
    // mapped to its primary key.
    if (facts.status != SignatureStatus::KeyMissing) facts.signerFingerprint = primaryOf(facts.signerKeyId);
    facts.created = static_cast<std::uint32_t>(signature->timestamp);
    return facts;
}

// One pass of gpg over the message. It verifies a detached signature, or decrypts and, when
// nothing was encrypted, reads the message a second time as signed data. Errors are stored in the
// run and not thrown, so that decode can decide on another pass.
GpgmeEngine::DecodeRun GpgmeEngine::runDecode(const DecodeRequest& request, Answers& answers) {
    DecodeRun run;
    run.outputLimit = request.outputLimit;
    const GpgmeData input = dataFrom(request.input);
    Sink sink{request.discardOutput ? nullptr : &run.result.output, request.outputLimit};
    bool plain = false;
    useAnswers(&answers);
    if (request.signedData) {
        const GpgmeData signedData = dataFrom(*request.signedData);
        run.error = ::gpgme_op_verify(m_context.get(), input.get(), signedData.get(), nullptr);
    } else {
        // Avoids regrowing without reserving past the limit: an input of 10000 bytes reserves
        // 24096, or outputLimit if that is smaller.
        if (!request.discardOutput) run.result.output.reserve(std::min(request.input.size() * 2 + 4096, request.outputLimit));
        {
            const GpgmeData output = dataTo(sink);
            run.error = ::gpgme_op_decrypt_verify(m_context.get(), input.get(), output.get());
        }
        // Not encrypted: gpg finds nothing to decrypt, and GPGME stops taking its output before
        // the end. The message is read again as what it is, signed (or only packed) data.
        if (codeOf(run.error) == GPG_ERR_NO_DATA) {
            plain = true;
            // Output from the first reading is incomplete, so the buffer and the sink's counts
            // start again; otherwise the second reading would be appended to it.
            run.result.output.clear();
            sink = Sink{request.discardOutput ? nullptr : &run.result.output, request.outputLimit};
            // The first data object has already been read by gpg, so the second reading needs one
            // that starts at the beginning.
            const GpgmeData again = dataFrom(request.input);
            const GpgmeData output = dataTo(sink);
            run.error = ::gpgme_op_verify(m_context.get(), again.get(), nullptr, output.get());
        }
    }
    useAnswers(nullptr);
    run.overflow = sink.overflow;

    gpgme_verify_result_t verified = ::gpgme_op_verify_result(m_context.get());
    for (gpgme_signature_t signature = verified ? verified->signatures : nullptr; signature; signature = signature->next) {
        run.result.signatures.push_back(signatureFacts(signature));
    }
    // Data that is neither signed nor encrypted has nothing to check, and is what it holds.
    if (plain && codeOf(run.error) == GPG_ERR_NO_DATA && sink.written > 0) run.error = 0;
    // Without a decryption as the last operation there is no decrypt result to read, so encrypted
    // and integrityProtected stay false.
    gpgme_decrypt_result_t decrypted = plain || request.signedData ? nullptr : ::gpgme_op_decrypt_result(m_context.get());
    if (decrypted != nullptr) {
        run.result.encrypted = true;
        run.noMdc = decrypted->legacy_cipher_nomdc != 0;
        run.result.integrityProtected = !run.noMdc;
        for (gpgme_recipient_t recipient = decrypted->recipients; recipient; recipient = recipient->next) {
            run.recipients.push_back(keyIdIn(recipient->keyid));
        }
    }
    return run;
}

// The order of the checks picks the clearest error. Passing the limit and a missing MDC can each
// make gpg fail as well, so both are tested before the general error code, which would hide the
// real cause.
DecodeResult GpgmeEngine::finished(DecodeRun&& run) const {
    if (run.overflow) {
        throw SdkError(kPGPError_OutputTooLarge,
                       "the message decodes to more than " + sizeText(run.outputLimit) + ", the limit for its output");
    }
    if (run.noMdc) {
        throw SdkError(kPGPError_NoIntegrityProtection,
                       "the message is encrypted without integrity protection (no MDC) and may have been altered");
    }
    if (run.error != 0) fail(run);
    // The explicit move is needed because result is a member of run, which a plain return would
    // copy, plaintext included.
    return std::move(run.result);
}

// Turns a failed run into an SdkError and throws on every path. The refused dialog is tested
// first, since gpg reports it as a plain cancel or a wrong passphrase.
void GpgmeEngine::fail(const DecodeRun& run) const {
    if (run.stopped) throw SdkError(kPGPError_UserAbort, "the passphrase was not given");
    switch (codeOf(run.error)) {
    case GPG_ERR_NO_SECKEY:
        if (run.recipients.empty()) throw SdkError(kPGPError_NoDecryptionKeyFound, "no key here can decrypt the message");
        throw SdkError(kPGPError_NoDecryptionKeyFound,
                       "no secret key here for the message: it is encrypted to " + keyIdList(run.recipients));
    case GPG_ERR_BAD_PASSPHRASE:
    case GPG_ERR_CANCELED:
        if (run.tries >= kPassphraseTries) throw SdkError(kPGPError_BadPassphrase, "wrong passphrase, three times");
        throw SdkError(kPGPError_BadPassphrase, "the passphrase does not decrypt the message");
    case GPG_ERR_ENOMEM: throw SdkError(kPGPError_OutOfMemory, "out of memory while decoding");
    default: throw SdkError(kPGPError_CorruptData, "the message cannot be read: " + gpgmeText(run.error));
    }
}

// Repeats runDecode until the message opens, the user declines or the three passphrases are used
// up. Each pass starts with an empty DecodeRun, while answers carries the count across them.
DecodeResult GpgmeEngine::decode(const DecodeRequest& request, PassphraseSource& passphrases) {
    DecodeAnswers answers(*this, passphrases);
    // While this is set, a passphrase source that calls unlock for decryption gets true at once,
    // instead of starting a second operation on the busy context.
    m_decoding = true;
    // A destructor resets the flag, so it is also cleared when finished or the decoding throws.
    struct EndDecoding {
        bool& decoding;
        ~EndDecoding() { decoding = false; }
    } end{m_decoding};
    for (;;) {
        DecodeRun run = runDecode(request, answers);
        run.stopped = answers.stopped();
        run.tries = answers.tries();
        // With loopback pinentry gpg asks once per key and run: after a wrong passphrase (or, for a
        // hidden recipient, one that opened a key the message is not for) a new run asks again.
        const bool wrong = codeOf(run.error) == GPG_ERR_BAD_PASSPHRASE ||
                           (codeOf(run.error) == GPG_ERR_NO_SECKEY && run.tries > 0);
        // Three wrong passphrases take three runs: tries is 1, then 2, and both repeat; at 3 the
        // run goes to finished, which throws "wrong passphrase, three times". A missing secret key
        // with tries at 0 is final at once, since no passphrase was involved.
        if (!wrong || run.stopped || run.tries >= kPassphraseTries || run.overflow) return finished(std::move(run));
    }
}

}  // namespace pgpsdk::engine
