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
    // when the part has a boundary; control characters of the values are shown as '?'. Below a
    // message/rfc822 part stands the tree of the mail it carries, as the plug-in reads it, its
    // first line marked "embedded mail: ".
    static std::string treeOf(const std::string& mail);

private:
    // embedded: how many embedded mails enclose the part; mark: what its line starts with.
    static void describe(const BkMail& part, int depth, unsigned embedded, const char* mark, std::string& out);
};

}  // namespace b2host
