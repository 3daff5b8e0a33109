// Reading a command's input and writing its result.
#include "MailFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "PrefaultedRoom.h"
#include "UsageError.h"
#include "mail/TextRoom.h"

namespace b2host {

namespace {

// In large blocks, straight into the text: a mail can be hundreds of MiB, and a character at a
// time is slow. Room for size characters and one block more keeps the text from growing by
// copies. Up to the size told the blocks end there, and beyond it a block is only made once a
// character is known to follow (a file that grew, standard input): a block made to find the end
// would be written (zeroed) in full, a megabyte of memory held for nothing. A failed read is
// left in the stream's state.
//
// The room goes on for half the size again: a job hands its result back in the mail's place (an
// encrypted mail's armour is a third larger than the mail), and the host then writes it into the
// memory the mail was read into instead of into fresh memory. Room never written takes no memory.
// The mail's own part of the room is backed before the read, on two threads (PrefaultedRoom).
std::string readAll(std::istream& in, std::size_t size) {
    constexpr std::size_t kBlock = 1 << 20;
    std::string text;
    ReserveText(text, size + size / 2 + kBlock);
    PrefaultedRoom::faultIn(text, size);
    try {
        while (in) {
            const std::size_t at = text.size();
            if (at >= size && in.peek() == std::char_traits<char>::eof()) break;
            const std::size_t block = at < size ? std::min(kBlock, size - at) : kBlock;
            text.resize(at + block);
            in.read(text.data() + at, static_cast<std::streamsize>(block));
            text.resize(at + static_cast<std::size_t>(in.gcount()));
        }
    } catch (const std::ios_base::failure&) {
        // A directory opens, and fails only when read.
        in.setstate(std::ios::badbit);
    }
    return text;
}

}  // namespace

std::string MailFiles::read(const std::optional<std::string>& path, std::istream& standardInput) {
    if (!path) return readAll(standardInput, 0);
    std::ifstream file(*path, std::ios::binary);
    std::error_code noSize;
    const auto size = std::filesystem::file_size(*path, noSize);
    std::string text = readAll(file, noSize ? 0 : size);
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
