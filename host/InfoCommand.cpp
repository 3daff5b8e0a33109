// Printing the plug-in information record.
#include "InfoCommand.h"

#include <ostream>

#include "HostSession.h"

namespace b2host {

// Prints the plug-in's information record converted to UTF-8, once the empty allowed list has
// refused any argument and the session has loaded the plug-in that supplies it.
int InfoCommand::run(const HostOptions& options, CommandIo& io) {
    CommandOptions::parse(options.arguments, {});
    HostSession session(SessionSettings::fromOptions(options, false), io.err);
    const PlugIn::Info info = session.plugIn().info();
    for (const std::string* field : {&info.name, &info.vendor, &info.version, &info.description}) {
        io.out << session.toUtf8(*field) << '\n';
    }
    io.out.flush();
    return 0;
}

}  // namespace b2host
