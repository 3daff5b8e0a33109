// The seed inputs of the fuzz targets that decode, made by gpg with the tests' keys: armour and
// binary packets (encrypted to the user, signed by a correspondent, clear-signed, a detached
// signature, a public key block) as displayed texts, as decode inputs and inside PGP/MIME mails.
// The fuzz runs start from them, and the tests hold every check to its property on them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct FuzzSeed {
    std::string target;  // the fuzz target whose input it is: "inline_fuzzer", say
    std::string name;
    std::string input;
};

// Throws std::runtime_error when gpg fails.
std::vector<FuzzSeed> MakeFuzzSeeds();

// Each seed as folder/<target>/<name>.
void WriteFuzzSeeds(const std::vector<FuzzSeed>& seeds, const std::filesystem::path& folder);
