// b2host info: the plug-in information record, one field per line, in UTF-8.
#pragma once

#include "HostCommand.h"

namespace b2host {

class InfoCommand final : public HostCommand {
public:
    int run(const HostOptions& options, CommandIo& io) override;
};

}  // namespace b2host
