// PgpMimeBoundary: the boundary of a PGP/MIME result, "===[PGP/MIME_RFC2015]===%08X.%04X===":
// the time in seconds since 1970, then a number that this process gives out once, so that two
// results made in one second differ.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PgpMimeBoundary final {
public:
    // A fresh boundary for parts whose texts are contents: a number whose boundary begins a line
    // of one of them is passed over (RFC 2046 5.1.1), since that line would end the part.
    static std::string Make(const std::vector<std::string_view>& contents);
    // The same at a given time.
    static std::string Make(std::uint32_t seconds, const std::vector<std::string_view>& contents);

private:
    static std::atomic<std::uint32_t> s_next;
};
