// The commands that run one of the plug-in's menu items on a mail file: encrypt, sign and
// sign-encrypt in a composer on the draft, decrypt-mime and decrypt-inline in the main window
// on the mail made current. The result is written only when the job handed one back.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "HostCommand.h"

namespace b2host {

class HostSession;

class MailJobCommand final : public HostCommand {
public:
    enum class Result { ComposerMessage, TempMessage, ViewText };
    struct Job {
        const char* name;
        UINT caption;  // the string id of the plug-in's menu caption
        bool inComposer;
        Result result;
    };

    explicit MailJobCommand(const Job& job) : m_job(job) {}
    int run(const HostOptions& options, CommandIo& io) override;

    static const Job* find(const std::string& name);

    // Runs the job on the mail in an open session; the result text when one was handed back,
    // else none and why on a line of err.
    static std::optional<std::string> runJob(HostSession& session, const Job& job, std::string mail,
                                             std::ostream& err);
    // The same, with why there is no result in whyNot.
    static std::optional<std::string> runJob(HostSession& session, const Job& job, std::string mail,
                                             std::string& whyNot);

private:
    const Job& m_job;
};

}  // namespace b2host
