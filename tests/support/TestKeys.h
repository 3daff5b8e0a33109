// People with OpenPGP keys, for the tests that encrypt and sign mail: Alice, whose own keys the
// plug-in's user holds, and her correspondents, whose public keys Alice has certified. gpg makes
// them once per build folder (key generation is slow, RSA above all), keeps them there, and each
// test process works on copies of its own in temporary folders: a GnuPG home with every key and
// secret key, for gpg to judge what the plug-in wrote, and a key ring folder for the plug-in set
// up as its user would, where trust is given, not assumed.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "GnupgHome.h"

namespace testsupport {

enum class KeyKind {
    Curve25519,  // Ed25519 keys with Cv25519 encryption subkeys
    Rsa
};

struct Person {
    std::string userId;  // "Alice <alice@example.org>"
    std::string email;
    std::string passphrase;
    std::string fingerprint;
    bool own = false;  // the plug-in's user holds its secret key and trusts it ultimately
};

class TestKeys final {
public:
    // The keys of a kind for this process. Each kind has alice (own), bob and carol; the
    // Curve25519 kind also sha256 and sha384, own keys that prefer those hashes.
    static const TestKeys& of(KeyKind kind);

    const Person& person(const std::string& name) const;
    // The plug-in's key ring folder: pubring.gpg with every public key (the others certified by
    // alice), secring.gpg with the secret keys of the own keys, ownertrust.txt trusting those
    // ultimately.
    const std::filesystem::path& keyRing() const noexcept { return m_keyRing; }
    // gpg with every key and secret key.
    const GnupgHome& gnupg() const noexcept { return *m_gnupg; }

    ~TestKeys();
    TestKeys(const TestKeys&) = delete;
    TestKeys& operator=(const TestKeys&) = delete;

private:
    explicit TestKeys(KeyKind kind);

    std::map<std::string, Person> m_people;
    std::filesystem::path m_keyRing;
    std::unique_ptr<GnupgHome> m_gnupg;
};

}  // namespace testsupport
