// The people of the reading tests and their keys, made by gpg in a throw-away GnuPG home once per
// test program: Alice is the user who reads the mail, the others write to her. gpg signs and
// encrypts the test mails there at fixed times; the plug-in reads them with Alice's key ring
// folder, which holds everyone's public key but Eve's, Alice's secret key and the owner trust.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "GnupgHome.h"

namespace reading::test {

enum class Person {
    Alice,    // the user: her own key, ultimately trusted; her secret key has a passphrase
    Bob,      // certified by Alice: complete
    Carol,    // certified only by Dave, whom Alice trusts marginally: marginal
    Dave,     // certified by Alice, a marginal introducer
    Mallory,  // certified by nobody: unknown
    Forger,   // a user ID that holds a line break and a line of its own; certified by Alice
    Eve,      // not on Alice's key rings
    Oscar,    // certified by Alice; expired on 2026-01-01
    Rita,     // certified by Alice; revoked after she signed
    Dora,     // certified by Alice; disabled in Alice's owner trust
    Sam,      // certified by Alice; his signing subkey expired on 2026-01-01, so he cannot sign now
    Jurgen,   // certified by Alice; his name is not ASCII
    Masker,   // certified by Alice; a user ID with a right-to-left override, a UTF-8 line break,
              // a C1 line break and a terminal escape, each to show words other than its own
};

// When the test mails are signed and encrypted (UTC). Oscar, Rita and Sam sign while their keys
// are still good.
inline constexpr char kSigningTime[] = "20260101T120000";
inline constexpr char kEarlySigningTime[] = "20250601T120000";
inline constexpr char kAlicePassphrase[] = "alice's passphrase";

class KeyWeb final {
public:
    static const KeyWeb& shared();

    // Alice's key ring folder.
    const std::filesystem::path& ring() const { return m_ring; }
    const std::string& fingerprint(Person person) const { return m_fingerprints.at(person); }
    std::string userId(Person person) const;
    // The armoured public key.
    std::string publicKey(Person person) const;

    // Armoured output of gpg, made at time (kSigningTime when none; see signingTimeOf).
    std::string detachedSignature(Person signer, const std::string& data) const;
    std::string clearSigned(Person signer, const std::string& text) const;
    std::string encrypted(const std::string& data, std::optional<Person> signer = std::nullopt,
                          Person recipient = Person::Alice) const;
    // Encrypted with a passphrase only; without integrity protection when asked (CAST5, as
    // RFC 2440 allowed).
    std::string encryptedWithPassphrase(const std::string& data, const std::string& passphrase,
                                        bool integrityProtected = true) const;
    std::string encryptedWithoutIntegrity(const std::string& data) const;

    // Rita's key is revoked on the key rings: what she signed before, made then.
    const std::string& ritasEntity() const { return m_ritasEntity; }
    const std::string& ritasSignature() const { return m_ritasSignature; }

    static const char* signingTimeOf(Person signer);

    // Sam's key no longer signs (its usage now says certify only): what he signed before, then.
    const std::string& samsClearSigned() const { return m_samsClearSigned; }

private:
    KeyWeb();
    testsupport::GpgRun gpg(const std::string& time, const std::vector<std::string>& args,
                                const std::string& input = {}) const;
    std::string armoured(const std::string& time, const std::vector<std::string>& args, const std::string& input) const;
    void makeKeys();
    void certify(Person signer, Person key) const;
    void revoke(Person person) const;
    void withdrawSigning(Person person) const;
    void makeRing() const;

    testsupport::GnupgHome m_home;
    testsupport::GnupgHome m_ringHome;
    std::filesystem::path m_ring;
    std::map<Person, std::string> m_fingerprints;
    std::string m_ritasEntity;
    std::string m_ritasSignature;
    std::string m_samsClearSigned;
};

}  // namespace reading::test
