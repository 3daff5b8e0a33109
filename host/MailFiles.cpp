// Reading a command's input and writing its result.
#include "MailFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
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

void MailFiles::checkOutput(const std::optional<std::string>& path) {
    if (!path) return;
    const std::filesystem::path file(*path);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw UsageError("cannot write " + *path + ": the folder " + folder.string() + " does not exist");
    }
    if (std::filesystem::is_directory(file, error)) throw UsageError("cannot write " + *path + ": it is a folder");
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
