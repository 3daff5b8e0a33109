// The key ring folder of the fuzz targets that decode: the tests' keys (every public key, the
// owner trust), copied once per process into a temporary folder, with the user's secret key
// protected by a cheap passphrase hash, so that an input that reaches the secret key costs
// milliseconds, not the tenth of a second that gpg's default protection costs.
#pragma once

#include <filesystem>
#include <string>

class FuzzKeyRing final {
public:
    // Made at the first call, for the rest of the process.
    static const FuzzKeyRing& shared();

    const std::filesystem::path& folder() const noexcept { return m_folder; }
    // The passphrase of the one secret key.
    const std::string& passphrase() const noexcept { return m_passphrase; }

    FuzzKeyRing(const FuzzKeyRing&) = delete;
    FuzzKeyRing& operator=(const FuzzKeyRing&) = delete;

private:
    FuzzKeyRing();
    ~FuzzKeyRing();

    std::filesystem::path m_folder;
    std::string m_passphrase;
};
