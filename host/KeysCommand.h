// b2host keys [list], keys import FILE... and keys trust KEYID LEVEL: the key ring folder's keys,
// through the SDK layer.
#pragma once

#include "HostCommand.h"

namespace b2host {

class KeysCommand final : public HostCommand {
public:
    int run(const HostOptions& options, CommandIo& io) override;
};

}  // namespace b2host
