// The commands by name.
#include "HostCommand.h"

#include "DemoCommand.h"
#include "InfoCommand.h"
#include "KeysCommand.h"
#include "MailJobCommand.h"
#include "TreeCommand.h"

namespace b2host {

std::unique_ptr<HostCommand> HostCommand::named(const std::string& name) {
    if (name == "info") return std::make_unique<InfoCommand>();
    if (name == "keys") return std::make_unique<KeysCommand>();
    if (name == "tree") return std::make_unique<TreeCommand>();
    if (name == "demo") return std::make_unique<DemoCommand>();
    // Reached only when no fixed name above matched, so those names win over a mail job of the
    // same name. A name that find does not know either ends in the null below.
    if (const MailJobCommand::Job* job = MailJobCommand::find(name)) return std::make_unique<MailJobCommand>(*job);
    return nullptr;
}

}  // namespace b2host
