// The resources a script declares, as the generator writes them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rc2table {

struct StringEntry {
    uint16_t language;
    uint32_t id;
    std::string text;  // UTF-8
};

struct VersionBlock {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};

struct VersionInfo {
    uint32_t fileVersionMS = 0, fileVersionLS = 0;
    uint32_t productVersionMS = 0, productVersionLS = 0;
    uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    std::vector<VersionBlock> blocks;
    std::vector<uint32_t> translations;  // language | code page << 16
};

struct ResourceModel {
    std::vector<StringEntry> strings;
    std::optional<VersionInfo> version;
};

}  // namespace rc2table
