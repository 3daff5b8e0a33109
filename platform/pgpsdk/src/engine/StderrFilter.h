// Keeps librnp's own diagnostics off the terminal. librnp 0.16, as Debian builds it, prints them
// to the C stream stderr whatever rnp_ffi_set_log_fd says (the switch that would silence them is
// not exported); the layer reports failures in its own words instead.
#pragma once

#include <string_view>

namespace pgpsdk::engine {

class StderrFilter final {
public:
    // Once per process: stderr becomes a line-buffered stream that drops librnp's lines
    // ("[function() file:line] ..." and "[function()] Error ...") and passes every other line to
    // file descriptor 2. C++'s std::cerr writes to descriptor 2 as before.
    static void install();

    // Whether a line is one of librnp's diagnostics.
    static bool isLibraryLine(std::string_view line);
};

}  // namespace pgpsdk::engine
