// The libFuzzer entry of a target whose check answers "" for an input that keeps its property and
// otherwise what went wrong: a broken property aborts, so that libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using FuzzCheck = std::string (*)(std::string_view input);

inline int RunFuzzCheck(FuzzCheck check, const char* what, const std::uint8_t* data, std::size_t size) {
    const std::string fault = check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", what, fault.c_str());
        std::abort();
    }
    return 0;
}

#define TAVIK_FUZZ_TARGET(check, what)                                                 \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        return RunFuzzCheck(check, what, data, size);                                   \
    }
