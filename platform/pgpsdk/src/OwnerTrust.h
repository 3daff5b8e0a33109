// The owner trust of a key ring folder: ownertrust.txt as gpg --export-ownertrust writes it,
// one "FINGERPRINT:LEVEL:" line per key (2 unknown, 3 never, 4 marginal, 5 full, 6 ultimate;
// +128 disabled). gpg --import-ownertrust reads it back.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "pgpsdk/KeyRing.h"

namespace pgpsdk {

class OwnerTrust final {
public:
    OwnerTrust() = default;
    static OwnerTrust read(const std::filesystem::path& folder);
    static OwnerTrust parse(std::string_view text);

    Trust trustOf(const std::string& fingerprint) const;
    bool disabled(const std::string& fingerprint) const;

    // Sets one key's trust in the folder's file, keeping every other line and the key's
    // disabled mark; the file is replaced whole.
    static void write(const std::filesystem::path& folder, const std::string& fingerprint, Trust trust);

private:
    std::map<std::string, unsigned> m_levels;   // upper-case fingerprint -> level with flags
};

}  // namespace pgpsdk
