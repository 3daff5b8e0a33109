// The command line of b2host: global options, the command and its own options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace b2host {

struct HostOptions {
    std::optional<std::string> homedir;         // --homedir: the key ring folder
    std::optional<std::string> passphraseFile;  // --passphrase-file
    std::optional<int> passphraseFd;            // --passphrase-fd
    bool batch = false;                         // --batch: never prompt
    bool japanese = false;                      // --lang ja, or a Japanese LC_ALL/LANG
    std::optional<std::string> logFile;         // --log: PGP's log (default standard error)
    std::optional<std::string> engine;          // --engine gnupg|rnp (default: by the folder)

    std::string command;                        // "" when none was given
    std::vector<std::string> arguments;         // what follows the command

    // Throws UsageError for an unknown or incomplete global option.
    static HostOptions parse(const std::vector<std::string>& args);
    static const char* usage();
};

// The options of the mail commands: --inline, --in FILE, --out FILE (and FILE... for keys import).
struct CommandOptions {
    bool inlineText = false;
    std::optional<std::string> in;
    std::optional<std::string> out;

    // allowed: the options the command takes, of "--inline", "--in", "--out".
    static CommandOptions parse(const std::vector<std::string>& args, const std::vector<std::string>& allowed);
};

}  // namespace b2host
