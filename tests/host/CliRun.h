// b2host's command line run in-process, for tests: its exit status and what it printed.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "HostMain.h"

namespace b2host::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun b2host(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = hostMain(args, in, out, err);
    return {status, out.str(), err.str()};
}

inline size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace b2host::test
