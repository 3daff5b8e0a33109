// The pinentry client against a stand-in pinentry that logs the commands it gets.
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/wait.h>

#include "FakePinentry.h"
#include "pgpsdk/PinentryClient.h"

using pgpsdk::PinentryClient;
using pgpsdk::PinentryError;
using pgpsdk::PinentryRequest;

namespace {

// Runs the real client against the shell script from FakePinentry.h and judges it by the answers
// it returns, the commands in the script's log and the child processes left over. Each test
// chooses what the script does at GETPIN and, if needed, how it greets. The client's destructor
// ends the talk and reaps the child, so tests that read the whole log or look for children close
// the client's block first. The script appends to one log per fixture, so several clients in one
// test would share it.
class PinentryClientTest : public ::testing::Test {
protected:
    std::filesystem::path fakePinentry(std::string_view onGetpin,
                                       std::string_view greeting = "echo 'OK Pleased to meet you'") {
        return writeFakePinentry(m_dir, log(), onGetpin, greeting);
    }

    std::filesystem::path log() const { return m_dir.path() / "commands.log"; }
    std::string commands() const { return TempDir::read(log()); }

    // With WNOHANG, waitpid gives 0 while a child still runs and a process id for one that has
    // ended but was not reaped. Only -1 with ECHILD means that there is none, so both a running
    // child and a zombie fail the check.
    static bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

    // The description holds a line break on purpose, so every ordinary request also exercises the
    // escaping. An empty error leads to no SETERROR command.
    static PinentryRequest request(std::string error = "") {
        return {"TAVIK", "Enter the passphrase:\n  Ann <ann@example.org>", "Passphrase:", std::move(error)};
    }

    TempDir m_dir;
};

}  // namespace

TEST_F(PinentryClientTest, DecodesThePassphraseFromItsDataLines) {
    // The status line and the comment must be skipped and the two D lines joined with nothing
    // between them. Decoding gives "50% of", a line break from %0A, then "a " and "Answer", where
    // %41 is the letter A.
    const auto program = fakePinentry("echo 'S SOME_STATUS'; echo '# a comment'; echo 'D 50%25 of%0A'; echo 'D a %41nswer'; echo OK");
    {
        PinentryClient client(program, "", "");
        const auto pin = client.getPin(request());
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->view(), "50% of\na Answer");
    }
    // Comparing the whole log also shows what is not sent: with empty terminal arguments there is
    // no OPTION line. The BYE comes from the client's destructor.
    EXPECT_EQ(commands(), "SETTITLE TAVIK\n"
                          "SETDESC Enter the passphrase:%0A  Ann <ann@example.org>\n"
                          "SETPROMPT Passphrase:\n"
                          "GETPIN\n"
                          "BYE\n");
    EXPECT_TRUE(noChildLeft());
}

TEST_F(PinentryClientTest, TellsWhyItAsksAgainAndNeverSendsThePassphrase) {
    const auto program = fakePinentry("echo 'D first%20try'; echo OK");
    {
        PinentryClient client(program, "/dev/pts/9", "xterm");
        ASSERT_TRUE(client.getPin(request()));
        ASSERT_TRUE(client.getPin(request("Wrong passphrase (attempt 2 of 3)")));
    }
    const std::string sent = commands();
    EXPECT_NE(sent.find("OPTION ttyname=/dev/pts/9\nOPTION ttytype=xterm\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("SETERROR Wrong passphrase (attempt 2 of 3)\nGETPIN\n"), std::string::npos) << sent;
    // The search from the first GETPIN and the search from the end must meet at the same place, so
    // no more than one SETERROR follows the first request.
    EXPECT_EQ(sent.find("SETERROR", sent.find("GETPIN")), sent.rfind("SETERROR")) << "SETERROR only on the second try";
    // The script's answer contains "first", which occurs in none of the texts the client is given
    // to send, so finding it here would mean that the passphrase was sent back.
    EXPECT_EQ(sent.find("first"), std::string::npos) << sent;
}

TEST_F(PinentryClientTest, EscapesWhatWouldBreakTheProtocol) {
    const auto program = fakePinentry("echo OK");
    {
        PinentryClient client(program, "", "");
        client.getPin({"T", "100%\r\nsure\nSETERROR injected", "P", ""});
    }
    // The percent sign has to be escaped as well, or the pinentry would take it for the start of
    // an escape. With CR and LF encoded, the injected SETERROR stays text inside the description.
    EXPECT_NE(commands().find("SETDESC 100%25%0D%0Asure%0ASETERROR injected\n"), std::string::npos) << commands();
}

// A line of the protocol holds at most 1000 bytes: a long text is cut, never inside an escape.
TEST_F(PinentryClientTest, CutsALongDescriptionToOneLine) {
    {
        PinentryClient client(fakePinentry("echo OK"), "", "");
        // Each percent sign becomes the three bytes %25, so the full text would take 6000 bytes.
        // After the 8 bytes of "SETDESC " there is room for 330 whole escapes: 998 bytes, or 999
        // with the line end.
        client.getPin({"T", std::string(2000, '%'), "P", ""});
    }
    const std::string sent = commands();
    const std::size_t start = sent.find("SETDESC ");
    ASSERT_NE(start, std::string::npos);
    const std::string line = sent.substr(start, sent.find('\n', start) - start);
    EXPECT_LE(line.size() + 1, 1000u);
    // The lower bound makes sure that the text is cut close to the limit and not dropped or
    // shortened far more than needed.
    EXPECT_GT(line.size(), 900u);
    EXPECT_TRUE(line.ends_with("%25")) << line.substr(line.size() - 5);
}

TEST_F(PinentryClientTest, AnOkWithoutDataIsAnEmptyPassphrase) {
    PinentryClient client(fakePinentry("echo OK"), "", "");
    const auto pin = client.getPin(request());
    // The optional must be set: OK without a D line means that the user confirmed an empty entry,
    // while nullopt stands for a cancel.
    ASSERT_TRUE(pin);
    EXPECT_TRUE(pin->empty());
}

TEST_F(PinentryClientTest, AnErrorIsACancel) {
    // A timeout is treated like a cancel by the user: any of these ERR replies gives nullopt and
    // no exception.
    for (const char* onGetpin : {"echo 'ERR 83886179 Operation cancelled <Pinentry>'", "echo 'ERR 83886142 Timeout'"}) {
        {
            PinentryClient client(fakePinentry(onGetpin), "", "");
            EXPECT_EQ(client.getPin(request()), std::nullopt) << onGetpin;
        }
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(PinentryClientTest, APinentryThatDiesMidTalkIsACancelAndIsReaped) {
    // The first script ends without a reply; the second sends data and then kills its own shell
    // before the OK. That half answer must not be returned as a passphrase.
    for (const char* onGetpin : {"exit 1", "echo 'D half'; kill -KILL $$"}) {
        {
            PinentryClient client(fakePinentry(onGetpin), "", "");
            EXPECT_EQ(client.getPin(request()), std::nullopt) << onGetpin;
            // The second request goes to a process that is already gone. It must again give
            // nullopt, and writing to it must not end the test program.
            EXPECT_EQ(client.getPin(request()), std::nullopt) << onGetpin;
        }
        EXPECT_TRUE(noChildLeft());
    }
}

// One that stays after the talk is killed, not waited for.
TEST_F(PinentryClientTest, APinentryThatLingersIsKilled) {
    {
        // An ignored signal stays ignored across exec, so the sleep does not react to TERM, and it
        // never reads the BYE. Because exec keeps the process id, the client's own child is what
        // lingers, and only KILL ends it before the 60 seconds are over.
        PinentryClient client(fakePinentry("echo 'D x'; echo OK; trap '' TERM; exec sleep 60"), "", "");
        ASSERT_TRUE(client.getPin(request()));
    }
    EXPECT_TRUE(noChildLeft());
}

TEST_F(PinentryClientTest, AProgramThatCannotStartOrGreetIsAnError) {
    EXPECT_THROW(PinentryClient(m_dir.path() / "missing", "", ""), PinentryError);
    // Starting the program is not enough: the constructor also needs a greeting that begins with
    // OK. An exit without one, some other text and an ERR each make it throw.
    EXPECT_THROW(PinentryClient(fakePinentry("echo OK", "exit 0"), "", ""), PinentryError);
    EXPECT_THROW(PinentryClient(fakePinentry("echo OK", "echo 'Hello, I am no pinentry'"), "", ""), PinentryError);
    EXPECT_THROW(PinentryClient(fakePinentry("echo OK", "echo 'ERR 1 not now'"), "", ""), PinentryError);
    // No client object survives these failures, so a child that was started must have been reaped
    // by the time the exception leaves the constructor.
    EXPECT_TRUE(noChildLeft());
}
