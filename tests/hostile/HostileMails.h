// Mails no mail program writes, made by the tests themselves: nesting and lengths far beyond real
// mail, NUL bytes, boundaries that clash or never close. Each is a whole mail from Alice to Bob,
// so that the composer's jobs can take it as a draft too.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace hostile::test {

// The size of the largest mails, 100 MiB, and of the longest lines, 10 MiB; under
// AddressSanitizer, whose shadow memory and slower code would make them take minutes, 20 MiB and
// 2 MiB. (The host's GMime parser grows a long header line's buffer step by step; where realloc
// cannot grow in place, as under AddressSanitizer, a 10 MiB line costs half a minute.)
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kLargeMail = std::size_t{20} << 20;
inline constexpr std::size_t kLongLine = std::size_t{2} << 20;
#else
inline constexpr std::size_t kLargeMail = std::size_t{100} << 20;
inline constexpr std::size_t kLongLine = std::size_t{10} << 20;
#endif

struct HostileMail {
    const char* name;              // a test name: letters and digits only
    std::function<std::string()> make;
    // False when the host may split it otherwise than the plug-in does, so that a signature over
    // it gets no report (a NUL in a field, say).
    bool reportable = true;
};

// Tests print a case by its name.
inline void PrintTo(const HostileMail& mail, std::ostream* out) { *out << mail.name; }

// The cases that stay within a few MiB (the long lines excepted), and those of kLargeMail.
const std::vector<HostileMail>& smallHostileMails();
const std::vector<HostileMail>& largeHostileMails();

// An armoured block of the kind ("MESSAGE", "SIGNATURE") holding the packets of base64; by default
// one encrypted session key packet whose length field says 4 GiB (less one byte) and that holds
// three bytes.
std::string armouredPacket(const std::string& kind, const std::string& base64 = "wf//////AwAA");

// The header fields every case starts with.
std::string hostileHeader();

}  // namespace hostile::test
