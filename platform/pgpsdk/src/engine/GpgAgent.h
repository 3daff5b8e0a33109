// The gpg-agent of a GnuPG home, asked over its socket whether a secret key needs its passphrase
// now (protected and not in the agent's cache), so that a key the agent already holds unlocked
// costs no gpg run to check. Made once a home's keys are read (gpg has started the agent then).
#pragma once

#include <filesystem>
#include <string>

#include "engine/GpgmeHandles.h"

namespace pgpsdk::engine {

class GpgAgent final {
public:
    // Throws SdkError, one line naming the home, when its agent cannot be reached.
    explicit GpgAgent(const std::filesystem::path& home);

    // Whether the secret key with this key grip is protected by a passphrase that the agent does
    // not hold in its cache; false also for a key the agent does not have.
    bool needsPassphrase(const std::string& keygrip);

private:
    gpgme_error_t useSocket(const std::string& socket);
    bool answers();

    GpgmeContext m_context;
};

}  // namespace pgpsdk::engine
