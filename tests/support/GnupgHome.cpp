// Test GnuPG homes.
#include "GnupgHome.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pgpsdk/ShellQuote.h"

namespace testsupport {
namespace {

using pgpsdk::shellQuoted;

// Turns a nonzero exit into an exception carrying gpg's own messages, for steps a test cannot go
// on without. gpg() itself only reports the exit code, so that a test can also examine a run that
// fails.
GpgRun succeeded(GpgRun run, const std::string& what) {
    if (run.exitCode != 0) throw std::runtime_error("gpg could not " + what + ": " + run.messages);
    return run;
}

}  // namespace

std::filesystem::path makeTemporaryFolder(const std::string& prefix) {
    // mkdtemp writes the unique name over the six X's in place, so it needs this modifiable
    // string; the folder it makes is open to its owner alone.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void copyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
        // The path below from is rebuilt below to. The iterator gives a folder before its
        // contents, so the target folder exists by the time a file is copied into it.
        const auto target = to / std::filesystem::relative(entry.path(), from);
        if (entry.is_directory()) {
            std::filesystem::create_directories(target);
            // Replaces the source folder's permissions: the owner must be able to write the files
            // that follow, even when the source is read-only.
            std::filesystem::permissions(target, std::filesystem::perms::owner_all);
        } else if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
        }
    }
}

GnupgHome::GnupgHome() : m_path(makeTemporaryFolder("gnupg-home-")), m_work(makeTemporaryFolder("gnupg-work-")) {
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
}

// Delegating first makes both folders and completes the object in the language's sense, so the
// destructor still removes them if the copy throws.
GnupgHome::GnupgHome(const std::filesystem::path& copyOf) : GnupgHome() {
    copyTree(copyOf, m_path);
}

GnupgHome::~GnupgHome() {
    // The agent is ended before its home is deleted from under it. The removals take an error_code
    // so that a failure does not throw out of the destructor.
    stopAgent();
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
    std::filesystem::remove_all(m_work, error);
}

void GnupgHome::stopAgent() const {
    const std::string kill = "gpgconf --homedir " + shellQuoted(m_path.string()) + " --kill gpg-agent >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(kill.c_str());
}

// Runs gpg through the shell with its streams in files of m_work. Each call overwrites the files
// of the one before, so two calls on one home must not overlap; the results are read into strings
// before returning.
GpgRun GnupgHome::gpg(const std::vector<std::string>& args, std::string_view input) const {
    const auto in = m_work / "in", out = m_work / "out", status = m_work / "status", err = m_work / "err",
               printed = m_work / "printed";
    writeFile(in, input);
    std::error_code error;
    // Clears the output of an earlier run, because the file's existence is what later decides
    // between it and the printed text. The error is ignored, as there is often no such file.
    std::filesystem::remove(out, error);
    // Loopback mode lets a passphrase come from the arguments instead of a prompt. The caller's
    // arguments go last, so that these options stand before its command, and each is quoted to
    // reach gpg as one word.
    std::string command = "gpg --homedir " + shellQuoted(m_path.string()) +
                          " --batch --yes --no-tty --pinentry-mode loopback --no-auto-key-retrieve --status-file " +
                          shellQuoted(status.string()) + " -o " + shellQuoted(out.string());
    for (const auto& arg : args) command += " " + shellQuoted(arg);
    command += " <" + shellQuoted(in.string()) + " >" + shellQuoted(printed.string()) +
               " 2>" + shellQuoted(err.string());
    const int raw = std::system(command.c_str());
    GpgRun run;
    // system gives a wait status, not the exit code itself, so the code is extracted; -1 stands
    // for a shell that did not exit normally.
    run.exitCode = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Commands that list (--list-packets) print instead of writing the -o file.
    run.output = std::filesystem::exists(out) ? readFile(out) : readFile(printed);
    run.status = readFile(status);
    run.messages = readFile(err);
    return run;
}

GpgRun GnupgHome::verifyDetached(std::string_view signature, std::string_view data) const {
    // Standard input carries the data, named by "-", so the signature needs a file of its own,
    // under a name that gpg() does not overwrite.
    const auto file = m_work / "signature";
    writeFile(file, signature);
    return gpg({"--verify", file.string(), "-"}, data);
}

std::string GnupgHome::makeKey(const std::string& userId, const std::string& passphrase, const std::string& algorithm,
                               const std::string& preferences) const {
    std::vector<std::string> args = {"--passphrase", passphrase};
    // Options must come before --quick-gen-key and its operands, so the preferences are added
    // first; empty ones leave gpg its defaults.
    if (!preferences.empty()) args.insert(args.end(), {"--default-preference-list", preferences});
    args.insert(args.end(), {"--quick-gen-key", userId, algorithm, "default", "never"});
    const GpgRun made = succeeded(gpg(args), "make a key for " + userId);
    const auto at = made.status.find("KEY_CREATED ");
    if (at == std::string::npos) throw std::runtime_error("gpg made no key for " + userId);
    // Reading starts at the tag: "KEY_CREATED B 0123..." gives the tag, the kind "B" and then the
    // fingerprint.
    std::istringstream fields(made.status.substr(at));
    std::string tag, kind, fingerprint;
    fields >> tag >> kind >> fingerprint;
    return fingerprint;
}

void GnupgHome::certify(const std::string& signer, const std::string& passphrase, const std::string& target) const {
    // The passphrase unlocks the signer's key, chosen with -u; the target's secret key is not
    // needed.
    succeeded(gpg({"--passphrase", passphrase, "-u", signer, "--quick-sign-key", target}), "certify " + target);
}

// With no fingerprints gpg gets a bare --export, which means every public key in the home.
std::string GnupgHome::exportPublic(const std::vector<std::string>& fingerprints) const {
    std::vector<std::string> args = {"--export"};
    args.insert(args.end(), fingerprints.begin(), fingerprints.end());
    return succeeded(gpg(args), "export public keys").output;
}

std::string GnupgHome::exportSecret(const std::string& fingerprint, const std::string& passphrase) const {
    return succeeded(gpg({"--passphrase", passphrase, "--export-secret-keys", fingerprint}), "export " + fingerprint)
        .output;
}

void GnupgHome::exportSecretToSecring(const std::string& fingerprint, const std::string& passphrase) const {
    const std::string secret = exportSecret(fingerprint, passphrase);
    // An exit code of 0 does not by itself show that a key came out, so the output is checked as
    // well.
    if (secret.empty()) throw std::runtime_error("gpg exported no secret key for " + fingerprint);
    // Appending lets several calls build one ring, as exported keys may simply follow one another.
    // Calling twice for one key stores it twice.
    std::ofstream out(m_path / "secring.gpg", std::ios::binary | std::ios::app);
    out << secret;
}

void GnupgHome::exportOwnerTrust() const {
    // Replaces the file with the trust as it is now, so keys made afterwards need another call.
    writeFile(m_path / "ownertrust.txt", succeeded(gpg({"--export-ownertrust"}), "export the owner trust").output);
}

}  // namespace testsupport
