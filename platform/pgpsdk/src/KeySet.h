// A key set: keys of one opened key ring, which it keeps alive.
#pragma once

#include <memory>
#include <vector>

#include "CheckedHandle.h"
#include "KeyRingSnapshot.h"

struct PGPKeySet : pgpsdk::CheckedHandle<0x4b534554> {
    PGPContext* context = nullptr;
    std::shared_ptr<const pgpsdk::KeyRingSnapshot> ring;
    std::vector<PGPKey*> keys;
};
