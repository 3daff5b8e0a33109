// b2host tree: the mail's part tree as the plug-in's mail model reads it.
#pragma once

#include <string>

#include "HostCommand.h"

class BkMail;

namespace b2host {

class TreeCommand final : public HostCommand {
public:
    int run(const HostOptions& options, CommandIo& io) override;

    // One line per part, two blanks of indent per level: "type/subtype" and " boundary=..."
    // when the part has a boundary; control characters of the values are shown as '?'.
    static std::string treeOf(const std::string& mail);

private:
    static void describe(const BkMail& part, int depth, std::string& out);
};

}  // namespace b2host
