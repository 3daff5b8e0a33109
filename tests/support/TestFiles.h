// Files for tests: the cases a test takes from a folder (fuzz findings, mails), and files read and
// written whole, in binary, so that line ends and NUL bytes are kept as they are.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The regular files at any depth below root, relative to it and sorted; none when root is not a
// folder, so that a missing folder of cases gives no cases rather than an error.
std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& root);

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// Replaces the file's bytes with data; throws when they cannot be written.
void writeFile(const std::filesystem::path& path, std::string_view data);

}  // namespace testsupport
