// The agent link: GPGME's reading of gpgconf, or else gpgconf itself, finds the home's agent;
// GPGME's Assuan protocol talks to it.
#include "engine/GpgAgent.h"

#include <optional>
#include <sstream>
#include <vector>

namespace pgpsdk::engine {
namespace {

namespace fs = std::filesystem;

GpgmeContext newContext(gpgme_protocol_t protocol) {
    gpgme_ctx_t raw = nullptr;
    gpgmeCheck(::gpgme_new(&raw), kPGPError_OutOfMemory, "GPGME context");
    // The handle takes the raw context before the protocol is set, so that a failing check below
    // still releases it.
    GpgmeContext context(raw);
    gpgmeCheck(::gpgme_set_protocol(raw, protocol), kPGPError_UnknownError, "GPGME protocol");
    return context;
}

// What gpgconf with these arguments (after --homedir) prints; its diagnostics are dropped.
std::string gpgconf(const fs::path& home, std::vector<std::string> args) {
    const GpgmeContext spawn = newContext(GPGME_PROTOCOL_SPAWN);
    const std::string program = gpgmeProgram(GPGME_PROTOCOL_GPGCONF, "gpgconf");
    args.insert(args.begin(), {"gpgconf", "--homedir", home.string()});
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    gpgme_data_t rawOut = nullptr;
    gpgme_data_t rawErr = nullptr;
    gpgmeCheck(::gpgme_data_new(&rawOut), kPGPError_OutOfMemory, "gpgconf output");
    GpgmeData out(rawOut);
    gpgmeCheck(::gpgme_data_new(&rawErr), kPGPError_OutOfMemory, "gpgconf output");
    GpgmeData err(rawErr);
    gpgmeCheck(::gpgme_op_spawn(spawn.get(), program.c_str(), argv.data(), nullptr, out.get(), err.get(), 0),
               kPGPError_FileOpFailed, "cannot run " + program);
    std::size_t size = 0;
    char* text = ::gpgme_data_release_and_get_mem(out.release(), &size);
    std::string printed(text != nullptr ? text : "", size);
    ::gpgme_free(text);
    return printed;
}

// Without a newline, find() gives npos and the whole text is returned; empty text stays empty,
// which the constructor tests for.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The agent's socket as gpgconf would name it, where GPGME's own reading of gpgconf (made once a
// process) tells it: the default home's, or for any home the home itself when sockets are kept in
// their homes (no per-user folder under /run). Elsewhere a home's socket folder is named by a hash
// of its path, which only gpgconf tells.
std::optional<std::string> knownSocket(const fs::path& home) {
    const char* defaultHome = ::gpgme_get_dirinfo("homedir");
    const char* socketFolder = ::gpgme_get_dirinfo("socketdir");
    const char* defaultSocket = ::gpgme_get_dirinfo("agent-socket");
    if (defaultHome == nullptr || socketFolder == nullptr || defaultSocket == nullptr) return std::nullopt;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(home, error);
    if (error) return std::nullopt;
    if (folder == fs::weakly_canonical(defaultHome, error)) return defaultSocket;
    if (fs::path(socketFolder) == fs::path(defaultHome)) return (folder / "S.gpg-agent").string();
    return std::nullopt;
}

struct KeyInfo {
    bool known = false;
    bool cached = false;
    bool protectedKey = false;
};

// Called for each status line of the agent's reply. Returning 0 lets the transaction go on, so
// other status lines are skipped. Without a KEYINFO line, known stays false.
gpgme_error_t keyInfoLine(void* opaque, const char* status, const char* args) {
    if (std::string_view(status) != "KEYINFO" || args == nullptr) return 0;
    std::istringstream fields(args);
    std::string grip, type, serial, idstr, cached, protection;
    // For "GRIP D - - 1 P", cached reads "1" and protection "P". Fields that are not there leave
    // their strings empty, and so their flags false.
    fields >> grip >> type >> serial >> idstr >> cached >> protection;
    auto& info = *static_cast<KeyInfo*>(opaque);
    info.known = true;
    info.cached = cached == "1";
    info.protectedKey = protection == "P";
    return 0;
}

}  // namespace

GpgAgent::GpgAgent(const fs::path& home) : m_context(newContext(GPGME_PROTOCOL_ASSUAN)) {
    const std::string where = "no gpg-agent for the GnuPG home " + home.string();
    try {
        // Listing secret keys has started the agent, unless the home has none yet.
        if (const auto known = knownSocket(home); known && useSocket(*known) == 0 && answers()) return;
        const std::string socket = firstLine(gpgconf(home, {"--list-dirs", "agent-socket"}));
        if (socket.empty()) throw SdkError(kPGPError_FileOpFailed, "gpgconf names no agent socket");
        gpgmeCheck(useSocket(socket), kPGPError_FileOpFailed, "agent socket " + socket);
        if (!answers()) {
            gpgconf(home, {"--launch", "gpg-agent"});
            gpgme_error_t answered = 0;
            gpgmeCheck(::gpgme_op_assuan_transact_ext(m_context.get(), "GETINFO version", nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, &answered),
                       kPGPError_FileOpFailed, "cannot reach " + socket);
            gpgmeCheck(answered, kPGPError_FileOpFailed, "the agent at " + socket + " does not answer");
        }
    } catch (const SdkError& e) {
        throw SdkError(e.code(), where + ": " + e.what());
    }
}

gpgme_error_t GpgAgent::useSocket(const std::string& socket) {
    return ::gpgme_ctx_set_engine_info(m_context.get(), GPGME_PROTOCOL_ASSUAN, socket.c_str(), nullptr);
}

bool GpgAgent::answers() {
    gpgme_error_t answered = 0;
    return ::gpgme_op_assuan_transact_ext(m_context.get(), "GETINFO version", nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, &answered) == 0 &&
           answered == 0;
}

// Protection "P" with cached "1" gives false, "P" with cached "-" gives true, and an unprotected
// key gives false. A failed transaction also gives false.
bool GpgAgent::needsPassphrase(const std::string& keygrip) {
    KeyInfo info;
    const std::string command = "KEYINFO " + keygrip;
    gpgme_error_t answered = 0;
    const gpgme_error_t sent = ::gpgme_op_assuan_transact_ext(m_context.get(), command.c_str(), nullptr, nullptr,
                                                              nullptr, nullptr, keyInfoLine, &info, &answered);
    if (sent != 0 || answered != 0) return false;
    return info.known && info.protectedKey && !info.cached;
}

}  // namespace pgpsdk::engine
