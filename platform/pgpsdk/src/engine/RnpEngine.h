// The OpenPGP engine over librnp: one rnp_ffi_t, its key rings and its operations.
#pragma once

#include <functional>

#include "engine/OpenPgpEngine.h"
#include "engine/RnpHandles.h"

namespace pgpsdk::engine {

class RnpEngine final : public OpenPgpEngine {
public:
    RnpEngine();

    KeyRingContents loadKeyRings(const std::filesystem::path& folder) override;
    std::vector<KeyFacts> keys() override;
    ImportCounts importKeys(std::span<const std::uint8_t> data) override;
    void saveKeyRings(const std::filesystem::path& folder) override;
    std::string generateKey(NewKeyKind kind, std::string_view userId, const SecureBytes& passphrase) override;
    bool unlocks(const std::string& fingerprint, const SecureBytes& passphrase) override;
    SecureBytes encode(const EncodeRequest& request) override;
    DecodeResult decode(const DecodeRequest& request, PassphraseSource& passphrases) override;

private:
    // Answers librnp's password request: (key, librnp's context text) -> passphrase or nullopt.
    using PasswordHandler = std::function<std::optional<SecureBytes>(rnp_key_handle_t, std::string_view)>;
    class ScopedPasswordHandler;

    static bool passwordCallback(rnp_ffi_t ffi, void* self, rnp_key_handle_t key, const char* context, char buf[],
                                 std::size_t size);

    // One decode; nullopt when a conventional passphrase was wrong and is to be asked again.
    std::optional<DecodeResult> decodeOnce(const DecodeRequest& request, PassphraseSource& passphrases,
                                           int conventionalAttempt);
    RnpKey locate(const std::string& fingerprint);
    KeyFacts factsOf(rnp_key_handle_t key);
    int signingHashOf(rnp_key_handle_t key);
    void loadFile(const std::filesystem::path& path, const char* format, std::uint32_t flags);

    RnpFfi m_ffi;
    PasswordHandler m_passwordHandler;
};

}  // namespace pgpsdk::engine
