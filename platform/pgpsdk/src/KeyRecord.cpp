// Key records.
#include "KeyRecord.h"

#include <algorithm>

const std::string& PGPKey::primaryUserId() const {
    static const std::string none;
    const auto& ids = facts.userIds;
    const auto primary = std::find_if(ids.begin(), ids.end(), [](const auto& uid) { return uid.primary; });
    if (primary != ids.end()) return primary->text;
    return ids.empty() ? none : ids.front().text;
}

std::string PGPKey::keyIdText() const {
    return "0x" + facts.keyId;
}

bool PGPKey::hasKeyId(const std::string& keyId) const {
    return facts.keyId == keyId ||
           std::find(facts.subkeyIds.begin(), facts.subkeyIds.end(), keyId) != facts.subkeyIds.end();
}
