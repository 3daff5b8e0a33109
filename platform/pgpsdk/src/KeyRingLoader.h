// Reading a key ring folder into an engine: the snapshot of its keys, with the line about secret
// key files that the engine could not read (GnuPG 2.2's extended key format in
// private-keys-v1.d) and the way out. A loader also keeps its last reading, for as long as the
// folder's files stay as they were.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "KeyRingFiles.h"
#include "KeyRingSnapshot.h"
#include "engine/OpenPgpEngine.h"

namespace pgpsdk {

class KeyRingLoader final {
public:
    // A new reading of the folder.
    static std::shared_ptr<const KeyRingSnapshot> read(engine::OpenPgpEngine& engine, const std::filesystem::path& folder);

    // The last reading of this folder while its files are unchanged, else a new one (fresh set).
    std::shared_ptr<const KeyRingSnapshot> open(engine::OpenPgpEngine& engine, const std::filesystem::path& folder,
                                                bool& fresh);
    // What open last gave; null before.
    const std::shared_ptr<const KeyRingSnapshot>& current() const noexcept { return m_snapshot; }

private:
    std::shared_ptr<const KeyRingSnapshot> m_snapshot;
    std::optional<KeyRingFiles> m_files;
};

}  // namespace pgpsdk
