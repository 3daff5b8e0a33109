// One PGP/MIME reading job through the host, in-process: one host with the plug-in loaded for the
// whole process, the fuzz key ring, passphrases answered without a prompt.
#include "DecryptMimeCheck.h"

#include <memory>
#include <ostream>

#include "FuzzKeyRing.h"
#include "HostSession.h"
#include "MailJobCommand.h"
#include "pgpsdk/BatchDialogs.h"

namespace {

b2host::SessionSettings settings() {
    b2host::SessionSettings settings;
    settings.keyRingFolder = FuzzKeyRing::shared().folder();
    // Signature results go to PGP's log; a long run must not fill a disk with them.
    settings.logFile = "/dev/null";
    pgpsdk::GivenAnswers given;
    given.passphrase = pgpsdk::Passphrase(FuzzKeyRing::shared().passphrase());
    settings.dialogs = std::make_shared<pgpsdk::BatchDialogs>(std::move(given));
    return settings;
}

b2host::HostSession& session() {
    // What the host and the SDK layer say for the user is not looked at.
    static std::ostream nowhere(nullptr);
    static b2host::HostSession session(settings(), nowhere);
    return session;
}

}  // namespace

std::string DecryptMimeFault(std::string_view input) {
    b2host::HostSession& host = session();
    b2host::MailStore& store = host.host().store();
    const std::string mail(input);
    const std::string id = store.add(mail);
    store.setCurrent(id);
    store.setSource(b2host::MailStore::kTempId, "");
    const std::string caption = host.plugIn().text(b2host::MailJobCommand::find("decrypt-mime")->caption);
    const auto result = host.host().runMenuItem(host.host().mainWindow(), caption);
    const auto after = store.sourceCopy(id);
    const auto written = store.takeSource(b2host::MailStore::kTempId);
    store.remove(id);
    if (after != mail) return "the mail changed";
    switch (result) {
        case b2host::Host::CommandResult::WroteBack:
            return written && !written->empty() ? "" : "an empty result written back";
        case b2host::Host::CommandResult::Failed:
            return written && !written->empty() ? "a result written by a job that failed" : "";
        default:
            return "the job did not run";
    }
}
