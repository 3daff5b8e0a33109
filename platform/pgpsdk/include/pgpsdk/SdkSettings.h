// Settings of the SDK layer that its host makes before the plug-in runs: the key ring folder and
// the provider that answers the dialogs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "pgpsdk/DialogProvider.h"

namespace pgpsdk {

// The folder PGPOpenDefaultKeyRings opens. Unset: $GNUPGHOME, else ~/.gnupg.
void setKeyRingFolder(const std::filesystem::path& folder);
std::filesystem::path keyRingFolder();

// Unset: every dialog is cancelled.
void setDialogProvider(std::shared_ptr<DialogProvider> provider);
std::shared_ptr<DialogProvider> dialogProvider();

// How many PGPsdkInit calls are not yet matched by PGPsdkCleanup (for the plug-in's load tests).
int sdkInitCount();

// The message of the last SDK call on this thread that failed, for the host to print (empty when
// that call gave none). Kept until the next failing call; never holds a passphrase.
std::string lastErrorMessage();

}  // namespace pgpsdk
