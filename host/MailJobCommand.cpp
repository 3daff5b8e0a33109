// Running a plug-in command on a mail and writing what it handed back.
#include "MailJobCommand.h"

#include <ostream>

#include "HostSession.h"
#include "MailFiles.h"

namespace b2host {

namespace {

const MailJobCommand::Job kJobs[] = {
    {"encrypt", 40, true, MailJobCommand::Result::ComposerMessage},
    {"sign", 41, true, MailJobCommand::Result::ComposerMessage},
    {"sign-encrypt", 42, true, MailJobCommand::Result::ComposerMessage},
    {"decrypt-mime", 46, false, MailJobCommand::Result::TempMessage},
    {"decrypt-inline", 47, false, MailJobCommand::Result::ViewText},
};

const char* whyNoResult(Host::CommandResult result) {
    switch (result) {
    case Host::CommandResult::NoSuchItem:
        return "the plug-in has no menu item for this command";
    case Host::CommandResult::NotStarted:
        return "the plug-in started no job";
    case Host::CommandResult::Refused:
        return "another PGP job runs";
    case Host::CommandResult::Failed:
    case Host::CommandResult::WroteBack:
        break;
    }
    return "the job ended without a result (failed, cancelled, or nothing to decrypt or verify)";
}

}  // namespace

const MailJobCommand::Job* MailJobCommand::find(const std::string& name) {
    for (const Job& job : kJobs) {
        if (name == job.name) return &job;
    }
    return nullptr;
}

// The mail moves into the host and the result out of it: a large mail is held as few times as
// the job needs.
std::optional<std::string> MailJobCommand::runJob(HostSession& session, const Job& job, std::string mail,
                                                  std::ostream& err) {
    const unsigned linesBefore = session.reportedLines();
    std::string whyNot;
    auto result = runJob(session, job, std::move(mail), whyNot);
    // One line says why a job gave no result: the SDK layer's own, when it said why.
    if (!result && session.reportedLines() == linesBefore) err << "b2host: " << whyNot << '\n';
    return result;
}

std::optional<std::string> MailJobCommand::runJob(HostSession& session, const Job& job, std::string mail,
                                                  std::string& whyNot) {
    Host& host = session.host();
    const std::string caption = session.plugIn().text(job.caption);
    std::optional<std::string> shown;
    // The job's composer and mail go with the job: a session that runs many keeps none of them.
    if (job.inComposer) {
        ComposerWindow& composer = host.openComposer(std::move(mail));
        const Host::CommandResult result = host.runMenuItem(composer, caption);
        if (result == Host::CommandResult::WroteBack) shown = composer.message().takeSource();
        else whyNot = whyNoResult(result);
        host.closeComposer(composer);
        return shown;
    }
    const std::string id = host.store().add(std::move(mail));
    host.store().setCurrent(id);
    const Host::CommandResult result = host.runMenuItem(host.mainWindow(), caption);
    if (result != Host::CommandResult::WroteBack) whyNot = whyNoResult(result);
    else if (job.result == Result::TempMessage) shown = host.store().takeSource(MailStore::kTempId);
    else shown = std::string(host.viewText());
    host.store().setCurrent("");
    host.store().remove(id);
    return shown;
}

int MailJobCommand::run(const HostOptions& options, CommandIo& io) {
    const bool composerJob = m_job.inComposer;
    const CommandOptions own = CommandOptions::parse(
        options.arguments, composerJob ? std::vector<std::string>{"--inline", "--in", "--out"}
                                       : std::vector<std::string>{"--in", "--out"});
    // A composer's draft is replaced by the job's result.
    std::string mail = MailFiles::read(own.in, io.in, composerJob);
    MailFiles::checkOutput(own.out);
    HostSession session(SessionSettings::fromOptions(options, own.inlineText), io.err);
    const auto result = runJob(session, m_job, std::move(mail), io.err);
    if (!result) return 1;
    MailFiles::write(own.out, io.out, *result);
    return 0;
}

}  // namespace b2host
