// A command line the host cannot run, or an input it cannot read: exit status 2 with a one-line
// message.
#pragma once

#include <stdexcept>

namespace b2host {

class UsageError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace b2host
