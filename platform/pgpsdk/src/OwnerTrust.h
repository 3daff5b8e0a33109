// The owner trust of a key ring folder: ownertrust.txt as gpg --export-ownertrust writes it,
// one "FINGERPRINT:LEVEL:" line per key (3 never, 4 marginal, 5 full, 6 ultimate; +128 disabled).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace pgpsdk {

enum class Trust { Unknown, Never, Marginal, Full, Ultimate };

class OwnerTrust final {
public:
    OwnerTrust() = default;
    static OwnerTrust read(const std::filesystem::path& folder);
    static OwnerTrust parse(std::string_view text);

    Trust trustOf(const std::string& fingerprint) const;
    bool disabled(const std::string& fingerprint) const;

private:
    std::map<std::string, unsigned> m_levels;   // upper-case fingerprint -> level with flags
};

}  // namespace pgpsdk
