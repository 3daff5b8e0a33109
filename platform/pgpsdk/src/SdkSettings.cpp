// The host's settings of the SDK layer, the last error message, and PGPFreeData.
#include "pgpsdk/SdkSettings.h"

#include <cstdlib>
#include <mutex>

#include "SdkData.h"
#include "SdkGuard.h"

namespace pgpsdk {
namespace {

std::mutex settingsLock;
std::filesystem::path configuredFolder;
std::shared_ptr<DialogProvider> configuredProvider;
thread_local std::string lastMessage;

}  // namespace

void setKeyRingFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(settingsLock);
    configuredFolder = folder;
}

std::filesystem::path keyRingFolder() {
    {
        std::lock_guard lock(settingsLock);
        if (!configuredFolder.empty()) return configuredFolder;
    }
    if (const char* home = std::getenv("GNUPGHOME"); home != nullptr && *home != '\0') return home;
    const char* user = std::getenv("HOME");
    return std::filesystem::path(user ? user : "") / ".gnupg";
}

void setDialogProvider(std::shared_ptr<DialogProvider> provider) {
    std::lock_guard lock(settingsLock);
    configuredProvider = std::move(provider);
}

std::shared_ptr<DialogProvider> dialogProvider() {
    std::lock_guard lock(settingsLock);
    return configuredProvider;
}

std::string lastErrorMessage() {
    return lastMessage;
}

PGPError recordFailure(PGPError code, const char* message) noexcept {
    try {
        lastMessage = message;
    } catch (...) {
        lastMessage.clear();
    }
    return code;
}

}  // namespace pgpsdk

extern "C" PGPError PGPFreeData(void* data) {
    return pgpsdk::freeData(data) ? kPGPError_NoErr : pgpsdk::recordFailure(kPGPError_BadParams, "not SDK memory");
}
