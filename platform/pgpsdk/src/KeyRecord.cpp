// Key records.
#include "KeyRecord.h"

#include <algorithm>

namespace {

using pgpsdk::engine::KeyPartFacts;

// Answers what a key can do and which of its user IDs stands for it, from the facts the engine
// reported. The questions about signing, encryption and secret keys go through anyPart, so a
// subkey can supply what the primary key lacks. The usableFor tests also need a sound primary key,
// while canSign and hasSecretKey ignore revocation and expiry.
bool usable(const KeyPartFacts& part) {
    return part.valid && !part.revoked && !part.expired;
}

// Whether the primary key or one of its subkeys passes the test.
template <class Test>
bool anyPart(const pgpsdk::engine::KeyFacts& facts, Test&& test) {
    return test(facts.primary) || std::any_of(facts.subkeys.begin(), facts.subkeys.end(), test);
}

// Of the user IDs that are eligible, the most valid one, the primary one among equals, else the
// first of them.
template <class Eligible>
std::size_t best(const PGPKey& key, Eligible&& eligible) {
    std::size_t chosen = PGPKey::kNoUserId;
    for (std::size_t i = 0; i < key.userIds.size(); ++i) {
        if (!eligible(i)) continue;
        // The comparison is strict, so the earlier one stays on a full tie. With validities ranked
        // 2, 3, 3 and the last marked primary, the choice moves from the first to the second to
        // the third. Both user ID lists must have the same order, as one index serves both.
        const bool better = chosen == PGPKey::kNoUserId || key.userIds[i].validity > key.userIds[chosen].validity ||
                            (key.userIds[i].validity == key.userIds[chosen].validity &&
                             key.facts.userIds[i].primary && !key.facts.userIds[chosen].primary);
        if (better) chosen = i;
    }
    return chosen;
}

}  // namespace

// A key without user IDs gives kNoUserId, which userIdText turns into an empty text.
std::size_t PGPKey::bestUserId() const {
    return best(*this, [](std::size_t) { return true; });
}

std::size_t PGPKey::bestUserIdFor(const std::vector<std::string>& emails) const {
    return best(*this, [&](std::size_t i) {
        // An exact comparison: the wanted addresses must already be in lower case. User IDs
        // without an address never match.
        return !userIds[i].email.empty() && std::find(emails.begin(), emails.end(), userIds[i].email) != emails.end();
    });
}

const std::string& PGPKey::userIdText(std::size_t index) const {
    // Static because a reference is returned and must stay valid after the call.
    static const std::string none;
    return index < facts.userIds.size() ? facts.userIds[index].text : none;
}

PGPValidity PGPKey::validityOf(std::size_t index) const {
    return index < userIds.size() ? userIds[index].validity : kPGPValidity_Invalid;
}

bool PGPKey::broken() const {
    return !usable(facts.primary);
}

bool PGPKey::canSign() const {
    return anyPart(facts, [](const KeyPartFacts& part) { return (part.usage & pgpsdk::engine::kUsageSign) != 0; });
}

bool PGPKey::usableForSigning() const {
    return !broken() && anyPart(facts, [](const KeyPartFacts& part) {
        // One and the same part must meet all three conditions; a secret primary key does not make
        // up for a signing subkey without its secret part.
        return usable(part) && part.hasSecretKey && (part.usage & pgpsdk::engine::kUsageSign) != 0;
    });
}

bool PGPKey::usableForEncryption() const {
    return !broken() && anyPart(facts, [](const KeyPartFacts& part) {
        return usable(part) && (part.usage & pgpsdk::engine::kUsageEncrypt) != 0;
    });
}

bool PGPKey::hasSecretKey() const {
    return anyPart(facts, [](const KeyPartFacts& part) { return part.hasSecretKey; });
}

bool PGPKey::secretKeyUnreadable() const {
    // One readable secret part is enough to make this false, even if others are unreadable.
    return !hasSecretKey() && anyPart(facts, [](const KeyPartFacts& part) { return part.secretKeyUnreadable; });
}

std::string PGPKey::keyIdText() const {
    return "0x" + facts.primary.keyId;
}

std::string PGPKey::description() const {
    const std::string& name = userIdText(bestUserId());
    // Gives 0x0123456789ABCDEF "Alice" for a named key and the bare key ID otherwise, so messages
    // can always name the key.
    return name.empty() ? keyIdText() : keyIdText() + " \"" + name + "\"";
}

bool PGPKey::hasKeyId(const std::string& keyId) const {
    // Subkey IDs count too. The text must match exactly, without the "0x" that keyIdText adds.
    return anyPart(facts, [&](const KeyPartFacts& part) { return part.keyId == keyId; });
}
