// Where PGP's log goes, a file or standard error, and how one entry is written there.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

class LogSink final {
public:
    // The library's one log.
    static LogSink& Instance();

    LogSink() = default;
    ~LogSink();
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    // An empty path is standard error. False when the file cannot be opened; the sink then
    // stays as it was.
    bool Open(const std::string& path);
    // Writes one entry at once, so that entries of several threads or processes never mix.
    bool Append(std::string_view message);

    // The entry of a message: the stamp and the first line, then each further line indented
    // under the first, so that only an entry's first line starts at the margin. Line ends of
    // any kind become "\n"; the other control characters of the message are shown as '?', as
    // ShownText shows them, so that a text from a mail cannot forge entries or steer a terminal.
    static std::string Entry(std::string_view stamp, std::string_view message);
    // The local date and time, "2026-12-18 10:36:26".
    static std::string Now();

private:
    std::mutex m_mutex;
    int m_file = -1;  // -1: standard error
};
