// Key ring folders.
#include "KeyRingLoader.h"

#include "pgpsdk/ShellQuote.h"

namespace pgpsdk {
namespace {

std::string secretKeyNotice(const std::filesystem::path& folder, const engine::LoadedKeyRings& contents) {
    const std::string home = folder.string();
    // Appended, so that secret keys already in secring.gpg stay.
    return std::to_string(contents.unreadableSecretKeyFiles.size()) + " of " + std::to_string(contents.secretKeyFiles) +
           " secret key files in " + (folder / "private-keys-v1.d").string() +
           " cannot be read (GnuPG's extended key format); to use those keys here, export them once into "
           "secring.gpg: gpg --homedir " + shellQuoted(home) + " --export-secret-keys >> " +
           shellQuoted((folder / "secring.gpg").string());
}

}  // namespace

std::shared_ptr<const KeyRingSnapshot> KeyRingLoader::read(engine::OpenPgpEngine& engine,
                                                           const std::filesystem::path& folder) {
    engine::LoadedKeyRings contents = engine.loadKeyRings(folder);
    std::vector<std::string> notices;
    if (!contents.unreadableSecretKeyFiles.empty()) notices.push_back(secretKeyNotice(folder, contents));
    std::error_code error;
    // gpg keeps the owner trust in trustdb.gpg, which is not read here; without it, the user's own
    // keys, and all they certified, look like strangers'.
    const bool gpgTrust = !contents.keys.empty() && contents.keys.front().ownerTrust.has_value();
    if (!gpgTrust && std::filesystem::exists(folder / "trustdb.gpg", error) &&
        !std::filesystem::exists(folder / "ownertrust.txt", error)) {
        notices.push_back("the owner trust in " + (folder / "trustdb.gpg").string() + " is not read here; export it "
                          "once: gpg --homedir " + shellQuoted(folder.string()) + " --export-ownertrust > " +
                          shellQuoted((folder / "ownertrust.txt").string()));
    }
    return std::make_shared<const KeyRingSnapshot>(std::move(contents.keys), OwnerTrust::read(folder), std::move(notices));
}

std::shared_ptr<const KeyRingSnapshot> KeyRingLoader::open(engine::OpenPgpEngine& engine,
                                                           const std::filesystem::path& folder, bool& fresh) {
    KeyRingFiles files = KeyRingFiles::of(folder);
    fresh = !m_snapshot || m_files != files;
    if (fresh) {
        // Forgotten first: a reading that fails leaves none to be used again.
        m_snapshot.reset();
        m_files.reset();
        m_snapshot = read(engine, folder);
        m_files = std::move(files);
    }
    return m_snapshot;
}

}  // namespace pgpsdk
