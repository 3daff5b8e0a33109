// Armour edits (RFC 4880, section 6.2: armour header lines follow the BEGIN line, then an
// empty line, then the data and its checksum, then the END line).
#include "ArmorText.h"

namespace pgpsdk {
namespace {

constexpr std::string_view kBegin = "-----BEGIN PGP ";
constexpr std::string_view kEnd = "-----END PGP ";
constexpr std::string_view kDashes = "-----";
// RFC 4880 leaves header length open; keep the line short enough for mail (RFC 5322, 2.1.1).
constexpr std::size_t kMaxHeaderLine = 76;

// The position of the last "-----BEGIN PGP " that starts a line, or npos.
std::size_t lastBeginLine(std::string_view text) {
    std::size_t last = std::string_view::npos;
    for (auto at = text.find(kBegin); at != std::string_view::npos; at = text.find(kBegin, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') last = at;
    }
    return last;
}

}  // namespace

std::optional<std::string> versionHeaderLine(std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line == "-- ") continue;
        std::string header = "Version: ";
        for (unsigned char c : line) {
            if (c >= 0x20 && c != 0x7f) header += static_cast<char>(c);
        }
        while (!header.empty() && header.back() == ' ') header.pop_back();
        if (header.size() > kMaxHeaderLine) header.resize(kMaxHeaderLine);
        return header;
    }
    return std::nullopt;
}

SecureBytes withArmorHeader(SecureBytes armoured, std::string_view headerLine) {
    const std::string_view text = asText(armoured);
    const auto begin = lastBeginLine(text);
    if (begin == std::string_view::npos) return armoured;
    const auto lineEnd = text.find('\n', begin);
    if (lineEnd == std::string_view::npos) return armoured;
    const bool crlf = lineEnd > 0 && text[lineEnd - 1] == '\r';
    std::string line(headerLine);
    line += crlf ? "\r\n" : "\n";
    armoured.insert(lineEnd + 1, line);
    return armoured;
}

std::optional<SecureBytes> withArmorEnd(std::string_view input) {
    const auto begin = lastBeginLine(input);
    if (begin == std::string_view::npos) return std::nullopt;
    if (input.find(kEnd, begin) != std::string_view::npos) return std::nullopt;
    const auto kindStart = begin + kBegin.size();
    const auto kindEnd = input.find(kDashes, kindStart);
    const auto lineEnd = input.find('\n', begin);
    if (kindEnd == std::string_view::npos || (lineEnd != std::string_view::npos && kindEnd > lineEnd)) return std::nullopt;
    std::string end;
    if (!input.empty() && input.back() != '\n') end += '\n';
    end += std::string(kEnd) + std::string(input.substr(kindStart, kindEnd - kindStart)) + std::string(kDashes) + "\n";
    SecureBytes repaired = secureCopy(input.data(), input.size());
    repaired.append(end);
    return repaired;
}

}  // namespace pgpsdk
