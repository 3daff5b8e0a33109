// What a key ring folder's files look like now (size, modification time, inode of each), so that
// a reading of them is used again while nothing has changed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pgpsdk {

class KeyRingFiles final {
public:
    static KeyRingFiles of(const std::filesystem::path& folder);

    bool operator==(const KeyRingFiles& other) const = default;

private:
    struct Stamp {
        std::string name;
        long long size = -1;             // -1: missing
        long long modifiedSeconds = 0;
        long long modifiedNanoseconds = 0;
        unsigned long long inode = 0;
        bool operator==(const Stamp& other) const = default;
    };
    static Stamp stampOf(const std::filesystem::path& path);

    std::filesystem::path m_folder;
    std::vector<Stamp> m_stamps;
};

}  // namespace pgpsdk
