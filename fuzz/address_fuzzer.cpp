// libFuzzer target of the recipient tokenizer: any text, read in either ANSI code page (the first
// byte picks it), is cut into tokens that lie inside the text, each with an address of at most
// 255 bytes. Memory faults are the sanitizers' to find.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pgp/AddressTokenizer.h"
#include "win32/Settings.h"

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "address tokenizer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    win32::setAnsiCodePage((data[0] & 1) != 0 ? 932 : 1252);
    // The host hands over a NUL-terminated text, so a NUL ends it.
    std::vector<char> text(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
    text.push_back('\0');
    const char* const end = text.data() + std::strlen(text.data());
    for (char* token = AddressTokenizer::NextAddress(text.data()); token != nullptr;
         token = AddressTokenizer::NextAddress(nullptr)) {
        if (token < text.data() || token >= end) Fault("a token outside the text");
        if (*token == '\0') Fault("an empty token");
        if (AddressTokenizer::SplitAddress(token).size() > AddressTokenizer::kMaxAddress) Fault("an address too long");
    }
    return 0;
}
