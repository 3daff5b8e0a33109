// Reading a command's input and writing its result.
#include "MailFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "UsageError.h"

namespace b2host {

std::string MailFiles::read(const std::optional<std::string>& path, std::istream& standardInput) {
    if (!path) {
        std::ostringstream text;
        text << standardInput.rdbuf();
        return text.str();
    }
    std::ifstream file(*path, std::ios::binary);
    std::string text;
    try {
        if (file) text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // A directory opens, and fails only when read.
        file.setstate(std::ios::badbit);
    }
    if (!file && !file.eof()) throw UsageError("cannot read " + *path + ": " + std::strerror(errno));
    return text;
}

void MailFiles::write(const std::optional<std::string>& path, std::ostream& standardOutput, const std::string& text) {
    if (!path) {
        standardOutput.write(text.data(), static_cast<std::streamsize>(text.size()));
        standardOutput.flush();
        return;
    }
    std::ofstream file(*path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) throw UsageError("cannot write " + *path + ": " + std::strerror(errno));
}

}  // namespace b2host
