// b2host's entry: main only forwards here, and the tests call it in-process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace b2host {

// args without the program name.
int hostMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
int hostMain(int argc, char** argv);

}  // namespace b2host
