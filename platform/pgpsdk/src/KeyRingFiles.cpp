// Key ring file stamps.
#include "KeyRingFiles.h"

#include <sys/stat.h>

#include <algorithm>

namespace pgpsdk {

// A file that cannot be examined keeps size -1, so it differs from an empty file, whose size is 0,
// and its appearing later counts as a change.
KeyRingFiles::Stamp KeyRingFiles::stampOf(const std::filesystem::path& path) {
    Stamp stamp;
    stamp.name = path.filename().string();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.size = static_cast<long long>(info.st_size);
    stamp.modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    return stamp;
}

KeyRingFiles KeyRingFiles::of(const std::filesystem::path& folder) {
    KeyRingFiles files;
    files.m_folder = folder;
    // Missing files get a stamp too, so the list keeps its places.
    for (const char* name : {"pubring.kbx", "pubring.gpg", "secring.gpg", "ownertrust.txt", "private-keys-v1.d",
                             "trustdb.gpg"}) {
        files.m_stamps.push_back(stampOf(folder / name));
    }
    std::vector<std::filesystem::path> secretKeyFiles;
    // With the error code, a missing directory yields no entries instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "private-keys-v1.d", error)) {
        secretKeyFiles.push_back(entry.path());
    }
    // Directory order is not defined and stamps are compared in sequence, so unsorted names could
    // look like a change.
    std::sort(secretKeyFiles.begin(), secretKeyFiles.end());
    for (const auto& path : secretKeyFiles) files.m_stamps.push_back(stampOf(path));
    return files;
}

}  // namespace pgpsdk
