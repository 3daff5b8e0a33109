// Comparing names as Win32 compares file, class and resource names: ASCII letters without case.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace win32 {

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace win32
