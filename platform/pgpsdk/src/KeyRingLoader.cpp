// Key ring folders.
#include "KeyRingLoader.h"

#include "pgpsdk/SdkError.h"

namespace pgpsdk {

std::shared_ptr<const KeyRingSnapshot> openKeyRings(engine::OpenPgpEngine& engine, const std::filesystem::path& folder,
                                                    SecretKeyCheck check) {
    engine::KeyRingContents contents = engine.loadKeyRings(folder);
    if (check == SecretKeyCheck::Required && contents.secretKeyFiles > 0 && contents.secretKeysLoaded == 0) {
        const std::string home = folder.string();
        throw SdkError(kPGPError_SecretKeysUnreadable,
                       "The secret keys in " + home + "/private-keys-v1.d cannot be read (GnuPG's extended key "
                       "format). Export them once into the key ring folder, then try again:\n  gpg --homedir '" +
                       home + "' --export-secret-keys > '" + home + "/secring.gpg'");
    }
    return std::make_shared<const KeyRingSnapshot>(std::move(contents.keys), OwnerTrust::read(folder));
}

}  // namespace pgpsdk
