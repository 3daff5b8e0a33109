// A stand-in pinentry for tests: a shell script that speaks enough Assuan and appends every
// command it gets to a log file, so that a test sees exactly what the client sent.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "TempDir.h"

// greeting and onGetpin are shell commands: what it does when started and when asked for the PIN.
inline std::filesystem::path writeFakePinentry(const TempDir& dir, const std::filesystem::path& log,
                                               std::string_view onGetpin,
                                               std::string_view greeting = "echo 'OK Pleased to meet you'") {
    const std::string script = "#!/bin/sh\n"
                               "log='" + log.string() + "'\n" +
                               std::string(greeting) + "\n"
                               "while IFS= read -r line; do\n"
                               "  printf '%s\\n' \"$line\" >> \"$log\"\n"
                               "  case \"$line\" in\n"
                               "    GETPIN) " + std::string(onGetpin) + " ;;\n"
                               "    BYE) echo 'OK closing connection'; exit 0 ;;\n"
                               "    *) echo OK ;;\n"
                               "  esac\n"
                               "done\n";
    const auto program = dir.write("pinentry", script);
    ::chmod(program.c_str(), 0700);
    return program;
}
