// A throw-away GnuPG home for a test and gpg run on it (batch, loopback pinentry, no key
// servers): the folder and gpg's agent go with the object. Its users write and read the home's
// files with the helpers of TestFiles.h.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "TestFiles.h"

namespace testsupport {

struct GpgRun {
    int exitCode = -1;
    std::string output;    // what gpg wrote with -o, or printed when it wrote no file
    std::string status;    // the --status-file lines
    std::string messages;  // standard error
};

class GnupgHome final {
public:
    GnupgHome();
    // A home holding a copy of the keys, trust and secret keys of the home at folder.
    explicit GnupgHome(const std::filesystem::path& copyOf);
    ~GnupgHome();
    GnupgHome(const GnupgHome&) = delete;
    GnupgHome& operator=(const GnupgHome&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }

    // gpg with args, given input on standard input.
    GpgRun gpg(const std::vector<std::string>& args, std::string_view input = {}) const;
    // gpg --verify of a detached signature over data.
    GpgRun verifyDetached(std::string_view signature, std::string_view data) const;

    // A key pair with one user ID, without expiry; its fingerprint. algorithm as gpg names it
    // ("future-default": Ed25519 with a Cv25519 subkey, "default": RSA); preferences, when
    // given, are the key's algorithm preferences ("SHA256 AES256 ZLIB").
    std::string makeKey(const std::string& userId, const std::string& passphrase, const std::string& algorithm,
                        const std::string& preferences = {}) const;
    // Certifies every user ID of the key target with the key signer.
    void certify(const std::string& signer, const std::string& passphrase, const std::string& target) const;
    // The keys, as transferable public keys (binary).
    std::string exportPublic(const std::vector<std::string>& fingerprints) const;
    std::string exportSecret(const std::string& fingerprint, const std::string& passphrase) const;
    // Adds the secret key to the home's secring.gpg, as a user of a GnuPG 2.2 home does for the SDK.
    void exportSecretToSecring(const std::string& fingerprint, const std::string& passphrase) const;
    // Writes gpg's owner trust into the home's ownertrust.txt (the keys gpg made are ultimately trusted).
    void exportOwnerTrust() const;

    // Ends the home's gpg-agent; the next gpg starts another.
    void stopAgent() const;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_work;  // gpg's input and output files, outside the home
};

std::filesystem::path makeTemporaryFolder(const std::string& prefix);
// Copies the folders (for their owner alone) and regular files below from into to; sockets and
// the like stay behind.
void copyTree(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace testsupport
