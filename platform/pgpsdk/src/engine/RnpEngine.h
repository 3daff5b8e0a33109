// The OpenPGP engine over librnp: one rnp_ffi_t, its key rings and its operations.
#pragma once

#include <functional>
#include <set>

#include "engine/OpenPgpEngine.h"
#include "engine/RnpHandles.h"

namespace pgpsdk::engine {

class RnpEngine final : public OpenPgpEngine {
public:
    RnpEngine();
    ~RnpEngine() override;

    LoadedKeyRings loadKeyRings(const std::filesystem::path& folder) override;
    std::vector<KeyFacts> keys() override;
    std::vector<ImportedKey> importKeys(std::span<const std::uint8_t> data) override;
    void saveKeyRings(const std::filesystem::path& folder) override;
    bool setOwnerTrust(const std::string& fingerprint, Trust trust) override;
    std::string generateKey(NewKeyKind kind, std::string_view userId, const SecureBytes& passphrase) override;
    bool unlock(const std::string& fingerprint, KeyPurpose purpose, const SecureBytes& passphrase) override;
    void lockAll() override;
    SecureBytes encode(const EncodeRequest& request) override;
    DecodeResult decode(const DecodeRequest& request, PassphraseSource& passphrases) override;

private:
    // Answers librnp's password request: (key, librnp's context text) -> passphrase or nullopt.
    using PasswordHandler = std::function<std::optional<SecureBytes>(rnp_key_handle_t, std::string_view)>;
    class ScopedPasswordHandler;
    struct DecodeRun;
    struct Unlocked {
        std::string keyId;
        SecureBytes passphrase;
    };

    static bool passwordCallback(rnp_ffi_t ffi, void* self, rnp_key_handle_t key, const char* context, char buf[],
                                 std::size_t size);

    // One pass of librnp over the message, asking nothing but, when given, the conventional
    // passphrase; what it did and what it wanted.
    DecodeRun runDecode(const DecodeRequest& request, const SecureBytes* conventional);
    // The result of a pass, or the error that says why there is none.
    DecodeResult finished(DecodeRun&& run) const;
    [[noreturn]] void fail(const DecodeRun& run) const;
    DecodeResult decodeWithKeys(const DecodeRequest& request, PassphraseSource& passphrases,
                                const std::vector<std::string>& lockedParts);
    DecodeResult decodeConventional(const DecodeRequest& request, PassphraseSource& passphrases);

    bool unlockPart(rnp_key_handle_t part, const SecureBytes& passphrase);
    std::vector<RnpKey> partsFor(const std::string& fingerprint, KeyPurpose purpose);

    void loadRing(const std::filesystem::path& path, const char* format, std::uint32_t which);
    void loadSecretKeyFiles(const std::filesystem::path& folder, LoadedKeyRings& contents);
    template <class Visit>
    void forEachPrimary(Visit&& visit);
    RnpKey locate(const std::string& fingerprint);
    RnpKey locateKeyId(const std::string& keyId);
    KeyFacts factsOf(rnp_key_handle_t key);
    KeyPartFacts partFacts(rnp_key_handle_t part);
    int signingHashOf(rnp_key_handle_t key);

    RnpFfi m_ffi;
    PasswordHandler m_passwordHandler;
    std::vector<Unlocked> m_unlocked;
    std::vector<std::string> m_wantedParts;             // by the running decode, key IDs
    std::set<std::string> m_unreadableSecretParts;      // key IDs
};

}  // namespace pgpsdk::engine
