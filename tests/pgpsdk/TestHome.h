// A throw-away key ring folder for one test, and gpg run on it (--homedir, batch, loopback
// pinentry). The folder and gpg's agent go away with the object.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pgpsdk::test {

struct GpgResult {
    int exitCode = -1;
    std::string output;     // what gpg wrote with -o
    std::string status;     // --status-file lines
    std::string messages;   // stderr
};

class TestHome final {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }

    // gpg with args; input on stdin; output taken from a file given with -o.
    GpgResult gpg(const std::vector<std::string>& args, std::string_view input = {}) const;
    // A key pair made by gpg ("default": RSA 3072, "future-default": Ed25519/Cv25519); its fingerprint.
    std::string makeKey(const std::string& userId, const std::string& passphrase, const std::string& algorithm,
                        const std::string& expiry = "0") const;
    // Adds a secret key to secring.gpg, as a user of a GnuPG 2.2 home does for the SDK.
    void exportSecretKey(const std::string& fingerprint, const std::string& passphrase) const;
    // Writes gpg's owner trust into ownertrust.txt (the keys gpg made are ultimately trusted).
    void exportOwnerTrust() const;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_work;   // gpg's input and output files, outside the key ring folder
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view data);

}  // namespace pgpsdk::test
