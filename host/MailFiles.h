// The files a command reads and writes: its input (a file or standard input) and its result
// (a file or standard output), written only once there is a result.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace b2host {

class MailFiles final {
public:
    // Throws UsageError when the input cannot be read. With roomForResult, the text keeps room
    // for a result half as large again as it (an encrypted draft's armour adds a third), so that
    // a result that replaces it is copied into memory already faulted in.
    static std::string read(const std::optional<std::string>& path, std::istream& standardInput,
                            bool roomForResult = false);
    // Whether a result could go to the output at all, asked before a job runs: throws
    // UsageError when its folder does not exist or it is a folder itself.
    static void checkOutput(const std::optional<std::string>& path);
    // Throws UsageError when the output cannot be written.
    static void write(const std::optional<std::string>& path, std::ostream& standardOutput, const std::string& text);
};

}  // namespace b2host
