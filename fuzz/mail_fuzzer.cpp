// libFuzzer target of the mail model: every input reads into a mail, and the mails the reader
// takes in full are written back byte for byte. Nothing is caught: the model throws nothing but
// allocation failures, and any exception is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MailRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = MailRoundTripFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "mail round trip: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
