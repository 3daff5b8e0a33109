// A conversation with a pinentry program (GnuPG's passphrase dialog) in its Assuan protocol.
// The program is started with no shell, on a socket pair as its standard input and output, and
// is reaped when the client goes. No passphrase is ever sent to it; the one it returns is decoded
// straight into a Passphrase, and every buffer it passed through is wiped.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "pgpsdk/Passphrase.h"

namespace pgpsdk {

class PinentryError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the dialog shows; all of it plain text (the client escapes it for the protocol).
struct PinentryRequest {
    std::string title;
    std::string description;
    std::string prompt;
    std::string error;        // why it asks again; empty at the first attempt
};

class PinentryClient {
public:
    // Starts program with argv { program } and takes its greeting. ttyName and ttyType tell it
    // the terminal to use; both empty off a terminal. Throws PinentryError when the program
    // cannot be started or does not greet as a pinentry.
    PinentryClient(const std::filesystem::path& program, const std::string& ttyName, const std::string& ttyType);
    PinentryClient(const PinentryClient&) = delete;
    PinentryClient& operator=(const PinentryClient&) = delete;
    ~PinentryClient();

    // The passphrase typed; nullopt when the user cancels, the program answers with any error,
    // or it went away.
    std::optional<Passphrase> getPin(const PinentryRequest& request);

private:
    enum class Reply { Ok, Error, Broken };

    void start(const std::filesystem::path& program);
    bool send(std::string_view line);
    Reply command(std::string_view line);
    Reply setText(std::string_view command, std::string_view text);
    Reply readReply(std::optional<Passphrase>* data);
    void reap() noexcept;

    int m_socket = -1;
    pid_t m_pid = -1;
};

}  // namespace pgpsdk
