// The fuzz targets' key ring, made from the tests' keys.
#include "FuzzKeyRing.h"

#include <stdexcept>

#include "GnupgHome.h"
#include "TestKeys.h"

namespace {

// gpg's agent protects what it exports with its own passphrase hash count; this is its least.
constexpr char kCheapProtection[] = "s2k-count 65536\n";

}  // namespace

const FuzzKeyRing& FuzzKeyRing::shared() {
    static const FuzzKeyRing ring;
    return ring;
}

FuzzKeyRing::FuzzKeyRing() : m_folder(testsupport::makeTemporaryFolder("fuzz-key-ring-")) {
    const auto& keys = testsupport::TestKeys::of(testsupport::KeyKind::Curve25519);
    const auto& alice = keys.person("alice");
    m_passphrase = alice.passphrase;
    testsupport::copyTree(keys.keyRing(), m_folder);
    const testsupport::GnupgHome home(keys.gnupg().path());
    testsupport::writeFile(home.path() / "gpg-agent.conf", kCheapProtection);
    home.stopAgent();
    testsupport::writeFile(m_folder / "secring.gpg", home.exportSecret(alice.fingerprint, alice.passphrase));
}

FuzzKeyRing::~FuzzKeyRing() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}
