// rc2table: turns a resource script into the C++ source of a module's resource table.
//   rc2table [-D NAME=text]... -o <output.cpp> <script.rc>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "RcParser.h"
#include "TableWriter.h"

namespace {

// Runs one conversion: the arguments are collected, the script is read whole, parsed into a model
// and rendered to a string, and only then is the output file opened. A script that fails to parse
// thus leaves an earlier output untouched. The exit code is 2 for a bad command line and 1 for a
// failed read, parse or write.
int usage() {
    std::cerr << "usage: rc2table [-D NAME=text]... -o <output.cpp> <script.rc>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> defines;
    std::string output, script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-D" || arg == "-o") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "-o") {
                output = value;
                continue;
            }
            // Only the first equals sign splits: A=b=c defines A as b=c, and A= defines it as
            // empty text.
            const size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) return usage();
            defines[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (script.empty() && arg[0] != '-') {
            script = arg;
        } else {
            return usage();
        }
    }
    if (output.empty() || script.empty()) return usage();

    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::cerr << "rc2table: cannot read " << script << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // The temporary from text.str() lives until this statement ends, so the parser's
        // string_view stays valid through parse().
        const auto model = rc2table::RcParser(text.str(), defines).parse();
        const std::string source =
            rc2table::TableWriter(model).source(std::filesystem::path(script).filename().string());
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out << source;
        // Flushing here brings out errors of buffered writes, which the stream's destructor would
        // swallow.
        if (!out.flush()) {
            std::cerr << "rc2table: cannot write " << output << "\n";
            std::remove(output.c_str());
            return 1;
        }
    } catch (const rc2table::RcError& error) {
        std::cerr << "rc2table: " << script << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
