// A key set: keys of one opened key ring, which it keeps alive, each with the user ID it was
// found by (the e-mail filter's match, else the user ID the key is known by).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CheckedHandle.h"
#include "KeyRingSnapshot.h"

struct PGPKeySet : pgpsdk::CheckedHandle<0x4b534554> {
    struct Member {
        PGPKey* key = nullptr;
        std::size_t userId = PGPKey::kNoUserId;
    };

    PGPContext* context = nullptr;
    std::shared_ptr<const pgpsdk::KeyRingSnapshot> ring;
    std::vector<Member> members;
    // The e-mail addresses the set was filtered by, in the filter's order; empty for a whole ring.
    std::vector<std::string> addresses;

    void add(PGPKey* key) { members.push_back({key, key->bestUserId()}); }
};
