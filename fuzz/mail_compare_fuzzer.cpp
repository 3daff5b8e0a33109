// libFuzzer target that compares the mail model with the frozen reference model: a mail's text and
// a script of edits, made on both; any difference is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MailComparison.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = MailComparisonFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "mail model and reference differ: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
