// Running one b2host command line: the exit status is decided here alone.
#include "HostMain.h"

#include <algorithm>
#include <iostream>

#include "HostCommand.h"
#include "HostOptions.h"
#include "UsageError.h"
#include "pgpsdk/SdkSettings.h"

namespace b2host {

namespace {

// Asked for wherever it stands, also after a command.
bool asksForHelp(const std::vector<std::string>& args) {
    return (args.size() == 1 && args[0] == "help") || std::find(args.begin(), args.end(), "--help") != args.end();
}

}  // namespace

int hostMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        if (asksForHelp(args)) {
            out << HostOptions::usage();
            return 0;
        }
        const HostOptions options = HostOptions::parse(args);
        if (options.command.empty()) {
            err << HostOptions::usage();
            return 2;
        }
        // Said anew for each command line: no choice of an earlier one stays.
        pgpsdk::setEngineChoice(!options.engine            ? pgpsdk::EngineChoice::Automatic
                                : *options.engine == "gnupg" ? pgpsdk::EngineChoice::Gnupg
                                                             : pgpsdk::EngineChoice::Rnp);
        const auto command = HostCommand::named(options.command);
        if (!command) throw UsageError("unknown command '" + options.command + "' (b2host --help shows the usage)");
        CommandIo io{in, out, err};
        return command->run(options, io);
    } catch (const UsageError& e) {
        err << "b2host: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "b2host: " << e.what() << '\n';
        return 1;
    }
}

int hostMain(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return hostMain(args, std::cin, std::cout, std::cerr);
}

}  // namespace b2host
