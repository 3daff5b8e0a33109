// The terminal dialogs on a pseudo-terminal: the dialog runs on its own thread (or, where a
// signal ends it, in a child process) while the test reads what it shows and types answers.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "FakePinentry.h"
#include "pgpsdk/TerminalDialogs.h"

using namespace pgpsdk;

namespace {

// Drives TerminalDialogs through a pseudo-terminal: the dialog opens the slave side by name, while
// the test holds the master side and plays both screen and keyboard. A typical test starts the
// dialog with run(), calls waitFor() until a prompt has appeared, answers with type(), and
// collects the result from the future. Waiting for the prompt before typing keeps the two sides in
// step. The signal tests fork instead, since a signal may end the whole process. The candidates
// differ in validity and secret key, and one carries escape sequences in its user ID.
const std::vector<KeyCandidate> kCandidates = {
    {"Ann <ann@example.org>", "0x1111111111111111", 3, false, "ann@example.org", ""},
    {"Ben \x1b[31mred\x1b[0m <ben@example.org>", "0x2222222222222222", 2, true, "ben@example.org", ""},
    {"Cy <cy@example.org>", "0x3333333333333333", 0, true, "cy@example.org", ""},
};
// Has to stay below kCandidates: globals of one source file are initialised in the order of their
// definitions.
const RecipientRequest kRecipients{kCandidates, {"ann@example.org", "ben@example.org", "cy@example.org"}};

class TerminalDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[128] = {};
        ASSERT_EQ(::openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        m_name = name;
    }

    void TearDown() override {
        hangUp();
        if (m_slave >= 0) ::close(m_slave);
    }

    // Shared ownership lets the lambda given to run() hold the provider for as long as the dialog
    // runs on the other thread.
    std::shared_ptr<TerminalDialogs> dialogs(std::filesystem::path pinentry = {}, bool inlineText = false) {
        TerminalSettings settings;
        settings.terminal = m_name;
        settings.pinentry = std::move(pinentry);
        settings.given.inlineText = inlineText;
        return std::make_shared<TerminalDialogs>(std::move(settings));
    }

    template <class Dialog>
    static auto run(Dialog dialog) {
        // The async policy forces a real thread; a deferred call would not start before get(), and
        // waitFor() would find no prompt. The future's destructor waits for the dialog to end, so
        // a test that leaves early still blocks until it does.
        return std::async(std::launch::async, std::move(dialog));
    }

    // What the terminal showed up to and including text (without the CRs the terminal adds).
    // On a timeout the terminal is hung up, so that the dialog ends and the test goes on.
    std::string waitFor(std::string_view text) {
        // One deadline for the whole wait. The time left is worked out anew on each round, so
        // output that trickles in cannot stretch the 20 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // An earlier read may already have brought in the text, in which case nothing is read at
        // all.
        while (m_master >= 0 && m_shown.find(text) == std::string::npos) {
            struct pollfd ready {m_master, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
            char bytes[512];
            const ssize_t got = ::read(m_master, bytes, sizeof bytes);
            if (got <= 0) break;
            for (const char c : std::string_view(bytes, static_cast<std::size_t>(got)))
                if (c != '\r') m_shown += c;
        }
        const std::size_t at = m_shown.find(text);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the terminal never showed \"" << text << "\"; it showed:\n" << m_shown;
            hangUp();
            // Hands back what was shown and empties the buffer, so that later waits do not search
            // the old output again.
            return std::exchange(m_shown, {});
        }
        // Output after the text stays in m_shown for the next call. Each wait therefore sees what
        // came since the previous match, and waiting for "Choice: " twice needs two prompts.
        std::string shown = m_shown.substr(0, at + text.size());
        m_shown.erase(0, at + text.size());
        return shown;
    }

    void type(std::string_view keys) {
        // After a hang-up there is nothing to type into. waitFor() has reported the failure by
        // then, so this adds no second one.
        if (m_master >= 0) {
            ASSERT_EQ(::write(m_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        }
    }

    // The modes belong to the terminal and not to a descriptor, so the slave held here shows what
    // the dialog set through its own.
    bool echoing() const {
        struct termios modes {};
        ::tcgetattr(m_slave, &modes);
        return (modes.c_lflag & ECHO) != 0;
    }

    void hangUp() {
        if (m_master >= 0) ::close(m_master);
        // Marks the master as closed, since both waitFor() and TearDown() may hang up and a second
        // close could hit a reused descriptor.
        m_master = -1;
    }

    int m_master = -1;
    int m_slave = -1;
    std::string m_name;
    std::string m_shown;
    TempDir m_dir;
};

DialogCheckbox pgpMimeBox(bool ticked) {
    return {"PGP/MIME_RFC2015", "", ticked};
}

}  // namespace

// Keys whose user ID is not valid start unchosen and say why; the user may still tick them.
TEST_F(TerminalDialogsTest, RecipientsShowTheirValidityAndOnlyValidOnesStartChosen) {
    // The box lives on the dialog's thread and its final state travels back with the choice, so
    // the test thread shares no variable with the dialog.
    auto answer = run([provider = dialogs()] {
        DialogCheckbox box = pgpMimeBox(true);
        auto chosen = provider->chooseRecipients(kRecipients, &box);
        return std::make_pair(chosen, box.ticked);
    });
    const std::string first = waitFor("Choice: ");
    EXPECT_NE(first.find("  1 [x] Ann <ann@example.org>  0x1111111111111111  complete\n"), std::string::npos) << first;
    // The escape sequences of a user ID never reach the terminal.
    EXPECT_NE(first.find("  2 [ ] Ben ?[31mred?[0m <ben@example.org>  0x2222222222222222  marginal"
                         "  (not certified by anyone you trust)\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("  3 [ ] Cy <cy@example.org>  0x3333333333333333  unknown  (not certified by anyone you trust)\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("  m [x] PGP/MIME_RFC2015\n"), std::string::npos) << first;
    EXPECT_EQ(first.find('\x1b'), std::string::npos);

    // One line may hold several choices, and each toggles its entry: 2 adds Ben and m unticks the
    // box. The list is then shown again.
    type("2 m\n");
    const std::string second = waitFor("Choice: ");
    EXPECT_NE(second.find("  2 [x] Ben"), std::string::npos) << second;
    EXPECT_NE(second.find("  m [ ] PGP/MIME_RFC2015"), std::string::npos) << second;
    // An empty line accepts the current state.
    type("\n");
    const auto [chosen, ticked] = answer.get();
    // The dialog counts from 1 but the result counts from 0: entries 1 and 2 come back as 0 and 1.
    EXPECT_EQ(chosen, (std::vector<std::size_t>{0, 1}));
    EXPECT_FALSE(ticked);
}

TEST_F(TerminalDialogsTest, RecipientDialogNamesAnAddressWithoutAKey) {
    auto answer = run([provider = dialogs()] {
        // The second address matches no candidate, so the dialog has to name it above the list
        // instead of dropping it silently.
        const RecipientRequest request{{kCandidates[0]}, {"ann@example.org", "dan@example.org"}};
        return provider->chooseRecipients(request, nullptr);
    });
    EXPECT_NE(waitFor("Choice: ").find("No key for dan@example.org.\nEncrypt to these keys:"), std::string::npos);
    type("\n");
    EXPECT_EQ(answer.get(), std::vector<std::size_t>{0});
}

TEST_F(TerminalDialogsTest, RecipientDialogRefusesNonsenseAndAnEmptyChoice) {
    auto answer = run([provider = dialogs()] {
        DialogCheckbox box = pgpMimeBox(true);
        auto chosen = provider->chooseRecipients(kRecipients, &box);
        return std::make_pair(chosen, box.ticked);
    });
    waitFor("Choice: ");
    // With three candidates 4 is out of range, and x is no command. Each wrong word gets its own
    // complaint, in the order typed.
    type("4 x\n");
    const std::string complaints = waitFor("Choice: ");
    EXPECT_NE(complaints.find("Not a choice here: 4\nNot a choice here: x\n"), std::string::npos) << complaints;
    // Unticks Ann, the one key that started chosen, so the empty line that follows would accept an
    // empty choice and is refused.
    type("1\n");
    waitFor("Choice: ");
    type("\n");
    EXPECT_NE(waitFor("Choice: ").find("Keep at least one key, or type q to cancel."), std::string::npos);
    // Unticks the box inside the dialog before cancelling; the caller's box may change on
    // acceptance but not here.
    type("m\n");
    waitFor("Choice: ");
    type("q\n");
    const auto [chosen, ticked] = answer.get();
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_TRUE(ticked) << "a cancelled dialog leaves the box as it was";
}

TEST_F(TerminalDialogsTest, InlineStartsWithTheBoxUnticked) {
    auto answer = run([provider = dialogs({}, true)] {
        // The caller passes a ticked box; the inlineText setting overrides it, both in what is
        // shown and in what an untouched dialog returns.
        DialogCheckbox box = pgpMimeBox(true);
        auto chosen = provider->chooseRecipients(kRecipients, &box);
        return std::make_pair(chosen, box.ticked);
    });
    EXPECT_NE(waitFor("Choice: ").find("  m [ ] PGP/MIME_RFC2015"), std::string::npos);
    type("\n");
    EXPECT_FALSE(answer.get().second);
}

TEST_F(TerminalDialogsTest, SigningKeyIsPickedAmongThoseWithASecretKey) {
    auto answer = run([provider = dialogs()] { return provider->chooseSigningKey(kCandidates, nullptr); });
    const std::string first = waitFor("Choice: ");
    EXPECT_NE(first.find("  1 ( ) Ann <ann@example.org>  0x1111111111111111  complete  (no secret key here)\n"),
              std::string::npos) << first;
    // Ann comes first but has no secret key, so the preselection moves on to Ben, the first
    // candidate that has one.
    EXPECT_NE(first.find("  2 (*) Ben"), std::string::npos) << first;
    EXPECT_EQ(first.find("  m "), std::string::npos) << "no checkbox, no m";
    type("1\n");
    EXPECT_NE(waitFor("Choice: ").find("Key 1 has no secret key here."), std::string::npos);
    // Cy's validity is unknown, which does not bar the key from signing. Choosing it moves the
    // single mark, and entry 3 comes back as index 2.
    type("3\n");
    EXPECT_NE(waitFor("Choice: ").find("  3 (*) Cy"), std::string::npos);
    type("\n");
    EXPECT_EQ(answer.get(), 2u);
}

TEST_F(TerminalDialogsTest, PassphrasePromptTypesWithEchoOffAndRestoresIt) {
    // Echo has to be on beforehand, or the check that it was restored would prove nothing.
    ASSERT_TRUE(echoing());
    auto answer = run([provider = dialogs()] {
        return provider->askPassphrase({PassphraseKind::Signing, {kCandidates[1]}, 2});
    });
    const std::string prompt = waitFor("Passphrase: ");
    EXPECT_NE(prompt.find("unlocks the secret key for signing:\n  Ben ?[31mred?[0m"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("Wrong passphrase (attempt 2 of 3)\n"), std::string::npos) << prompt;
    EXPECT_FALSE(echoing());
    type("typed secret\n");
    const auto pin = answer.get();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->view(), "typed secret");
    EXPECT_TRUE(echoing());
    // Typed with echo back on, so that waitFor() is sure to find a line end. Had the passphrase
    // been echoed, it would stand before that line end.
    type("\n");
    EXPECT_EQ(waitFor("\n").find("typed secret"), std::string::npos) << "the passphrase was echoed";
}

TEST_F(TerminalDialogsTest, EndOfInputAtThePassphrasePromptCancels) {
    auto answer = run([provider = dialogs()] { return provider->askPassphrase({PassphraseKind::Conventional, {}, 1}); });
    EXPECT_NE(waitFor("Passphrase: ").find("the passphrase this message is encrypted with"), std::string::npos);
    // Ctrl-D on an empty line is end of input to a terminal in line mode. It cancels, unlike an
    // empty line, and echo has to come back on this path too.
    type("\x04");
    EXPECT_EQ(answer.get(), std::nullopt);
    EXPECT_TRUE(echoing());
}

TEST_F(TerminalDialogsTest, APinentryThatCannotStartFallsBackToTheTerminal) {
    // The program path lies in the test's own empty folder, so it cannot exist.
    auto answer = run([provider = dialogs(m_dir.path() / "no-such-pinentry")] {
        return provider->askPassphrase({PassphraseKind::Decryption, {kCandidates[1], kCandidates[2]}, 1});
    });
    const std::string shown = waitFor("Passphrase: ");
    EXPECT_NE(shown.find("no-such-pinentry"), std::string::npos) << shown;
    // Two candidates change the wording: with one key the prompt speaks of the secret key, with
    // two of one of them.
    EXPECT_NE(shown.find("one of the secret keys"), std::string::npos) << shown;
    type("fallback\n");
    const auto pin = answer.get();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->view(), "fallback");
}

TEST_F(TerminalDialogsTest, PinentryIsToldTheTerminal) {
    const auto log = m_dir.path() / "commands.log";
    // The reply carries its space as %20, so the result below also shows that the data line is
    // decoded.
    const auto program = writeFakePinentry(m_dir, log, "echo 'D from%20pinentry'; echo OK");
    // Called on the test's own thread, since the answer comes from the program and nobody has to
    // type.
    const auto pin = dialogs(program)->askPassphrase({PassphraseKind::Signing, {kCandidates[1]}, 1});
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->view(), "from pinentry");
    const std::string sent = TempDir::read(log);
    EXPECT_NE(sent.find("OPTION ttyname=" + m_name + "\n"), std::string::npos) << sent;
    // The line break of the description goes out as %0A, because a raw one would end the command
    // in the line-based protocol.
    EXPECT_NE(sent.find("SETDESC Enter the passphrase that unlocks the secret key for signing:%0A  Ben ?[31mred"),
              std::string::npos) << "control bytes of a user ID go escaped, as \"?\": " << sent;
}

TEST(TerminalDialogsWithoutATerminal, CancelsEveryDialog) {
    const TempDir dir;
    // Two ways to have no terminal: a path that cannot be opened, and an ordinary file that opens
    // but is no terminal. Both have to cancel at once instead of waiting for input.
    for (const auto& device : {dir.path() / "missing", dir.write("plain", "not a terminal")}) {
        TerminalSettings settings;
        settings.terminal = device;
        TerminalDialogs dialogs(std::move(settings));
        DialogCheckbox box = pgpMimeBox(true);
        EXPECT_EQ(dialogs.chooseRecipients(kRecipients, &box), std::nullopt);
        EXPECT_EQ(dialogs.chooseSigningKey(kCandidates, &box), std::nullopt);
        EXPECT_EQ(dialogs.askPassphrase({PassphraseKind::Signing, {kCandidates[1]}, 1}), std::nullopt);
    }
}

TEST(TerminalDialogsGiven, APassphraseGivenInAdvanceIsUsedWithoutATerminal) {
    TerminalSettings settings;
    settings.terminal = "/nonexistent/tty";
    settings.given.passphrase = Passphrase("given");
    TerminalDialogs dialogs(std::move(settings));
    // Attempt 3 is asked for on purpose: the given passphrase is handed out on later attempts as
    // well. The terminal path does not exist, so a prompt could not have supplied it.
    const auto pin = dialogs.askPassphrase({PassphraseKind::Decryption, {kCandidates[1]}, 3});
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->view(), "given");
}

namespace {

// One round of the signal test: which signal is sent, and whether the child should survive it.
struct SignalCase {
    int signal;
    bool programHandlesIt;   // the program has a handler of its own that returns
};

// Does nothing but return, so the process lives on and the prompt itself has to give up.
void returningHandler(int) {}

// A child forked from a process that ThreadSanitizer watches cannot take the signals these tests
// send it at the prompt (the runtime defers them and the child waits forever); the child runs no
// thread of its own, so the plain and AddressSanitizer runs cover them.
bool forkedChildrenTakeSignals() {
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

}  // namespace

// A signal during the prompt: the terminal gets its echo back, and the signal does what it did
// before (ends the program, or runs the program's handler, after which the prompt is cancelled).
TEST_F(TerminalDialogsTest, ASignalAtThePromptRestoresEcho) {
    // The skip stands in the test body because GTEST_SKIP returns from the function it is used in.
    if (!forkedChildrenTakeSignals()) GTEST_SKIP() << "signals to forked children under ThreadSanitizer";
    // Three signals with their default action, which ends the child, then SIGINT once more with a
    // handler, which must not.
    for (const SignalCase c : {SignalCase{SIGTERM, false}, SignalCase{SIGINT, false}, SignalCase{SIGHUP, false},
                               SignalCase{SIGINT, true}}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Installed before the dialog starts, so that it is the handler the dialog finds and
            // has to put back.
            if (c.programHandlesIt) ::signal(c.signal, returningHandler);
            // Exit code 11 stands for a cancelled prompt and 10 for a passphrase, which nobody
            // types here. _exit leaves at once, without running the exit handlers or flushing the
            // output buffers copied from the parent.
            const auto pin = dialogs()->askPassphrase({PassphraseKind::Conventional, {}, 1});
            ::_exit(pin ? 10 : 11);
        }
        // The signal may go out only once the prompt is up; sent earlier, it would hit the child
        // before echo was off and test nothing.
        waitFor("Passphrase: ");
        EXPECT_FALSE(echoing());
        ::kill(child, c.signal);
        int status = 0;
        // Echo is checked after the child has ended, by which time it must have restored the
        // terminal. Reaping it also leaves no zombie for the next round.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.programHandlesIt) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 11) << "signal " << c.signal << ": " << status;
        } else {
            // The child must die of the very signal sent. An exit code here would hide from a
            // parent process, such as a shell, that the program was interrupted.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "signal " << c.signal << ": " << status;
        }
        EXPECT_TRUE(echoing()) << "signal " << c.signal;
    }
}

// Stopped at the prompt (Ctrl-Z), the terminal echoes again; continued, the prompt starts again
// with echo off and takes the passphrase.
TEST_F(TerminalDialogsTest, AStopAtThePromptRestoresEchoUntilContinued) {
    if (!forkedChildrenTakeSignals()) GTEST_SKIP() << "signals to forked children under ThreadSanitizer";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own, which the test's process heads: stop signals to a group without
        // such a parent would be discarded.
        ::setpgid(0, 0);
        // The child compares the passphrase itself and reports the outcome as its exit code, as
        // its memory is out of the test's reach.
        const auto pin = dialogs()->askPassphrase({PassphraseKind::Conventional, {}, 1});
        ::_exit(pin && pin->view() == "after the stop" ? 10 : 11);
    }
    waitFor("Passphrase: ");
    EXPECT_FALSE(echoing());
    ::kill(child, SIGTSTP);
    int status = 0;
    // WUNTRACED makes waitpid return for a child that has stopped; without it the call would wait
    // for an exit that cannot come before SIGCONT.
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_TRUE(echoing());

    ::kill(child, SIGCONT);
    // The first prompt was consumed above, so this match proves that the prompt was printed again
    // after the stop.
    waitFor("Passphrase: ");
    EXPECT_FALSE(echoing());
    type("after the stop\n");
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10) << status;
    EXPECT_TRUE(echoing());
}
