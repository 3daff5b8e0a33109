// The test keys and their cache in the build folder.
#include "TestKeys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// Turns the two plan tables below into gpg keys, keeps them in a cache folder shared by test
// processes, and hands out one TestKeys object per kind. TestKeys::of builds that object on first
// use; its constructor gets the folder from cachedKeys, which runs makeKeys under the lock only
// when the folder lacks its people file. The order of the plans ties writer and reader together:
// makeKeys writes one line per plan and the constructor reads them back in the same order.
struct Plan {
    const char* name;
    const char* userId;
    const char* email;
    bool own;
    const char* preferences;  // "" for gpg's own
};

// Alice must stay first: makeKeys certifies the others with the first key made and takes the
// passphrase from kEveryKind[0].
const Plan kEveryKind[] = {
    {"alice", "Alice <alice@example.org>", "alice@example.org", true, ""},
    {"bob", "Bob <bob@example.org>", "bob@example.org", false, ""},
    {"carol", "Carol <carol@example.org>", "carol@example.org", false, ""},
};
const Plan kCurveOnly[] = {
    {"sha256", "Sam Short <sha256@example.org>", "sha256@example.org", true, "SHA256 AES256 ZLIB"},
    {"sha384", "Sam Middle <sha384@example.org>", "sha384@example.org", true, "SHA384 AES256 ZLIB"},
};

std::vector<Plan> plansOf(KeyKind kind) {
    std::vector<Plan> plans(std::begin(kEveryKind), std::end(kEveryKind));
    if (kind == KeyKind::Curve25519) plans.insert(plans.end(), std::begin(kCurveOnly), std::end(kCurveOnly));
    return plans;
}

const char* algorithmOf(KeyKind kind) {
    return kind == KeyKind::Curve25519 ? "future-default" : "default";
}

std::string passphraseOf(const Plan& plan) {
    return std::string(plan.name) + " pass";
}

// A cache made from another plan must not be taken for this one.
std::string cacheName(KeyKind kind) {
    // Every plan field that makeKeys uses goes into the text, so changing one gives another folder
    // name. The email is left out, since it only reaches Person.
    std::string plan = algorithmOf(kind);
    for (const Plan& p : plansOf(kind))
        plan += std::string("|") + p.name + p.userId + (p.own ? "+" : "-") + p.preferences;
    // 64-bit FNV-1a; the unsigned product wraps by definition, so the same plan gives the same
    // name in each process.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : plan) hash = (hash ^ c) * 1099511628211ull;
    std::ostringstream name;
    name << (kind == KeyKind::Curve25519 ? "curve25519-" : "rsa-") << std::hex << hash;
    return name.str();
}

// An exclusive lock on the cache folder, so that test processes started together make the keys once.
class CacheLock final {
public:
    explicit CacheLock(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        // Close-on-exec matters because a flock lasts while any process holds the open file: a gpg
        // process that inherited it would keep the lock.
        m_fd = ::open((folder / "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        // Waits without limit while another process holds the lock. Closing the descriptor
        // releases it, also when the process dies.
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + folder.string());
    }
    ~CacheLock() { ::close(m_fd); }
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

private:
    int m_fd = -1;
};

// Makes the keys into folder: home/ (gpg's), ring/ (the plug-in's) and people (name and
// fingerprint a line).
void makeKeys(KeyKind kind, const std::filesystem::path& folder) {
    const GnupgHome gnupg;
    std::vector<std::pair<Plan, std::string>> made;
    for (const Plan& plan : plansOf(kind)) {
        made.emplace_back(plan, gnupg.makeKey(plan.userId, passphraseOf(plan), algorithmOf(kind), plan.preferences));
    }
    const std::string& alice = made.front().second;
    std::vector<std::string> everyone;
    std::string secrets, ownerTrust, people;
    for (const auto& [plan, fingerprint] : made) {
        // Bob and Carol get Alice's certification here, before exportPublic below, so that it is
        // part of pubring.gpg.
        if (!plan.own) gnupg.certify(alice, passphraseOf(kEveryKind[0]), fingerprint);
        everyone.push_back(fingerprint);
        if (plan.own) {
            secrets += gnupg.exportSecret(fingerprint, passphraseOf(plan));
            // Level 6 is ultimate trust in gpg's ownertrust format.
            ownerTrust += fingerprint + ":6:\n";
        }
        people += std::string(plan.name) + " " + fingerprint + "\n";
    }
    const auto ring = folder / "ring";
    std::filesystem::create_directories(ring);
    writeFile(ring / "pubring.gpg", gnupg.exportPublic(everyone));
    writeFile(ring / "secring.gpg", secrets);
    writeFile(ring / "ownertrust.txt", ownerTrust);
    writeFile(folder / "people", people);
    // Stopped before the copy, so that the agent no longer works in the home while it is copied.
    gnupg.stopAgent();
    copyTree(gnupg.path(), folder / "home");
}

// The cached keys of a kind, made first when the cache lacks them.
std::filesystem::path cachedKeys(KeyKind kind) {
    const std::filesystem::path cache = TAVIK_TEST_KEY_CACHE;
    const CacheLock lock(cache);
    const auto folder = cache / cacheName(kind);
    // The folder gets its final name only after makeKeys has returned, so an interrupted run
    // leaves just a .making folder, which the next run deletes.
    if (!std::filesystem::exists(folder / "people")) {
        const auto making = cache / (cacheName(kind) + ".making");
        std::filesystem::remove_all(making);
        makeKeys(kind, making);
        // A rename onto a folder that is not empty fails, so one without its people file has to go
        // first.
        std::filesystem::remove_all(folder);
        std::filesystem::rename(making, folder);
    }
    return folder;
}

}  // namespace

const TestKeys& TestKeys::of(KeyKind kind) {
    if (kind == KeyKind::Curve25519) {
        // Built on the first call for this kind, so a test of one kind never waits for the other's
        // keys. If the constructor throws, the next call tries again.
        static const TestKeys curve(KeyKind::Curve25519);
        return curve;
    }
    static const TestKeys rsa(KeyKind::Rsa);
    return rsa;
}

TestKeys::TestKeys(KeyKind kind) : m_keyRing(makeTemporaryFolder("key-ring-")) {
    const auto cached = cachedKeys(kind);
    std::istringstream people(readFile(cached / "people"));
    std::string name, fingerprint;
    for (const Plan& plan : plansOf(kind)) {
        // At the end of the file the extraction leaves the previous name in place, so a missing
        // line also shows as a mismatch.
        people >> name >> fingerprint;
        if (name != plan.name) throw std::runtime_error("the key cache " + cached.string() + " is damaged");
        m_people[name] = Person{plan.userId, plan.email, passphraseOf(plan), fingerprint, plan.own};
    }
    copyTree(cached / "ring", m_keyRing);
    m_gnupg = std::make_unique<GnupgHome>(cached / "home");
}

TestKeys::~TestKeys() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_keyRing, ignored);
}

// The reference points into m_people, which does not change after construction. Asking the Rsa
// kind for sha256 throws, as only the Curve25519 kind has it.
const Person& TestKeys::person(const std::string& name) const {
    const auto found = m_people.find(name);
    if (found == m_people.end()) throw std::invalid_argument("no test key for " + name);
    return found->second;
}

}  // namespace testsupport
