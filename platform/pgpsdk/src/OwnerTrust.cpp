// Reading owner trust.
#include "OwnerTrust.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pgpsdk {
namespace {

constexpr unsigned kLevelMask = 15;
constexpr unsigned kDisabledFlag = 128;

}  // namespace

OwnerTrust OwnerTrust::read(const std::filesystem::path& folder) {
    std::ifstream file(folder / "ownertrust.txt", std::ios::binary);
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

OwnerTrust OwnerTrust::parse(std::string_view text) {
    OwnerTrust trust;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto first = line.find(':');
        if (first == std::string::npos) continue;
        std::string fingerprint = line.substr(0, first);
        std::transform(fingerprint.begin(), fingerprint.end(), fingerprint.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        try {
            trust.m_levels[fingerprint] = static_cast<unsigned>(std::stoul(line.substr(first + 1)));
        } catch (const std::exception&) {
            continue;   // a damaged line gives no trust
        }
    }
    return trust;
}

Trust OwnerTrust::trustOf(const std::string& fingerprint) const {
    const auto found = m_levels.find(fingerprint);
    if (found == m_levels.end()) return Trust::Unknown;
    switch (found->second & kLevelMask) {
    case 3: return Trust::Never;
    case 4: return Trust::Marginal;
    case 5: return Trust::Full;
    case 6: return Trust::Ultimate;
    default: return Trust::Unknown;
    }
}

bool OwnerTrust::disabled(const std::string& fingerprint) const {
    const auto found = m_levels.find(fingerprint);
    return found != m_levels.end() && (found->second & kDisabledFlag) != 0;
}

}  // namespace pgpsdk
