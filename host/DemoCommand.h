// b2host demo: throw-away keys for two people in a temporary key ring, a mail from one to the
// other signed and encrypted as PGP/MIME in a composer, then decrypted and verified as the
// recipient, each step shown with its number. It ends with status 0 only when the recipient read
// exactly what was written, with a good signature; a step that did not work is named on standard
// error (status 1). The temporary key ring goes on every path.
#pragma once

#include "HostCommand.h"

namespace b2host {

class DemoCommand final : public HostCommand {
public:
    int run(const HostOptions& options, CommandIo& io) override;
};

}  // namespace b2host
