// The commands plug-ins register with BKA_RegisterCommand: id, target window kind, callback.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "frame/BkaFunctions.h"

namespace b2host {

class CommandTable final {
public:
    struct Command {
        std::string description;  // empty for a command without a caption
        int target = 0;           // BKC_TARGET_MAIN or BKC_TARGET_COMPOSER
        BKC_COMMAND_CALLBACK callback = nullptr;
    };

    // The new command's id; 0 for an unknown target or no callback.
    int add(std::string description, int target, BKC_COMMAND_CALLBACK callback);
    std::optional<Command> find(int id) const;

private:
    // Ids above those of the host's own menu items.
    static constexpr int kFirstId = 40001;

    mutable std::mutex m_mutex;
    std::map<int, Command> m_commands;
    int m_nextId = kFirstId;
};

}  // namespace b2host
