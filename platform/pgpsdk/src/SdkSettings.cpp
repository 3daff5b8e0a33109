// The host's settings of the SDK layer, the last error message, and PGPFreeData.
#include "pgpsdk/SdkSettings.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "SdkData.h"
#include "SdkGuard.h"

namespace pgpsdk {
namespace {

// Guards the folder, the provider and the sink. The two atomics are read and set without it.
std::mutex settingsLock;
std::filesystem::path configuredFolder;
std::shared_ptr<DialogProvider> configuredProvider;
std::shared_ptr<const ReportSink> configuredSink;
std::atomic<std::size_t> ceiling{kDefaultDecodedOutputCeiling};
std::atomic<EngineChoice> chosenEngine{EngineChoice::Automatic};
// One message per thread: lastErrorMessage() gives the last failure recorded on the calling
// thread, not one from another thread.
thread_local std::string lastMessage;

}  // namespace

void setKeyRingFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(settingsLock);
    configuredFolder = folder;
}

// The folder set by the host comes first, then a non-empty GNUPGHOME, then .gnupg under HOME.
// Without HOME the result is the relative path ".gnupg".
std::filesystem::path keyRingFolder() {
    {
        std::lock_guard lock(settingsLock);
        if (!configuredFolder.empty()) return configuredFolder;
    }
    if (const char* home = std::getenv("GNUPGHOME"); home != nullptr && *home != '\0') return home;
    const char* user = std::getenv("HOME");
    return std::filesystem::path(user ? user : "") / ".gnupg";
}

void setEngineChoice(EngineChoice choice) {
    chosenEngine = choice;
}

EngineChoice engineChoice() {
    return chosenEngine;
}

// Either sign is enough. The error_code forms keep a folder that cannot be examined from throwing;
// it counts as no GnuPG home.
bool isGnupgHome(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::exists(folder / "pubring.kbx", error) ||
           std::filesystem::is_directory(folder / "private-keys-v1.d", error);
}

void setDialogProvider(std::shared_ptr<DialogProvider> provider) {
    std::lock_guard lock(settingsLock);
    configuredProvider = std::move(provider);
}

// The returned share keeps the provider alive for its user even if the host sets another one
// meanwhile.
std::shared_ptr<DialogProvider> dialogProvider() {
    std::lock_guard lock(settingsLock);
    return configuredProvider;
}

void setReportSink(ReportSink sink) {
    // An empty sink is stored as null, because calling an empty std::function would throw;
    // report() then has just the pointer to test.
    auto shared = sink ? std::make_shared<const ReportSink>(std::move(sink)) : nullptr;
    std::lock_guard lock(settingsLock);
    configuredSink = std::move(shared);
}

void report(const std::string& line) {
    std::shared_ptr<const ReportSink> sink;
    {
        std::lock_guard lock(settingsLock);
        // The sink is copied under the lock but called outside it, so a sink may itself change the
        // settings without a deadlock, and it stays alive during the call even when replaced.
        sink = configuredSink;
    }
    if (sink) (*sink)(line);
}

void setDecodedOutputCeiling(std::size_t bytes) {
    ceiling = bytes;
}

std::size_t decodedOutputCeiling() {
    return ceiling;
}

std::string lastErrorMessage() {
    return lastMessage;
}

// Success does not come through here, so an old message stays until the thread's next failure.
PGPError recordFailure(PGPError code, const char* message, Failure failure) noexcept {
    try {
        lastMessage = message;
        if (failure == Failure::Reported && code != kPGPError_UserAbort) report(message);
    } catch (...) {
        // Copying the message or the sink itself may throw. The message is then lost, but the
        // caller still gets its code and nothing leaves this noexcept function.
        lastMessage.clear();
    }
    return code;
}

}  // namespace pgpsdk

// Null is refused as well, with kPGPError_BadParams.
extern "C" PGPError PGPFreeData(void* data) {
    return pgpsdk::freeData(data) ? kPGPError_NoErr : pgpsdk::recordFailure(kPGPError_BadParams, "not SDK memory");
}
