// The key calls: default key rings, e-mail filters, key sets and key properties.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Context.h"
#include "Email.h"
#include "Filter.h"
#include "KeySet.h"
#include "SdkGuard.h"
#include "pgpsdk/SdkSettings.h"

using namespace pgpsdk;

namespace {

// Opens the key rings, narrows them to the keys of given e-mail addresses and reads properties of
// single keys. PGPOpenDefaultKeyRings makes a set over a ring snapshot, filters are built and
// joined, and PGPFilterKeySet applies one to get a smaller set over the same snapshot. Key
// references are plain pointers into that snapshot, which the sets share. Sets and filters belong
// to the caller until freed, except that a union takes over its inputs.
std::vector<std::string> distinct(const std::vector<std::string>& emails) {
    std::vector<std::string> once;
    for (const std::string& email : emails) {
        if (std::find(once.begin(), once.end(), email) == once.end()) once.push_back(email);
    }
    return once;
}

}  // namespace

extern "C" PGPError PGPOpenDefaultKeyRings(PGPContextRef context, PGPOpenKeyRingFlags, PGPKeySetRef* outKeySet) {
    return sdkGuard([&] {
        PGPKeySetRef& out = nonNull(outKeySet);
        out = nullptr;
        PGPContext& ctx = checked(context);
        const std::filesystem::path folder = keyRingFolder();
        // A changed folder or engine choice needs a new engine and a new loader, or keys read
        // through the old engine would still be served. The folder and choice are noted last, so
        // if makeEngine throws, the next call tries again.
        if (folder != ctx.engineFolder || engineChoice() != ctx.engineChoice) {
            ctx.engine = engine::makeEngine(folder);
            ctx.keyRings = KeyRingLoader();
            ctx.engineFolder = folder;
            ctx.engineChoice = engineChoice();
        }
        // A key a dialog unlocked for a job that never used it is locked when the next job begins.
        ctx.engine->lockAll();
        bool fresh = false;
        auto set = std::make_unique<PGPKeySet>();
        set->context = &ctx;
        set->ring = ctx.keyRings.open(*ctx.engine, folder, fresh);
        // Notices are reported when the ring was newly read, not each time the same snapshot is
        // opened again.
        if (fresh) {
            for (const std::string& notice : set->ring->notices()) report(notice);
        }
        // The set stores raw pointers; its share of the ring keeps them valid.
        for (const auto& key : set->ring->keys()) set->add(key.get());
        out = set.release();
        return kPGPError_NoErr;
    }, Failure::Reported);
}

extern "C" PGPError PGPNewUserIDEmailFilter(PGPContextRef context, const char* email, PGPMatchCriterion match,
                                            PGPFilterRef* outFilter) {
    return sdkGuard([&] {
        PGPFilterRef& out = nonNull(outFilter);
        out = nullptr;
        checked(context);
        // Exact match is the only criterion supported; any other is refused rather than treated as
        // equal.
        if (email == nullptr || match != kPGPMatchEqual) throw SdkError(kPGPError_BadParams, "e-mail filter");
        auto filter = std::make_unique<PGPFilter>();
        // Lowered the same way as the addresses in emailOf, because the later comparison is exact.
        filter->emails.push_back(lowerAscii(email));
        out = filter.release();
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPUnionFilters(PGPFilterRef filter1, PGPFilterRef filter2, PGPFilterRef* outFilter) {
    // Both inputs are taken over whatever happens; the first becomes the union.
    std::unique_ptr<PGPFilter> first(filter1 && filter1->intact() ? filter1 : nullptr);
    // On success the second filter is freed when the call ends, and on failure both are. The
    // caller must not use or free either input afterwards.
    std::unique_ptr<PGPFilter> second(filter2 && filter2->intact() ? filter2 : nullptr);
    return sdkGuard([&] {
        PGPFilterRef& out = nonNull(outFilter);
        out = nullptr;
        if (!first || !second) throw SdkError(kPGPError_BadParams, "filter union");
        // Repeated addresses may pile up here; PGPFilterKeySet drops them.
        first->emails.insert(first->emails.end(), second->emails.begin(), second->emails.end());
        out = first.release();
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPFilterKeySet(PGPKeySetRef origSet, PGPFilterRef filter, PGPKeySetRef* outSet) {
    return sdkGuard([&] {
        PGPKeySetRef& out = nonNull(outSet);
        out = nullptr;
        const PGPKeySet& source = checked(origSet);
        const PGPFilter& by = checked(filter);
        auto set = std::make_unique<PGPKeySet>();
        set->context = source.context;
        set->ring = source.ring;
        // Kept in the new set so that the recipient dialog knows which addresses were asked for.
        set->addresses = distinct(by.emails);
        for (const PGPKeySet::Member& member : source.members) {
            // A key appears once however many addresses it matches. If a@x and b@x are both wanted
            // and both on one key, the member records the more valid of the two user IDs.
            const std::size_t userId = member.key->bestUserIdFor(set->addresses);
            if (userId != PGPKey::kNoUserId) set->members.push_back({member.key, userId});
        }
        out = set.release();
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPCountKeys(PGPKeySetRef keys, PGPUInt32* numKeys) {
    return sdkGuard([&] {
        PGPUInt32& out = nonNull(numKeys);
        out = static_cast<PGPUInt32>(checked(keys).members.size());
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPFreeFilter(PGPFilterRef filter) {
    return sdkGuard([&] {
        delete &checked(filter);
        return kPGPError_NoErr;
    });
}

// Gives up this set's share of the ring. Keys taken from the set may be used only while something
// else still holds that snapshot.
extern "C" PGPError PGPFreeKeySet(PGPKeySetRef keys) {
    return sdkGuard([&] {
        delete &checked(keys);
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPGetHashAlgUsed(PGPKeyRef key, PGPHashAlgorithm* hashAlg) {
    return sdkGuard([&] {
        PGPHashAlgorithm& out = nonNull(hashAlg);
        out = checked(key).facts.signingHash;
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPGetKeyBoolean(PGPKeyRef key, PGPKeyPropName propName, PGPBoolean* prop) {
    return sdkGuard([&] {
        PGPBoolean& out = nonNull(prop);
        const PGPKey& k = checked(key);
        switch (propName) {
        case kPGPKeyPropIsAxiomatic: out = k.axiomatic(); break;
        // Tells what the key is meant for, not whether it can sign now: PGPEncode may still refuse
        // it as expired or without a secret key.
        case kPGPKeyPropCanSign: out = k.canSign(); break;
        default: throw SdkError(kPGPError_BadParams, "unknown key property " + std::to_string(propName));
        }
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPGetPrimaryUserIDNameBuffer(PGPKeyRef key, PGPSize bufferSize, char* buffer, PGPSize* fullSize) {
    return sdkGuard([&] {
        PGPSize& full = nonNull(fullSize);
        const PGPKey& k = checked(key);
        const std::string& name = k.userIdText(k.bestUserId());
        // The full length without the terminator, reported even when the name is cut. A caller can
        // pass a null buffer first and then provide this size plus one.
        full = name.size();
        if (buffer != nullptr && bufferSize > 0) {
            // One byte is kept for the terminator: "Alice" in a buffer of 4 becomes "Ali", with a
            // full size of 5.
            const std::size_t copied = std::min(name.size(), bufferSize - 1);
            std::memcpy(buffer, name.data(), copied);
            buffer[copied] = '\0';
        }
        return kPGPError_NoErr;
    });
}

extern "C" PGPError PGPGetKeyIDString(const PGPKeyID* keyID, PGPKeyIDStringType type, char outString[128]) {
    return sdkGuard([&] {
        const PGPKeyID& id = nonNull(keyID);
        nonNull(outString);
        // The key ID's layout is the layer's own: its length, then the bytes (8 for a long ID).
        const std::size_t length = std::min<std::size_t>(id.opaque[0], sizeof id.opaque - 1);
        // An ID left empty by keyIdFrom has length 0 and ends here.
        if (length != 8) throw SdkError(kPGPError_BadParams, "no key ID");
        // The short form is the last four bytes: 0123456789ABCDEF gives 0x89ABCDEF.
        const std::size_t from = type == kPGPKeyIDString_Abbreviated ? 4 : 0;
        if (type != kPGPKeyIDString_Abbreviated && type != kPGPKeyIDString_Full) {
            throw SdkError(kPGPError_BadParams, "key ID string type");
        }
        char* out = outString;
        out += std::snprintf(out, 3, "0x");
        // Each step writes two digits and a terminator that the next step overwrites. The full
        // form takes 2 + 16 + 1 = 19 of the 128 characters.
        for (std::size_t i = from; i < length; ++i) out += std::snprintf(out, 3, "%02X", id.opaque[1 + i]);
        return kPGPError_NoErr;
    });
}

extern "C" time_t PGPGetStdTimeFromPGPTime(PGPTime theTime) {
    return static_cast<time_t>(theTime);
}
