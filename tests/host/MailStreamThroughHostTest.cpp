// The plug-in's host mail stream and PgpMail against the real host: a composer read into a
// PgpMail is the whole message; an unknown id reads as empty; a flushed shorter source replaces
// all of the old; an unflushed stream leaves the host as it was; and a signing payload of a mail
// with 8bit parts is built from the composer as the host re-encoded it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "Corpus.h"
#include "HostFixture.h"
#include "mail/PgpMail.h"
#include "mail/b2mailstream.h"

namespace b2host {
namespace {

using test::HostFixture;
using testsupport::Corpus;

std::vector<std::string> crlfCorpusMails() {
    std::vector<std::string> mails;
    for (const auto& mail : Corpus::mails()) {
        std::ifstream file(Corpus::folder() / mail, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (text.find("\r\n") != std::string::npos && text.find("Content-Type") != std::string::npos) {
            mails.push_back(std::move(text));
        }
    }
    return mails;
}

TEST(MailStreamThroughHost, AComposerReadIntoAPgpMailIsTheWholeMessage) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    HostFixture fixture;
    const auto mails = crlfCorpusMails();
    ASSERT_GT(mails.size(), 10u);
    for (const std::string& source : mails) {
        ComposerWindow& composer = fixture.host().openComposer(source);
        b2mailstream stream(composer.handle(), std::ios::in);
        PgpMail mail;
        stream >> mail;
        const size_t start = source.find_first_not_of(" \t\r\n\v\f");
        EXPECT_EQ(mail.ToString(), source.substr(start)) << source.substr(0, 200);
        fixture.host().closeComposer(composer);
    }
}

TEST(MailStreamThroughHost, AnUnknownIdReadsAsEmpty) {
    HostFixture fixture;
    for (const char* id : {"no-such-id", "../1", "/etc/passwd"}) {
        b2mailstream stream(id, std::ios::in);
        PgpMail mail;
        stream >> mail;
        EXPECT_TRUE(stream.fail()) << id;
        EXPECT_EQ(mail.ToString(), "") << id;
        EXPECT_EQ(mail.FirstPart(), nullptr) << id;
    }
}

TEST(MailStreamThroughHost, AFlushedShorterSourceReplacesAllAndNoFlushChangesNothing) {
    HostFixture fixture;
    MailStore& store = fixture.host().store();
    const std::string id = store.add("Subject: a long first source\r\n\r\nwith a body of several lines\r\n\r\nand more\r\n");
    ASSERT_TRUE(store.setCurrent(id));
    {
        b2mailstream stream(id, std::ios::out);
        stream << "Subject: unsaved\r\n\r\n";
    }
    EXPECT_EQ(store.sourceCopy(id), "Subject: a long first source\r\n\r\nwith a body of several lines\r\n\r\nand more\r\n");
    {
        b2mailstream stream(id, std::ios::out);
        stream << "Subject: b\r\n\r\nx\r\n" << std::flush;
    }
    EXPECT_EQ(store.sourceCopy(id), "Subject: b\r\n\r\nx\r\n");
    {
        b2mailstream stream(std::string(MailStore::kTempId), std::ios::out);
        stream << "Subject: result\r\n\r\n" << std::flush;
    }
    EXPECT_EQ(store.sourceCopy("TEMP"), "Subject: result\r\n\r\n");
    EXPECT_STREQ(store.currentId(), id.c_str());
    EXPECT_EQ(store.sourceCopy(id), "Subject: b\r\n\r\nx\r\n");
}

// As on the plug-in's worker: the payload of a mail with 8bit parts asks the composer (on the
// host's thread) to re-encode, and is built from the composer's message afterwards.
TEST(MailStreamThroughHost, ThePayloadOfAnEightBitMailIsTheComposersSevenBitMessage) {
    HostFixture fixture;
    const std::string draft =
        "From: a@example.org\r\nTo: b@example.org\r\nSubject: s\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
        "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nGr\xc3\xbc\xc3\x9f""e\r\n--b\r\n"
        "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: 7bit\r\n\r\nabc\r\n--b--\r\n";
    ComposerWindow& composer = fixture.host().openComposer(draft);
    const HWND window = composer.handle(), main = fixture.host().mainWindow().handle();
    PgpMail mail;
    {
        b2mailstream stream(window, std::ios::in);
        stream >> mail;
    }
    ASSERT_TRUE(mail.HasEightBitParts());
    std::string payload;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        payload = mail.Payload(window, true);
        done = true;
        ::PostMessageA(main, WM_NULL, 0, 0);
    });
    MSG message;
    while (!done && ::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
    worker.join();
    EXPECT_TRUE(payload.starts_with("Content-Type: multipart/mixed; boundary=\"b\"\r\nContent-Transfer-Encoding: "))
        << payload;
    EXPECT_EQ(payload.find("From:"), std::string::npos);
    for (unsigned char c : payload) ASSERT_LT(c, 0x80u) << payload;
    EXPECT_NE(payload.find("Gr=C3=BC=C3=9Fe"), std::string::npos) << payload;
    EXPECT_NE(composer.message().sourceCopy().find("Content-Transfer-Encoding: quoted-printable"), std::string::npos);
}

}  // namespace
}  // namespace b2host
