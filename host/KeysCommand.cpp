// Listing and importing keys, and giving them owner trust.
#include "KeysCommand.h"

#include <ostream>

#include "HostSession.h"
#include "UsageError.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/KeyText.h"
#include "pgpsdk/SdkError.h"
#include "pgpsdk/ShellQuote.h"

namespace b2host {

namespace {

// "1 new key", "2 new keys".
std::string counted(std::size_t count, const char* one, const char* many) {
    // The number is always printed, so only a count of exactly 1 takes the singular and 0 gives "0
    // new keys". The caller has to drop a zero count itself, as tell() does.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The line a key is shown by: key ID and the user ID it is known by.
std::string keyLine(const pgpsdk::KeyListing& key) {
    // Only the first user ID is shown, and a key that has none is shown by its key ID alone. User
    // IDs come out of key material, so they pass through printable() before they reach a terminal.
    std::string line = key.keyId;
    if (!key.userIds.empty()) line.append(" ").append(pgpsdk::printable(key.userIds.front()));
    return line;
}

// Keys go to io.out and every remark to io.err, so piped output holds key lines alone. A missing
// folder returns 1, while a folder without keys is still a successful listing and returns 0.
int list(const pgpsdk::KeyRing& ring, CommandIo& io) {
    std::error_code error;
    // The overload with an error_code does not throw: a folder that cannot be examined gives false
    // and is reported like a missing one.
    if (!std::filesystem::is_directory(ring.folder(), error)) {
        io.err << "b2host: there is no key ring folder " << pgpsdk::printable(ring.folder().string()) << '\n';
        return 1;
    }
    const pgpsdk::KeyRingContents contents = ring.contents();
    if (contents.keys.empty()) io.err << "b2host: no keys in " << pgpsdk::printable(ring.folder().string()) << '\n';
    for (const pgpsdk::KeyListing& key : contents.keys) {
        io.out << key.keyId << "  trust " << pgpsdk::trustName(key.ownerTrust) << (key.ownKey ? "  own key" : "")
               << (key.canSign ? "  sign" : "") << (key.canEncrypt ? "  encrypt" : "") << (key.revoked ? "  revoked" : "")
               << (key.expired ? "  expired" : "") << '\n';
        // userIds and userIdValidity are read by the same index, so the listing must carry a
        // validity for each user ID.
        for (std::size_t i = 0; i < key.userIds.size(); ++i) {
            io.out << "    [" << pgpsdk::validityWord(key.userIdValidity[i]) << "] " << pgpsdk::printable(key.userIds[i])
                   << '\n';
        }
    }
    // Notices are printed after the keys and leave the result at 0.
    for (const std::string& notice : contents.notices) io.err << "b2host: " << pgpsdk::printable(notice) << '\n';
    return 0;
}

// "FILE: 1 new key, 2 keys updated", then a line for each key new or changed, and for each new
// secret key the command that makes it the user's own.
void tell(const std::string& file, const pgpsdk::ImportSummary& summary, const pgpsdk::KeyRing& ring, std::ostream& out) {
    std::size_t added = 0, updated = 0;
    for (const auto& key : summary.keys) {
        // A new key counts as added even when changed is set too, so no key is counted twice.
        if (key.isNew) ++added;
        else if (key.changed) ++updated;
    }
    std::string parts;
    // Joins the counts that are not zero. With 1 new, 0 updated and 2 unchanged keys the line
    // reads "1 new key, 2 already in the key ring".
    const auto part = [&](std::size_t count, const std::string& text) {
        if (count > 0) parts += (parts.empty() ? "" : ", ") + text;
    };
    part(added, counted(added, "new key", "new keys"));
    part(updated, counted(updated, "key updated", "keys updated"));
    // The number is left out only when the file held a single key and that key was known: 1 of 1
    // gives "already in the key ring", 1 of 3 gives "1 already in the key ring".
    part(summary.unchanged, summary.unchanged == summary.keys.size() && summary.unchanged == 1
                                ? std::string("already in the key ring")
                                : std::to_string(summary.unchanged) + " already in the key ring");
    out << pgpsdk::printable(file) << ": " << parts << '\n';
    for (const auto& key : summary.keys) {
        if (!key.changed) continue;
        out << "  " << keyLine(key.key) << (key.secretKeyNew ? " (with its secret key)" : "") << '\n';
        // A key that already counts as the user's own needs no hint.
        if (key.secretKeyNew && !key.key.ownKey) {
            // The folder is quoted for the shell, so a path with a space stays one argument when
            // the user pastes the command.
            out << "  if this secret key is your own, say so: b2host --homedir "
                << pgpsdk::printable(pgpsdk::shellQuoted(ring.folder().string())) << " keys trust " << key.key.keyId
                << " ultimate\n";
        }
    }
}

int import(pgpsdk::KeyRing& ring, const std::vector<std::string>& files, CommandIo& io) {
    // Checked before the first file is opened, so a refused import leaves the ring as it was.
    if (ring.isGnupgHome() && !ring.keptByGnupg()) {
        io.err << "b2host: " << pgpsdk::printable(ring.folder().string())
               << " is a GnuPG 2 home, whose keys gpg keeps, read here by librnp: import with gpg --homedir "
               << pgpsdk::printable(pgpsdk::shellQuoted(ring.folder().string())) << " --import FILE...\n";
        return 1;
    }
    // A file that fails with an SdkError does not stop the ones after it. If the second of three
    // fails, the first and third are still imported and the command returns 1.
    bool failed = false;
    for (const std::string& file : files) {
        try {
            tell(file, ring.importFile(file), ring, io.out);
        } catch (const pgpsdk::SdkError& e) {
            io.err << "b2host: " << pgpsdk::printable(file) << ": " << pgpsdk::printable(e.what()) << '\n';
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

int trust(pgpsdk::KeyRing& ring, const std::vector<std::string>& arguments, CommandIo& io) {
    // The action word is itself arguments[0], so KEYID is [1] and the level [2]. Wrong usage
    // throws before the ring is asked for anything; an SdkError from the ring becomes one line on
    // io.err and the result 1.
    if (arguments.size() != 3) throw UsageError("keys trust wants a KEYID and ultimate, full, marginal, never or unknown");
    const auto level = pgpsdk::trustNamed(arguments[2]);
    if (!level) throw UsageError("keys trust takes ultimate, full, marginal, never or unknown, not '" + arguments[2] + "'");
    try {
        const pgpsdk::KeyListing key = ring.setOwnerTrust(arguments[1], *level);
        // Prints the trust from the listing the ring returned, not the level that was asked for.
        io.out << keyLine(key) << ": owner trust " << pgpsdk::trustName(key.ownerTrust) << '\n';
        return 0;
    } catch (const pgpsdk::SdkError& e) {
        io.err << "b2host: " << pgpsdk::printable(e.what()) << '\n';
        return 1;
    }
}

}  // namespace

int KeysCommand::run(const HostOptions& options, CommandIo& io) {
    const std::vector<std::string>& arguments = options.arguments;
    // Without arguments the command lists.
    const std::string action = arguments.empty() ? "list" : arguments.front();
    pgpsdk::KeyRing ring(SessionSettings::keyRingFolderOf(options));
    // "list" with anything after it fails this test, matches neither of the next actions and so
    // ends in the usage error below.
    if (action == "list" && arguments.size() <= 1) return list(ring, io);
    if (action == "trust") return trust(ring, arguments, io);
    if (action != "import") throw UsageError("keys takes list, import FILE... or trust KEYID LEVEL");
    if (arguments.size() < 2) throw UsageError("keys import wants at least one FILE");
    // Hands on the arguments without the leading "import", which would otherwise be taken for a
    // file name.
    return import(ring, {arguments.begin() + 1, arguments.end()}, io);
}

}  // namespace b2host
