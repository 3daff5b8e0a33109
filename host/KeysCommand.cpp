// Listing and importing keys.
#include "KeysCommand.h"

#include <ostream>

#include "HostSession.h"
#include "UsageError.h"
#include "pgpsdk/KeyRing.h"

namespace b2host {

namespace {

const char* validityName(int validity) {
    switch (validity) {
    case 1:
        return "invalid";
    case 2:
        return "marginal";
    case 3:
        return "complete";
    default:
        return "unknown";
    }
}

void list(const pgpsdk::KeyRing& ring, std::ostream& out) {
    for (const pgpsdk::KeyListing& key : ring.list()) {
        out << key.keyId << "  validity " << validityName(key.validity) << (key.ownKey ? "  own key" : "")
            << (key.canSign ? "  sign" : "") << (key.canEncrypt ? "  encrypt" : "") << (key.revoked ? "  revoked" : "")
            << (key.expired ? "  expired" : "") << '\n';
        for (const std::string& userId : key.userIds) out << "    " << userId << '\n';
    }
}

}  // namespace

int KeysCommand::run(const HostOptions& options, CommandIo& io) {
    const std::string action = options.arguments.empty() ? "list" : options.arguments.front();
    const pgpsdk::KeyRing ring(SessionSettings::keyRingFolderOf(options));
    if (action == "list" && options.arguments.size() <= 1) {
        list(ring, io.out);
        return 0;
    }
    if (action != "import") throw UsageError("keys takes list or import FILE...");
    if (options.arguments.size() < 2) throw UsageError("keys import wants at least one FILE");
    pgpsdk::KeyRing writable(ring.folder());
    for (size_t i = 1; i < options.arguments.size(); ++i) {
        const std::string& file = options.arguments[i];
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) throw UsageError("cannot read " + file);
        const pgpsdk::ImportSummary summary = writable.importFile(file);
        io.out << file << ": " << summary.publicKeys << " public, " << summary.secretKeys << " secret keys\n";
    }
    return 0;
}

}  // namespace b2host
