/*
 * Two stateless formatters that turn numbers and key IDs into error wording.
 */
#include "engine/ErrorText.h"

namespace pgpsdk::engine {

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = 1 << 20;
    // Zero counts as whole and gives "0 MiB"; 1048577 gives "1048577 bytes".
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

std::string keyIdList(const std::vector<std::string>& keyIds) {
    std::string list;
    for (const std::string& keyId : keyIds) list += (list.empty() ? "0x" : ", 0x") + keyId;
    return list;
}

}  // namespace pgpsdk::engine
