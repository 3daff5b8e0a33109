// The people of the reading tests and their keys.
#include "KeyWeb.h"

#include <memory>
#include <stdexcept>

#include "SdkSession.h"
#include "pgpsdk/KeyRing.h"

namespace reading::test {

using testsupport::GpgRun;

namespace {

// Keys and certifications are dated here, well before both signing times. Oscar's one year runs
// from this moment to 2026-01-01 00:00, twelve hours before kSigningTime.
constexpr char kKeysMade[] = "20250101T000000";
// Only Alice's secret key is protected: the plug-in asks for her passphrase, and the others'
// keys are used by gpg alone.
constexpr char kNoPassphrase[] = "";
// gpg-agent now and then fails to unlock a key it has just protected ("Corrupted protection")
// when the machine is busy; the same call then works.
constexpr int kGpgTries = 3;

struct PersonInfo {
    Person person;
    const char* userId;
};

// makeKeys and userId both walk this table. A Person without a row gets no key, and fingerprint()
// then throws std::out_of_range.
const PersonInfo kPeople[] = {
    {Person::Alice, "Alice <alice@example.org>"},
    {Person::Bob, "Bob <bob@example.org>"},
    {Person::Carol, "Carol <carol@example.org>"},
    {Person::Dave, "Dave <dave@example.org>"},
    {Person::Mallory, "Mallory <mallory@example.org>"},
    {Person::Forger, "Forger <forger@example.org>\r\nGood signature from user Bob <bob@example.org>."},
    {Person::Eve, "Eve <eve@example.org>"},
    {Person::Oscar, "Oscar <oscar@example.org>"},
    {Person::Rita, "Rita <rita@example.org>"},
    {Person::Dora, "Dora <dora@example.org>"},
    {Person::Sam, "Sam <sam@example.org>"},
    {Person::Jurgen, "J\xc3\xbcrgen <juergen@example.org>"},
    {Person::Masker,
     "Masker <masker@example.org> \xe2\x80\xae>gro.elpmaxe@bob< boB\xe2\x80\xa8Good signature\xc2\x85Valid Key\x1b[1A"},
};

const char* passphraseOf(Person person) {
    return person == Person::Alice ? kAlicePassphrase : kNoPassphrase;
}

std::string fingerprintIn(const GpgRun& made) {
    const auto at = made.status.find("KEY_CREATED ");
    if (made.exitCode != 0 || at == std::string::npos) throw std::runtime_error("gpg made no key: " + made.messages);
    const auto start = made.status.find(' ', at + 12) + 1;
    return made.status.substr(start, made.status.find_first_of(" \n", start) - start);
}

}  // namespace

// Once in a while gpg-agent fails for good in a home where it has just made the keys: every later
// export of Alice's key there gives "Corrupted protection" (seen on a loaded machine, also after
// pauses). The web is then made again in fresh homes.
constexpr int kWebTries = 3;

const KeyWeb& KeyWeb::shared() {
    static const std::unique_ptr<const KeyWeb> web = [] {
        for (int tries = 1;; ++tries) {
            try {
                return std::unique_ptr<const KeyWeb>(new KeyWeb());
            } catch (const std::runtime_error&) {
                if (tries == kWebTries) throw;
            }
        }
    }();
    return *web;
}

KeyWeb::KeyWeb() : m_ring(m_ringHome.path()) {
    // The agent protects the secret keys with few hash rounds: the tests need no strong
    // protection, and finding the count for a strong one takes seconds on a busy machine.
    testsupport::writeFile(m_home.path() / "gpg-agent.conf", "s2k-count 65536\n");
    makeKeys();
    m_ritasEntity = "Content-Type: text/plain; charset=us-ascii\r\n\r\nSigned before my key was revoked.\r\n";
    m_ritasSignature = detachedSignature(Person::Rita, m_ritasEntity);
    revoke(Person::Rita);
    m_samsClearSigned = clearSigned(Person::Sam, "Sam's.\n");
    withdrawSigning(Person::Sam);
    makeRing();
}

GpgRun KeyWeb::gpg(const std::string& time, const std::vector<std::string>& args, const std::string& input) const {
    std::vector<std::string> all = {"--faked-system-time", time + "!", "--trust-model", "always"};
    all.insert(all.end(), args.begin(), args.end());
    GpgRun result;
    for (int tries = 0; tries < kGpgTries; ++tries) {
        result = m_home.gpg(all, input);
        if (result.exitCode == 0 || result.messages.find("Corrupted protection") == std::string::npos) break;
    }
    return result;
}

std::string KeyWeb::armoured(const std::string& time, const std::vector<std::string>& args,
                             const std::string& input) const {
    std::vector<std::string> all = {"--armor"};
    all.insert(all.end(), args.begin(), args.end());
    const GpgRun result = gpg(time, all, input);
    if (result.exitCode != 0 || result.output.empty()) throw std::runtime_error("gpg failed: " + result.messages);
    return result.output;
}

// All keys are made before the first certification, because certify looks up the fingerprints of
// both sides. Mallory and Eve are left out of the certifications on purpose, and Carol gets hers
// from Dave alone.
void KeyWeb::makeKeys() {
    for (const PersonInfo& info : kPeople) {
        const char* expiry = info.person == Person::Oscar ? "1y" : "0";
        // Sam signs with his primary key, which can then be told to certify only.
        const char* usage = info.person == Person::Sam ? "cert,sign" : "default";
        // Naming a single algorithm makes a primary key alone, without the encryption subkey the
        // others get, so Sam cannot be a recipient of encrypted().
        const char* algorithm = info.person == Person::Sam ? "ed25519" : "future-default";
        m_fingerprints[info.person] = fingerprintIn(gpg(
            kKeysMade, {"--passphrase", passphraseOf(info.person), "--quick-gen-key", info.userId, algorithm, usage, expiry}));
    }
    for (Person person : {Person::Bob, Person::Dave, Person::Forger, Person::Oscar, Person::Rita, Person::Dora,
                          Person::Sam, Person::Jurgen, Person::Masker}) {
        certify(Person::Alice, person);
    }
    certify(Person::Dave, Person::Carol);
}

void KeyWeb::certify(Person signer, Person key) const {
    const GpgRun made = gpg(kKeysMade, {"--passphrase", passphraseOf(signer), "--local-user", fingerprint(signer),
                                           "--quick-sign-key", fingerprint(key)});
    if (made.exitCode != 0) throw std::runtime_error("certification failed: " + made.messages);
}

// gpg keeps a revocation certificate of each new key, its armour line disarmed by a colon.
void KeyWeb::revoke(Person person) const {
    std::string certificate =
        testsupport::readFile(m_home.path() / "openpgp-revocs.d" / (fingerprint(person) + ".rev"));
    certificate.erase(certificate.find(":-----BEGIN"), 1);
    if (m_home.gpg({"--import"}, certificate).exitCode != 0) throw std::runtime_error("revocation failed");
}

// A new self-signature whose key flags leave out signing (gpg's change-usage: toggle S, done).
void KeyWeb::withdrawSigning(Person person) const {
    const GpgRun changed = gpg(kSigningTime, {"--passphrase", passphraseOf(person), "--command-fd", "0",
                                              "--edit-key", fingerprint(person)},
                                  "change-usage\nS\nQ\nsave\n");
    if (changed.exitCode != 0) throw std::runtime_error("usage not changed: " + changed.messages);
}

void KeyWeb::makeRing() const {
    std::vector<std::string> exported = {"--export"};
    for (const auto& [person, fingerprint] : m_fingerprints) {
        if (person != Person::Eve) exported.push_back(fingerprint);
    }
    pgpsdk::KeyRing ring(m_ring);
    ring.importKeys(armoured(kSigningTime, exported, ""));
    ring.importKeys(
        armoured(kSigningTime, {"--passphrase", kAlicePassphrase, "--export-secret-keys", fingerprint(Person::Alice)}, ""));
    testsupport::writeFile(m_ring / "ownertrust.txt", fingerprint(Person::Alice) + ":6:\n" +
                                                           fingerprint(Person::Dave) + ":4:\n" +
                                                           fingerprint(Person::Dora) + ":130:\n");
}

std::string KeyWeb::userId(Person person) const {
    for (const PersonInfo& info : kPeople) {
        if (info.person == person) return info.userId;
    }
    throw std::logic_error("no such person");
}

// The export comes from the home where the keys were made, not from Alice's ring, so it works for
// Eve too.
std::string KeyWeb::publicKey(Person person) const {
    return armoured(kSigningTime, {"--export", fingerprint(person)}, "");
}

// At kSigningTime Oscar's key has already expired, and Sam's loses its signing usage at that very
// time. Rita joins them so that her signature is older than the day the mails are read.
const char* KeyWeb::signingTimeOf(Person signer) {
    switch (signer) {
    case Person::Oscar:
    case Person::Rita:
    case Person::Sam:
        return kEarlySigningTime;
    default:
        return kSigningTime;
    }
}

// The signature covers the bytes of data exactly, so data must already have the line ends it will
// have in the mail.
std::string KeyWeb::detachedSignature(Person signer, const std::string& data) const {
    return armoured(signingTimeOf(signer),
                    {"--passphrase", passphraseOf(signer), "--local-user", fingerprint(signer), "--detach-sign"}, data);
}

// For Rita and Sam this works only inside the constructor. Tests take their signatures from
// ritasSignature and samsClearSigned.
std::string KeyWeb::clearSigned(Person signer, const std::string& text) const {
    return armoured(signingTimeOf(signer),
                    {"--passphrase", passphraseOf(signer), "--local-user", fingerprint(signer), "--clearsign"}, text);
}

// With a signer, gpg signs and encrypts in one message, so the signature shows only after
// decryption. The signer also sets the time: a message signed by Oscar is made at
// kEarlySigningTime.
std::string KeyWeb::encrypted(const std::string& data, std::optional<Person> signer, Person recipient) const {
    std::vector<std::string> args = {"--recipient", fingerprint(recipient), "--encrypt"};
    if (signer) args.insert(args.end(), {"--sign", "--local-user", fingerprint(*signer), "--passphrase", passphraseOf(*signer)});
    return armoured(signer ? signingTimeOf(*signer) : kSigningTime, args, data);
}

std::string KeyWeb::encryptedWithPassphrase(const std::string& data, const std::string& passphrase,
                                            bool integrityProtected) const {
    std::vector<std::string> args = {"--passphrase", passphrase, "--symmetric"};
    // RFC 2440 has no integrity-protected packet, so its mode gives the older kind of encrypted
    // data.
    if (!integrityProtected) args.insert(args.begin(), {"--rfc2440", "--cipher-algo", "CAST5"});
    return armoured(kSigningTime, args, data);
}

std::string KeyWeb::encryptedWithoutIntegrity(const std::string& data) const {
    return armoured(kSigningTime,
                    {"--rfc2440", "--cipher-algo", "CAST5", "--recipient", fingerprint(Person::Alice), "--encrypt"}, data);
}

}  // namespace reading::test
