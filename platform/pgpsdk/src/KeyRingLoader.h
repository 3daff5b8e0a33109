// Opening a key ring folder into an engine, and the check for secret keys the engine could not
// read (GnuPG 2.2's extended key format in private-keys-v1.d).
#pragma once

#include <filesystem>
#include <memory>

#include "KeyRingSnapshot.h"
#include "engine/OpenPgpEngine.h"

namespace pgpsdk {

enum class SecretKeyCheck { Required, Skipped };

// Throws SdkError(kPGPError_SecretKeysUnreadable) with the way out when check is Required and
// the folder's private-keys-v1.d holds keys of which none could be read.
std::shared_ptr<const KeyRingSnapshot> openKeyRings(engine::OpenPgpEngine& engine, const std::filesystem::path& folder,
                                                    SecretKeyCheck check);

}  // namespace pgpsdk
