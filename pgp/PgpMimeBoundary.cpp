// PgpMimeBoundary: boundaries that no content holds.
#include "pgp/PgpMimeBoundary.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Boundaries are built from the time and a shared counter, then tested against each content until
// one fits. Seconds 0x65 and number 0x1A end in "00000065.001A===". The widths are minimums, so a
// number above 0xFFFF takes more digits; the longest boundary has 44 characters and fits the
// buffer.
std::string Format(std::uint32_t seconds, std::uint32_t number) {
    char text[64];
    std::snprintf(text, sizeof text, "===[PGP/MIME_RFC2015]===%08X.%04X===", static_cast<unsigned>(seconds),
                  static_cast<unsigned>(number));
    return text;
}

// Whether a line of content begins with "--" and the boundary.
bool BeginsALine(std::string_view content, const std::string& boundary) {
    const std::string delimiter = "--" + boundary;
    // The search goes on past a match in mid-line, since a later one may still begin a line.
    for (std::size_t at = content.find(delimiter); at != std::string_view::npos; at = content.find(delimiter, at + 1)) {
        if (at == 0 || content[at - 1] == '\n' || content[at - 1] == '\r') return true;
    }
    return false;
}

}  // namespace

std::atomic<std::uint32_t> PgpMimeBoundary::s_next{0};

std::string PgpMimeBoundary::Make(const std::vector<std::string_view>& contents) {
    return Make(static_cast<std::uint32_t>(std::time(nullptr)), contents);
}

std::string PgpMimeBoundary::Make(std::uint32_t seconds, const std::vector<std::string_view>& contents) {
    for (;;) {
        // The atomic increment gives concurrent callers different numbers, and each retry takes a
        // new one.
        std::string boundary = Format(seconds, s_next++);
        const bool inContent = std::any_of(contents.begin(), contents.end(),
                                           [&](std::string_view content) { return BeginsALine(content, boundary); });
        if (!inContent) return boundary;
    }
}
