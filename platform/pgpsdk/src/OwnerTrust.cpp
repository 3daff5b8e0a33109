// Reading and writing owner trust.
#include "OwnerTrust.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "pgpsdk/SdkError.h"

namespace pgpsdk {
namespace {

// A stored number is a level in the low four bits plus the flag: 133 is 128 + 5, so a disabled key
// with full trust.
constexpr unsigned kLevelMask = 15;
constexpr unsigned kDisabledFlag = 128;
constexpr char kFile[] = "ownertrust.txt";

struct Named {
    Trust trust;
    std::string_view name;
    unsigned level;   // gpg's number
};
// Serves the lookups in both directions. trustName() and write() use the row they find without
// checking for a miss, so a new Trust value needs its row here.
constexpr std::array<Named, 5> kLevels{{{Trust::Unknown, "unknown", 2},
                                        {Trust::Never, "never", 3},
                                        {Trust::Marginal, "marginal", 4},
                                        {Trust::Full, "full", 5},
                                        {Trust::Ultimate, "ultimate", 6}}};

// The lambda takes unsigned char because std::toupper is undefined for the negative values a plain
// char can have.
std::string upperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// A file that is absent or cannot be opened reads as empty text, so read() then gives an
// OwnerTrust without entries instead of an error.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    return text.str();
}

// The fingerprint of an entry line, upper case; empty for comments and lines without one.
std::string fingerprintOf(const std::string& line) {
    if (line.empty() || line[0] == '#') return {};
    const auto colon = line.find(':');
    // Text before the first colon is taken as it stands, without a check that it is hex digits.
    return colon == std::string::npos ? std::string() : upperAscii(line.substr(0, colon));
}

}  // namespace

std::string_view trustName(Trust trust) {
    const auto found = std::find_if(kLevels.begin(), kLevels.end(), [&](const Named& n) { return n.trust == trust; });
    return found->name;
}

// The match is exact and the names are lower case: "full" is found, "Full" gives nullopt.
std::optional<Trust> trustNamed(std::string_view name) {
    const auto found = std::find_if(kLevels.begin(), kLevels.end(), [&](const Named& n) { return n.name == name; });
    if (found == kLevels.end()) return std::nullopt;
    return found->trust;
}

OwnerTrust OwnerTrust::read(const std::filesystem::path& folder) {
    return parse(fileText(folder / kFile));
}

// When a fingerprint occurs twice, the later line wins.
OwnerTrust OwnerTrust::parse(std::string_view text) {
    OwnerTrust trust;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string fingerprint = fingerprintOf(line);
        if (fingerprint.empty()) continue;
        try {
            // stoul stops at the first character that is no digit, so "AB12:133:" stores 133 and
            // the closing colon does no harm. It throws when there are no digits or the number
            // overflows.
            trust.m_levels[fingerprint] = static_cast<unsigned>(std::stoul(line.substr(line.find(':') + 1)));
        } catch (const std::exception&) {
            continue;   // a damaged line gives no trust
        }
    }
    return trust;
}

// The fingerprint must be in upper case, as the map's keys are; it is not converted here. A key
// that is not listed and a level outside the table both count as Unknown.
Trust OwnerTrust::trustOf(const std::string& fingerprint) const {
    const auto found = m_levels.find(fingerprint);
    if (found == m_levels.end()) return Trust::Unknown;
    const auto named = std::find_if(kLevels.begin(), kLevels.end(),
                                    [&](const Named& n) { return n.level == (found->second & kLevelMask); });
    return named == kLevels.end() ? Trust::Unknown : named->trust;
}

bool OwnerTrust::disabled(const std::string& fingerprint) const {
    const auto found = m_levels.find(fingerprint);
    return found != m_levels.end() && (found->second & kDisabledFlag) != 0;
}

// fingerprint must be in upper case here too: the old line is recognised by comparing it with the
// upper-cased one, and otherwise it would stay beside the new entry.
void OwnerTrust::write(const std::filesystem::path& folder, const std::string& fingerprint, Trust trust) {
    const std::filesystem::path path = folder / kFile;
    // Read before the old line is dropped, because the disabled flag lives in that line's number.
    const OwnerTrust old = read(folder);
    const unsigned level = std::find_if(kLevels.begin(), kLevels.end(), [&](const Named& n) { return n.trust == trust; })->level;
    // Setting Full on a key stored as 131 (disabled, never) gives 5 | 128 = 133.
    const std::string entry = fingerprint + ":" + std::to_string(level | (old.disabled(fingerprint) ? kDisabledFlag : 0)) + ":";
    std::string text;
    std::istringstream lines(fileText(path));
    for (std::string line; std::getline(lines, line);) {
        // Comments and lines without a colon have an empty fingerprint, so they differ from the
        // key's and are kept. The key's new entry goes to the end, whatever place its old line
        // had.
        if (fingerprintOf(line) != fingerprint) text += line + "\n";
    }
    // The heading is written only when no other line was kept, so it does not pile up with each
    // write.
    if (text.empty()) text = "# List of assigned trustvalues, created by TAVIK\n";
    text += entry + "\n";

    // The new text is built beside the target, in the same folder, so that the rename stays within
    // one file system. Until the rename succeeds the old file is untouched.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner block closes the stream before the mode is set and the file renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing here brings a write error, such as a full disk, to light; the destructor would
        // swallow it and the rename would then install a truncated file.
        if (!out.flush()) throw SdkError(kPGPError_FileOpFailed, "cannot write " + temporary.string());
    }
    // Set before the rename, so that the new file does not appear under its final name with a
    // wider mode.
    if (::chmod(temporary.c_str(), 0600) != 0) throw SdkError(kPGPError_FileOpFailed, "cannot set the mode of " + temporary.string());
    std::error_code error;
    // The error_code form does not throw filesystem_error, so the failure leaves with the SDK's
    // own error code.
    std::filesystem::rename(temporary, path, error);
    if (error) throw SdkError(kPGPError_FileOpFailed, "cannot replace " + path.string() + ": " + error.message());
}

}  // namespace pgpsdk
