// Reading a command's input and writing its result.
#include "MailFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "UsageError.h"
#include "mail/TextRoom.h"

namespace b2host {

namespace {

// In large blocks, straight into the text: a mail can be hundreds of MiB, and a character at a
// time is slow. Room for size characters and the one block that finds the end keeps the text
// from growing by copies; room beyond that is never touched unless written. A failed read is left
// in the stream's state.
std::string readAll(std::istream& in, std::size_t size, std::size_t room) {
    constexpr std::size_t kBlock = 1 << 20;
    std::string text;
    ReserveText(text, std::max(size + kBlock, room));
    try {
        while (in) {
            const std::size_t at = text.size();
            text.resize(at + kBlock);
            in.read(text.data() + at, static_cast<std::streamsize>(kBlock));
            text.resize(at + static_cast<std::size_t>(in.gcount()));
        }
    } catch (const std::ios_base::failure&) {
        // A directory opens, and fails only when read.
        in.setstate(std::ios::badbit);
    }
    return text;
}

}  // namespace

std::string MailFiles::read(const std::optional<std::string>& path, std::istream& standardInput, bool roomForResult) {
    if (!path) return readAll(standardInput, 0, 0);
    std::ifstream file(*path, std::ios::binary);
    std::error_code noSize;
    const auto fileSize = std::filesystem::file_size(*path, noSize);
    const std::size_t size = noSize ? 0 : static_cast<std::size_t>(fileSize);
    std::string text = readAll(file, size, roomForResult ? size + size / 2 + (std::size_t{64} << 10) : 0);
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
