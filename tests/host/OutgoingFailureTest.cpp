// The composer's PGP commands when they cannot or may not finish, through the real host and
// plug-in: the composer keeps its message exactly, nothing is handed back, no message is shown,
// the window is usable and the next job is accepted; a cancelled dialog leaves the PGP/MIME
// choice of the last job that got past its dialogs.
#include <gtest/gtest.h>

#include <functional>

#include "Drafts.h"
#include "OutgoingHost.h"
#include "pgpsdk/ScriptedDialogs.h"

namespace b2host {
namespace {

using test::Job;
using test::OutgoingHost;
using test::curveKeys;

// Runs composer commands that have to fail, then looks at the composer and at what the next job
// does. An Answers function installs a dialog provider in an OutgoingHost, either with scripted
// replies or with batch answers for one passphrase. It has to be called after the host is built,
// because the constructor installs batch answers of its own, and before run(). The first test
// takes a new host for each case and job; the second keeps one host and one provider, so that what
// a job leaves behind reaches the next.
std::string draftWith(const std::string& fields) {
    return fields + "Subject: s\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nHi\r\n";
}

const std::string kAliceToBob = draftWith("From: Alice <alice@example.org>\r\nTo: bob@example.org\r\n");

using Answers = std::function<void(OutgoingHost&)>;

// The script is captured by value because the returned function outlives the argument. Each call
// makes new dialogs, so the second job of a case does not find replies used up by the first.
Answers scripted(const std::function<void(pgpsdk::ScriptedDialogs&)>& script) {
    return [script](OutgoingHost& outgoing) {
        auto dialogs = std::make_shared<pgpsdk::ScriptedDialogs>();
        script(*dialogs);
        outgoing.answerWith(dialogs);
    };
}

Answers batchWith(const std::string& passphrase) {
    return [passphrase](OutgoingHost& outgoing) { outgoing.answerInBatch(passphrase); };
}

TEST(OutgoingFailure, AJobThatFailsLeavesTheComposerAsItWasAndTheNextJobIsAccepted) {
    const Answers alice = batchWith(curveKeys().person("alice").passphrase);
    const struct {
        const char* what;
        std::string draft;
        // The jobs the case must stop: a From or passphrase problem concerns signing, a recipient
        // problem encrypting, and SignAndEncrypt meets both.
        std::vector<Job> jobs;
        Answers answers;
    } cases[] = {
        {"no From field", draftWith("To: bob@example.org\r\n"), {Job::Sign, Job::SignAndEncrypt}, alice},
        {"no address in From",
         draftWith("From: Alice <>\r\nTo: bob@example.org\r\n"),
         {Job::Sign, Job::SignAndEncrypt},
         alice},
        {"no recipient field", draftWith("From: alice@example.org\r\n"), {Job::Encrypt, Job::SignAndEncrypt}, alice},
        {"only separators for recipients",
         draftWith("From: alice@example.org\r\nTo: , ;\r\nCc:  \r\nBcc: ;,\r\n"),
         {Job::Encrypt, Job::SignAndEncrypt},
         alice},
        {"no key for any recipient",
         draftWith("From: alice@example.org\r\nTo: Dave <dave@example.org>\r\n"),
         {Job::Encrypt, Job::SignAndEncrypt},
         alice},
        {"recipient dialog cancelled",
         kAliceToBob,
         {Job::Encrypt, Job::SignAndEncrypt},
         scripted([](pgpsdk::ScriptedDialogs& d) { d.cancelRecipients(); })},
        {"no recipient chosen",
         kAliceToBob,
         {Job::Encrypt, Job::SignAndEncrypt},
         scripted([](pgpsdk::ScriptedDialogs& d) {
             // The later dialogs have good answers ready, so it is the empty choice that ends the
             // job and not a missing reply.
             d.answerRecipients({});
             d.answerSigningKey(0);
             d.answerPassphrase("alice pass");
         })},
        {"signing dialog cancelled",
         kAliceToBob,
         {Job::Sign, Job::SignAndEncrypt},
         scripted([](pgpsdk::ScriptedDialogs& d) {
             // Job::Sign opens no recipient dialog and leaves this reply unused; SignAndEncrypt
             // needs it to get as far as the signing dialog.
             d.answerRecipients({0});
             d.cancelSigningKey();
         })},
        {"passphrase dialog cancelled",
         kAliceToBob,
         {Job::Sign, Job::SignAndEncrypt},
         scripted([](pgpsdk::ScriptedDialogs& d) {
             d.answerRecipients({0});
             d.answerSigningKey(0);
             d.cancelPassphrase();
         })},
        {"wrong passphrase three times", kAliceToBob, {Job::Sign, Job::SignAndEncrypt}, batchWith("not alice's")},
        {"no secret key for From",
         draftWith("From: bob@example.org\r\nTo: carol@example.org\r\n"),
         {Job::Sign, Job::SignAndEncrypt},
         alice},
    };
    for (const auto& c : cases) {
        for (const Job job : c.jobs) {
            SCOPED_TRACE(std::string(c.what) + ", job " + std::to_string(static_cast<UINT>(job)));
            OutgoingHost outgoing(curveKeys());
            c.answers(outgoing);
            const auto outcome = outgoing.run(c.draft, job);
            EXPECT_EQ(outcome.result, Host::CommandResult::Failed);
            // The draft must come back byte for byte, not just with the same meaning.
            EXPECT_EQ(outcome.source, c.draft);
            EXPECT_TRUE(outcome.enabled);
            EXPECT_EQ(outgoing.statusLines(), "");
            // Replaces the failing answers in the same host. The good draft then has to go
            // through, which it could not if the failed job still counted as running.
            alice(outgoing);
            EXPECT_EQ(outgoing.run(kAliceToBob, job).result, Host::CommandResult::WroteBack)
                << "the busy flag was not freed";
        }
    }
}

// Each dialog opens with the box as the last job that got past its dialogs left it.
TEST(OutgoingFailure, ACancelledJobLeavesThePgpMimeChoiceAsItWas) {
    OutgoingHost outgoing(curveKeys());
    auto dialogs = std::make_shared<pgpsdk::ScriptedDialogs>();
    outgoing.answerWith(dialogs);
    // Unticks the box and finishes the job, so this is the choice that the later dialogs have to
    // open with.
    dialogs->answerRecipients({0}, false);
    EXPECT_EQ(outgoing.run(kAliceToBob, Job::Encrypt).result, Host::CommandResult::WroteBack);
    dialogs->cancelSigningKey();
    EXPECT_EQ(outgoing.run(kAliceToBob, Job::Sign).result, Host::CommandResult::Failed);
    // Its recipient dialog is answered with the box ticked, but its signing dialog is cancelled.
    dialogs->answerRecipients({0}, true);
    dialogs->cancelSigningKey();
    EXPECT_EQ(outgoing.run(kAliceToBob, Job::SignAndEncrypt).result, Host::CommandResult::Failed);
    dialogs->cancelRecipients();
    EXPECT_EQ(outgoing.run(kAliceToBob, Job::Encrypt).result, Host::CommandResult::Failed);

    std::vector<bool> opened;
    for (const auto& dialog : dialogs->asked()) {
        // The signing dialog of SignAndEncrypt has no box, as the recipient dialog before it
        // already asked, so it adds no entry.
        if (dialog.checkbox) opened.push_back(dialog.checkbox->ticked);
    }
    // Four entries, one for each job. The box starts ticked, and the first job leaves it unticked
    // for the other three. The last false is the telling one: the third job ticked the box but was
    // cancelled at its signing dialog, so its tick must not be kept.
    EXPECT_EQ(opened, (std::vector<bool>{true, false, false, false}));
}

}  // namespace
}  // namespace b2host
