// Which engine reads a key ring folder.
#include "engine/GpgmeEngine.h"
#include "engine/RnpEngine.h"
#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::engine {

// The folder is examined only under Automatic; an explicit choice of Gnupg holds for folders of
// any kind.
bool gnupgEngineFor(const std::filesystem::path& folder) {
    const EngineChoice choice = engineChoice();
    return choice == EngineChoice::Gnupg || (choice == EngineChoice::Automatic && isGnupgHome(folder));
}

// Each call makes a new engine and asks for the choice anew, so a changed setting affects later
// calls, not engines already made.
std::unique_ptr<OpenPgpEngine> makeEngine(const std::filesystem::path& folder) {
    if (gnupgEngineFor(folder)) return std::make_unique<GpgmeEngine>();
    return std::make_unique<RnpEngine>();
}

}  // namespace pgpsdk::engine
