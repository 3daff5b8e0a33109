// An SDK context: one OpenPGP engine (one librnp instance) and the key rings last opened in it.
#pragma once

#include <memory>

#include "CheckedHandle.h"
#include "KeyRingLoader.h"
#include "engine/OpenPgpEngine.h"

struct PGPContext : pgpsdk::CheckedHandle<0x43545854> {
    std::unique_ptr<pgpsdk::engine::OpenPgpEngine> engine = pgpsdk::engine::makeEngine();
    pgpsdk::KeyRingLoader keyRings;
    // The try of the passphrase asked for while a decode runs, for the dialogs (1 to 3).
    int passphraseAttempt = 1;
};
