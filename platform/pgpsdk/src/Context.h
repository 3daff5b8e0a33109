// An SDK context: one OpenPGP engine (one librnp instance or one GPGME context) and the key rings
// last opened in it.
#pragma once

#include <memory>

#include "CheckedHandle.h"
#include "KeyRingLoader.h"
#include "engine/OpenPgpEngine.h"
#include "pgpsdk/SdkSettings.h"

struct PGPContext : pgpsdk::CheckedHandle<0x43545854> {
    std::unique_ptr<pgpsdk::engine::OpenPgpEngine> engine = pgpsdk::engine::makeEngine(pgpsdk::keyRingFolder());
    pgpsdk::KeyRingLoader keyRings;
    // What the engine was chosen for; another folder or choice may want the other engine.
    std::filesystem::path engineFolder = pgpsdk::keyRingFolder();
    pgpsdk::EngineChoice engineChoice = pgpsdk::engineChoice();
    // The try of the passphrase asked for while a decode runs, for the dialogs (1 to 3).
    int passphraseAttempt = 1;
};
