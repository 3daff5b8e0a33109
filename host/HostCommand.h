// One b2host command. Each knows its options and returns the exit status: 0 result written,
// 1 no result; usage errors and unreadable input are thrown as UsageError (status 2).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "HostOptions.h"

namespace b2host {

struct CommandIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

class HostCommand {
public:
    virtual ~HostCommand() = default;
    virtual int run(const HostOptions& options, CommandIo& io) = 0;

    // The command of that name; null when there is none.
    static std::unique_ptr<HostCommand> named(const std::string& name);
};

}  // namespace b2host
