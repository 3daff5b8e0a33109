// A running decode, as its event handler sees it: what PGPAddJobOptions adds to it.
#pragma once

#include <optional>

#include "CheckedHandle.h"
#include "SecureBytes.h"

struct PGPJob : pgpsdk::CheckedHandle<0x4a4f4221> {
    std::optional<pgpsdk::SecureBytes> passphrase;
};
