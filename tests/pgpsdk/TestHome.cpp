// Test key ring folders and gpg.
#include "TestHome.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace pgpsdk::test {
namespace {

// Runs gpg through the shell on a temporary key ring folder and hands back what it wrote as
// strings. Each call keeps its input, output, status and error text under fixed names in a second
// folder, so calls on one object must not overlap. Key making and the two exports are built on
// that call and turn a failed run into an exception. Arguments and paths pass through single
// quotes, so it's becomes 'it'\''s' and the shell expands nothing in them.
std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// mkdtemp needs the six X at the end and replaces them in place, so after the call pattern holds
// the name of the folder it made.
std::filesystem::path makeTemporaryFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// gpg warns about a home folder that others can access, so only the owner gets rights on it.
TestHome::TestHome() : m_path(makeTemporaryFolder("pgpsdk-home-")), m_work(makeTemporaryFolder("pgpsdk-work-")) {
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
}

TestHome::~TestHome() {
    // The agent gpg starts for this folder keeps running after gpg ends, so it is stopped before
    // its folder is removed.
    const std::string kill = "gpgconf --homedir " + quoted(m_path.string()) + " --kill gpg-agent >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(kill.c_str());
    // The overloads that take an error code keep a failed removal from throwing out of the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
    std::filesystem::remove_all(m_work, error);
}

GpgResult TestHome::gpg(const std::vector<std::string>& args, std::string_view input) const {
    const auto in = m_work / "in", out = m_work / "out", status = m_work / "status", err = m_work / "err",
               printed = m_work / "printed";
    // Without input this still makes an empty file, so gpg meets the end of its input instead of
    // waiting on the test's own stdin.
    writeFile(in, input);
    std::error_code error;
    // Output left by an earlier call would pass the exists test below and be returned as the
    // result of this one.
    std::filesystem::remove(out, error);
    // Loopback mode lets gpg take the passphrase from the --passphrase argument of the callers
    // instead of opening a pinentry dialog.
    std::string command = "gpg --homedir " + quoted(m_path.string()) +
                          " --batch --yes --no-tty --pinentry-mode loopback --no-auto-key-retrieve --status-file " +
                          quoted(status.string()) + " -o " + quoted(out.string());
    for (const auto& arg : args) command.append(" ").append(quoted(arg));
    command += " <" + quoted(in.string()) + " >" + quoted(printed.string()) + " 2>" + quoted(err.string());
    const int raw = std::system(command.c_str());
    GpgResult result;
    // system returns a wait status, not the exit code. A shell ended by a signal gives -1, which
    // callers treat like any other nonzero code.
    result.exitCode = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Commands that list (--list-packets) print instead of writing the -o file.
    result.output = std::filesystem::exists(out) ? readFile(out) : readFile(printed);
    result.status = readFile(status);
    result.messages = readFile(err);
    return result;
}

std::string TestHome::makeKey(const std::string& userId, const std::string& passphrase, const std::string& algorithm,
                              const std::string& expiry) const {
    const GpgResult made = gpg({"--passphrase", passphrase, "--quick-gen-key", userId, algorithm, "default", expiry});
    if (made.exitCode != 0) throw std::runtime_error("gpg key generation failed: " + made.messages);
    const auto at = made.status.find("KEY_CREATED ");
    if (at == std::string::npos) throw std::runtime_error("gpg made no key: " + made.status);
    // The text starts at the keyword, so the three reads take KEY_CREATED, a letter for the kind
    // of key, and the fingerprint.
    std::istringstream fields(made.status.substr(at));
    std::string tag, kind, fingerprint;
    fields >> tag >> kind >> fingerprint;
    return fingerprint;
}

void TestHome::exportSecretKey(const std::string& fingerprint, const std::string& passphrase) const {
    const GpgResult exported = gpg({"--passphrase", passphrase, "--export-secret-keys", fingerprint});
    // The output is tested as well, because a run that exports nothing need not end with an error
    // code.
    if (exported.exitCode != 0 || exported.output.empty()) throw std::runtime_error("export failed: " + exported.messages);
    // Appending keeps the keys exported before: binary OpenPGP keys written one after the other
    // form one key ring.
    std::ofstream out(m_path / "secring.gpg", std::ios::binary | std::ios::app);
    out << exported.output;
}

void TestHome::exportOwnerTrust() const {
    const GpgResult exported = gpg({"--export-ownertrust"});
    if (exported.exitCode != 0) throw std::runtime_error("owner trust export failed: " + exported.messages);
    // This replaces the whole file, so keys made after the call are missing from it until it is
    // called again.
    writeFile(m_path / "ownertrust.txt", exported.output);
}

}  // namespace pgpsdk::test
