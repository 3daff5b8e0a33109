// Registered plug-in commands.
#include "CommandTable.h"

namespace b2host {

// A refused registration uses up no id: the first accepted command gets 40001, the next 40002.
int CommandTable::add(std::string description, int target, BKC_COMMAND_CALLBACK callback) {
    if (callback == nullptr || (target != BKC_TARGET_MAIN && target != BKC_TARGET_COMPOSER)) return 0;
    std::lock_guard lock(m_mutex);
    const int id = m_nextId++;
    m_commands.emplace(id, Command{std::move(description), target, callback});
    return id;
}

// Returns a copy, so the caller can use the command after the lock is released.
std::optional<CommandTable::Command> CommandTable::find(int id) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_commands.find(id);
    if (it == m_commands.end()) return std::nullopt;
    return it->second;
}

}  // namespace b2host
