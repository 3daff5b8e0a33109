// The OpenPGP engine over GPGME: the user's own GnuPG home, read and changed by gpg itself, with
// gpg's trust model, and passphrases asked by the layer's dialogs (loopback pinentry). One GPGME
// context per engine; GPGME contexts are not shared between threads.
#pragma once

#include <map>
#include <optional>

#include "engine/GpgAgent.h"
#include "engine/GpgmeHandles.h"
#include "engine/OpenPgpEngine.h"

namespace pgpsdk::engine {

class GpgmeEngine final : public OpenPgpEngine {
public:
    GpgmeEngine();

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

    // Answers gpg's passphrase inquiries while an operation runs; nullopt cancels.
    class Answers {
    public:
        virtual ~Answers() = default;
        // keyId: the key gpg asks for (primary or subkey), empty for a conventional passphrase;
        // retry: the last answer was wrong.
        virtual std::optional<SecureBytes> answer(const std::string& keyId, bool retry) = 0;
    };

private:
    struct DecodeRun;
    class DecodeAnswers;
    class FixedAnswer;

    const std::filesystem::path& home() const;
    void useAnswers(Answers* answers);
    DecodeRun runDecode(const DecodeRequest& request, Answers& answers);
    DecodeResult finished(DecodeRun&& run) const;
    [[noreturn]] void fail(const DecodeRun& run) const;
    SignatureFacts signatureFacts(gpgme_signature_t signature) const;
    std::optional<std::string> primaryOf(const std::string& keyId) const;
    // The key as the last listing read it (gpg reads the key ring again for every operation).
    gpgme_key_t locate(const std::string& fingerprint) const;
    // The subkey of a key that does this, as GnuPG would choose it; null when none can.
    gpgme_subkey_t partFor(gpgme_key_t key, KeyPurpose purpose) const;
    bool probeSigning(gpgme_key_t key, const SecureBytes& passphrase);
    bool probeDecryption(gpgme_subkey_t part, const SecureBytes& passphrase);
    void checkSignatureHash(const EncodeRequest& request);

    GpgmeContext m_context;
    std::optional<std::filesystem::path> m_home;
    std::optional<GpgAgent> m_agent;
    std::map<std::string, std::string> m_owners;    // key ID of a key or subkey -> primary fingerprint
    std::map<std::string, GpgmeKey> m_listed;       // primary fingerprint -> key, as last listed
    // A decode is running: a dialog's check of a decryption passphrase is left to it.
    bool m_decoding = false;
};

}  // namespace pgpsdk::engine
