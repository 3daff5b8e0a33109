// The user's terminal, open for the length of one dialog.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pgpsdk/Passphrase.h"

namespace pgpsdk {

class Terminal {
public:
    // nullopt when there is no terminal to talk to (no controlling terminal, or not a terminal).
    static std::optional<Terminal> open(const std::filesystem::path& device);

    Terminal(Terminal&& other) noexcept;
    Terminal& operator=(Terminal&&) = delete;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal();

    // The terminal's own device name (for pinentry), and its type from $TERM.
    std::string name() const;
    static std::string type();

    void write(std::string_view text) const;
    // One line as typed, without its line end; nullopt at end of input or on an error.
    std::optional<std::string> readLine() const;
    // Shows prompt once echo is off, and reads one line; nullopt at end of input, on an error, on
    // a signal that the program survives, or when echo cannot be turned off (the passphrase would
    // show). After a stop (Ctrl-Z) and continue it prompts again.
    std::optional<Passphrase> readSecretLine(std::string_view prompt) const;

private:
    Terminal(int fd, std::filesystem::path device) : m_fd(fd), m_device(std::move(device)) {}
    int m_fd;
    std::filesystem::path m_device;
};

}  // namespace pgpsdk
