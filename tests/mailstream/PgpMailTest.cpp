// PgpMail: the payload of the outgoing operations, the 8bit test and the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "FakeHost.h"
#include "mail/PgpMail.h"
#include "mail/b2mailstream.h"

namespace {

// Checks what PgpMail hands to an outgoing operation: with MIME the entity taken from the mail,
// without it the text set beside the mail. Each payload test parses a source into the mail and
// gives a composer the same source before asking for the payload. When an attachment is 8bit or
// binary, the payload has to come from the composer's source after a re-encoding request, not from
// the parsed mail. The remaining tests cover the recognition of such encodings and the class of
// the parts.
const std::string kPlain =
    "From: alice@example.org\r\nTo: bob@example.org\r\nSubject: s\r\nMIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\nHello Bob\r\n";

// The encoding goes only into the header of the second part; the mail itself has no such field,
// and the body bytes stay the same. Two sources made here thus differ in that one value alone,
// which lets a test tell which of them a payload came from.
std::string mixedWithAttachment(const std::string& encoding) {
    return "From: alice@example.org\r\nSubject: s\r\n"
           "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
           "--m\r\nContent-Type: text/plain\r\n\r\ntext\r\n"
           "--m\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: " +
           encoding + "\r\n\r\n\xe9t\xe9\r\n--m--\r\n";
}

class Payload : public ::testing::Test {
protected:
    // Mail and composer start from the same source and differ only once a test changes the
    // composer's side.
    PgpMail& Given(const std::string& source) {
        m_composer = fakehost::MakeComposer(source);
        m_mail.Parse(source, "");
        return m_mail;
    }

    fakehost::State& m_host = fakehost::Install();
    HWND m_composer = nullptr;
    PgpMail m_mail;
};

TEST_F(Payload, MimeEntityHasOnlyTheTwoMimeFields) {
    Given(kPlain);
    EXPECT_EQ(m_mail.Payload(m_composer, true),
              "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\nHello Bob\r\n");
    EXPECT_TRUE(m_host.reencodeRequests.empty());
    EXPECT_EQ(m_mail.ToString(), kPlain);
}

TEST_F(Payload, WithoutMimeIsTheText) {
    Given(kPlain);
    m_mail.SetText("shown text");
    EXPECT_EQ(m_mail.Payload(m_composer, false), "shown text");
    // An empty text has to give an empty payload and not fall back on the parsed body, "Hello
    // Bob".
    m_mail.SetText("");
    EXPECT_EQ(m_mail.Payload(m_composer, false), "");
}

// A text held as the body reads as the body until it is replaced or taken, and a mail written
// back whole takes none of it along.
TEST_F(Payload, TextHeldAsTheBodyIsTheBodyUntilReplacedOrTaken) {
    Given(kPlain).SetTextToBody();
    EXPECT_EQ(m_mail.Text(), "Hello Bob\r\n");
    EXPECT_EQ(m_mail.Payload(m_composer, false), "Hello Bob\r\n");
    EXPECT_EQ(m_mail.TakeText(), "Hello Bob\r\n");
    EXPECT_EQ(m_mail.Text(), "");
    EXPECT_EQ(m_mail.ToString(), kPlain);

    m_mail.SetTextToBody();
    m_mail.SetText("signed");
    EXPECT_EQ(m_mail.Text(), "signed");

    m_mail.SetTextToBody();
    EXPECT_EQ(m_mail.TakeWholeMail(), kPlain);
    EXPECT_EQ(m_mail.Text(), "");
}

TEST_F(Payload, EightBitAttachmentIsTakenFromTheReencodedComposer) {
    Given(mixedWithAttachment("8bit"));
    // This has to be set before Payload runs, because the composer's source is replaced while the
    // request is handled. Only from here can "quoted-printable" get into the payload.
    m_host.reencodedSource = mixedWithAttachment("quoted-printable");
    const std::string payload = m_mail.Payload(m_composer, true);
    ASSERT_EQ(m_host.reencodeRequests.size(), 1u);
    EXPECT_EQ(m_host.reencodeRequests[0].composer, m_composer);
    EXPECT_EQ(m_host.reencodeRequests[0].wParam, 1u);
    EXPECT_EQ(m_host.reencodeRequests[0].lParam, 0);
    EXPECT_EQ(payload, "Content-Type: multipart/mixed; boundary=\"m\"\r\nContent-Transfer-Encoding: \r\n\r\n"
                       "--m\r\nContent-Type: text/plain\r\n\r\ntext\r\n"
                       "--m\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: "
                       "quoted-printable\r\n\r\n\xe9t\xe9\r\n--m--\r\n");
    // The re-encoded source serves the payload only; the parsed mail still says 8bit.
    EXPECT_EQ(m_mail.ToString(), mixedWithAttachment("8bit"));
}

// Room asked for is kept beside the payload, in each of the ways a payload is made, for the text
// that is to take its place; the payload itself is the same.
TEST_F(Payload, KeepsTheRoomAskedForWithTheSameText) {
    const PgpMail::RoomFor room = [](std::size_t size) { return 2 * size + 4096; };
    const auto expectRoomy = [&](bool mime) {
        const std::string roomy = m_mail.Payload(m_composer, mime, room);
        EXPECT_EQ(roomy, m_mail.Payload(m_composer, mime));
        EXPECT_GE(roomy.capacity(), 2 * roomy.size() + 4096);
    };
    {
        SCOPED_TRACE("the mail's text as the entity");
        Given(mixedWithAttachment("base64"));
        expectRoomy(true);
    }
    {
        SCOPED_TRACE("the entity written again");
        Given("Content-Type: multipart/mixed; boundary=a\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
              "--a\r\n\r\nx\r\n--b\r\n\r\ny\r\n--b--\r\n--a--\r\n");
        expectRoomy(true);
    }
    {
        SCOPED_TRACE("the re-encoded composer");
        Given(mixedWithAttachment("8bit"));
        m_host.reencodedSource = mixedWithAttachment("quoted-printable");
        expectRoomy(true);
    }
    {
        SCOPED_TRACE("the text");
        m_mail.SetText("shown text");
        expectRoomy(false);
        m_mail.SetTextToBody();
        expectRoomy(false);
    }
}

// The request is still sent once, but no source can be read back. The payload is then empty, so
// the binary form held in the mail is not used in its place.
TEST_F(Payload, IsEmptyWhenTheComposerCannotBeReadAgain) {
    Given(mixedWithAttachment("binary"));
    m_host.composers.erase(m_composer);
    EXPECT_EQ(m_mail.Payload(m_composer, true), "");
    EXPECT_EQ(m_host.reencodeRequests.size(), 1u);
}

// The entity is the mail as written, read again as a mail and cut down to the two MIME fields,
// also where reading the written mail again gives another mail: the text itself is the entity
// only where that changes nothing.
TEST_F(Payload, MimeEntityIsTheWrittenMailReadAgain) {
    const auto readAgainAndCut = [](const BkMail& mail) {
        BkMail entity;
        entity.Parse(mail.ToString(), "");
        const std::string type = entity.GetHeader("Content-Type");
        const std::string encoding = entity.GetHeader("Content-Transfer-Encoding");
        entity.ClearHeaders();
        entity.SetHeader("Content-Type", type);
        entity.SetHeader("Content-Transfer-Encoding", encoding);
        return entity.ToString();
    };
    const struct {
        const char* name;
        std::string source;
    } cases[] = {
        {"plain", kPlain},
        {"multipart", mixedWithAttachment("base64")},
        {"LF line ends", "Subject: s\nContent-Type: text/plain\n\nline\nline\n"},
        {"no closing delimiter", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n"},
        {"folded type", "Content-Type: multipart/mixed;\r\n boundary=\"b\"\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n"},
        {"second type with another boundary",
         "Content-Type: multipart/mixed; boundary=a\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
         "--a\r\n\r\nx\r\n--b\r\n\r\ny\r\n--b--\r\n--a--\r\n"},
        {"empty boundary", "Content-Type: multipart/mixed; boundary=\"\"\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                           "--b\r\n\r\ny\r\n--b--\r\n"},
        {"no fields", "\r\n\r\nbody\r\n"},
        {"no body", "Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        PgpMail mail;
        mail.Parse(row.source, "");
        EXPECT_EQ(mail.Payload(nullptr, true), readAgainAndCut(mail));
    }
    // Read again, the written mail without fields has its body as a field.
    PgpMail noFields;
    noFields.Parse("\r\n\r\nbody\r\n", "");
    EXPECT_EQ(noFields.Payload(nullptr, true), "Content-Type: \r\nContent-Transfer-Encoding: \r\n");
}

TEST_F(Payload, MissingTransferEncodingGivesTheFieldWithAnEmptyValue) {
    Given("To: b\r\nContent-Type: text/plain\r\n\r\nx");
    EXPECT_EQ(m_mail.Payload(m_composer, true), "Content-Type: text/plain\r\nContent-Transfer-Encoding: \r\n\r\nx");
}

// The line break and tab belong to the field's value, so the boundary parameter on the second line
// comes along, while the Subject after it is left out.
TEST_F(Payload, FoldedContentTypeStaysFolded) {
    Given("Content-Type: multipart/signed;\r\n\tboundary=\"s\"\r\nSubject: x\r\n\r\n--s\r\n\r\na\r\n--s--\r\n");
    EXPECT_EQ(m_mail.Payload(m_composer, true),
              "Content-Type: multipart/signed;\r\n\tboundary=\"s\"\r\nContent-Transfer-Encoding: \r\n\r\n"
              "--s\r\n\r\na\r\n--s--\r\n");
}

struct EncodingCase {
    const char* encoding;
    bool eightBit;
};

class EightBit : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EightBit, CountsTheBeginningOfTheValueInAnyCase) {
    PgpMail mail;
    mail.Parse(mixedWithAttachment(GetParam().encoding), "");
    EXPECT_EQ(mail.HasEightBitParts(), GetParam().eightBit);
}

// Only the beginning of the value is compared, so "8bitty" counts, while "8bi" is too short to
// match.
INSTANTIATE_TEST_SUITE_P(Encodings, EightBit,
                         ::testing::Values(EncodingCase{"8bit", true}, EncodingCase{"8BIT", true},
                                           EncodingCase{"Binary", true}, EncodingCase{"BINARY", true},
                                           EncodingCase{"8bitty", true}, EncodingCase{"7bit", false},
                                           EncodingCase{"base64", false}, EncodingCase{"quoted-printable", false},
                                           EncodingCase{"8bi", false}),
                         [](const ::testing::TestParamInfo<EncodingCase>& info) {
                             std::string name = info.param.encoding;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the hyphen of "quoted-printable" has to go.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// This mail has no parts, so only its own header can give the answer.
TEST(EightBit, TheMailItselfCounts) {
    PgpMail mail;
    mail.Parse("Content-Type: text/plain\r\nContent-Transfer-Encoding: 8bit\r\n\r\nx", "");
    EXPECT_TRUE(mail.HasEightBitParts());
}

// The text set before Parse survives it and is not passed down to the parts, whose own texts start
// empty.
TEST(PgpMailParts, ArePgpMailsWithEmptyText) {
    PgpMail mail;
    mail.SetText("top text");
    mail.Parse(mixedWithAttachment("7bit"), "");
    int parts = 0;
    for (BkMail* part = mail.FirstPart(); part != nullptr; part = part->NextPart(), ++parts) {
        const auto* pgpPart = dynamic_cast<PgpMail*>(part);
        ASSERT_NE(pgpPart, nullptr);
        EXPECT_EQ(pgpPart->Text(), "");
    }
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(mail.Text(), "top text");
    const std::unique_ptr<BkMail> made(mail.Create());
    const BkMail& madeMail = *made;
    // Through a reference to a polymorphic class, typeid gives the class of the object itself, so
    // a plain BkMail from Create would fail here.
    EXPECT_EQ(typeid(madeMail), typeid(PgpMail));
}

}  // namespace

// The whole mail is written into the room of the source it was read from only where it holds
// none of that source any more: never into text it is still reading.
TEST(WholeMail, TakesTheSourcesRoomOnlyOnceTheMailHoldsNoneOfIt) {
    const std::string large = std::string(4000, 'x');
    const std::string source = "From: a\r\nContent-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
                               "--m\r\nContent-Type: text/plain\r\n\r\ntext\r\n"
                               "--m\r\nContent-Type: application/octet-stream\r\n\r\n" +
                               large + "\r\n--m--\r\n";
    for (const bool dropLarge : {true, false}) {
        SCOPED_TRACE(dropLarge ? "large part dropped" : "large part kept");
        std::string read = source;
        const char* memory = read.data();
        PgpMail mail;
        mail.ReadSource(std::move(read));
        EXPECT_EQ(mail.ToString(), source);
        if (dropLarge) {
            ASSERT_NE(mail.FirstPart(), nullptr);
            mail.FirstPart()->SetNextPart(nullptr);
            mail.ReleaseUnusedText();
        }
        const std::string expected = mail.ToString();
        const std::string whole = mail.TakeWholeMail();
        EXPECT_EQ(whole, expected);
        EXPECT_EQ(whole.data() == memory, dropLarge);
    }
}

// A composer's mail is read with room for a result up to half again its size (an armoured
// message in place of its body), which the whole mail written for the hand-back then takes instead
// of fresh memory.
TEST(WholeMail, AComposersResultUpToHalfAgainLargerTakesTheRoomOfItsSource) {
    fakehost::Install();
    const std::string source = "Subject: s\r\nContent-Type: text/plain\r\n\r\n" + std::string(8000, 'x') + "\r\n";
    const HWND composer = fakehost::MakeComposer(source);
    PgpMail mail;
    b2mailstream stream(composer, std::ios::in);
    stream >> mail;
    ASSERT_EQ(mail.ToString(), source);
    const char* const memory = mail.BodyRun()->data() - (source.find("\r\n\r\n") + 4);
    mail.SetHeader("Content-Type", "application/octet-stream");
    mail.ClearBody();
    mail.AppendBody(std::string(source.size() * 14 / 10, 'y'));
    const std::string expected = mail.ToString();
    const std::string whole = mail.TakeWholeMail();
    EXPECT_EQ(whole, expected);
    EXPECT_EQ(whole.data(), memory);
}

// The whole mail is written into the larger of the text's room and the source's, the source's
// only once the mail holds nothing of it.
TEST(WholeMail, IsWrittenIntoTheLargerRoom) {
    const std::string source = "From: a\r\nContent-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
                               "--m\r\nContent-Type: text/plain\r\n\r\ntext\r\n"
                               "--m\r\nContent-Type: application/octet-stream\r\n\r\n" +
                               std::string(4000, 'x') + "\r\n--m--\r\n";
    const struct {
        const char* name;
        std::size_t textRoom;  // the capacity of the mail's text
        bool releaseSource;    // whether the mail lets go of the ranges it read from the source
        bool wholeInSource;
    } cases[] = {
        {"the source is the larger room", 16, true, true},
        {"the text's room is the larger", 2 * source.size(), true, false},
        {"the mail still holds the source", 16, false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::string read = source;
        const char* memory = read.data();
        PgpMail mail;
        mail.ReadSource(std::move(read));
        ASSERT_NE(mail.FirstPart(), nullptr);
        if (row.releaseSource) {
            mail.FirstPart()->SetNextPart(nullptr);
            mail.ReleaseUnusedText();
        }
        std::string text;
        text.reserve(row.textRoom);
        mail.SetText(std::move(text));
        const std::string expected = mail.ToString();
        const std::string whole = mail.TakeWholeMail();
        EXPECT_EQ(whole, expected);
        EXPECT_EQ(whole.data() == memory, row.wholeInSource);
    }
}

namespace {

// The PGP/MIME payload lent from the mail's source is byte for byte the payload written again, and
// the source reads as it did once the payload has gone; where the source cannot be the entity but
// for its header block, the payload is written as before.
TEST(LentPayload, IsThePayloadWrittenAgainAndGivesTheSourceBack) {
    const struct {
        const char* name;
        std::string source;
        bool lent;
    } cases[] = {
        {"plain, the fields last", kPlain, true},
        {"the fields first",
         "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\nFrom: alice@example.org\r\n"
         "To: bob@example.org\r\nSubject: s\r\n\r\nHello Bob\r\n",
         true},
        {"multipart", mixedWithAttachment("base64"), true},
        {"nested multipart with preamble and epilogue",
         "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: parts\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\npreamble\r\n"
         "--b1\r\nContent-Type: multipart/alternative; boundary=\"b2\"\r\n\r\n"
         "--b2\r\nContent-Type: text/plain\r\n\r\ntext\r\n--b2\r\nContent-Type: text/html\r\n\r\n<p>text</p>\r\n--b2--\r\n"
         "--b1\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nAAECAwQF\r\n"
         "--b1--\r\nepilogue\r\n",
         true},
        {"the fields fill the header block exactly",
         "Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n\r\nx\r\n", true},
        {"the fields longer than the header block", "Content-Type: text/plain\r\n\r\nx", false},
        {"folded type, the fields longer",
         "Content-Type: multipart/signed;\r\n\tboundary=\"s\"\r\nSubject: x\r\n\r\n--s\r\n\r\na\r\n--s--\r\n", false},
        {"LF line ends, written with CR LF", "Subject: a longer subject\nContent-Type: text/plain\n\nline\nline\n", false},
        {"second type with another boundary",
         "Subject: a longer subject\r\nContent-Type: multipart/mixed; boundary=a\r\n"
         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--a\r\n\r\nx\r\n--b\r\n\r\ny\r\n--b--\r\n--a--\r\n",
         false},
        {"no fields", "\r\n\r\nbody\r\n", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        PgpMail written;
        written.Parse(row.source, "");
        const std::string expected = written.Payload(nullptr, true);
        PgpMail mail;
        mail.ReadSource(row.source);
        {
            const PgpPayload payload = mail.LendPayload(nullptr, true);
            EXPECT_EQ(payload.View(), expected);
            EXPECT_EQ(payload.IsLent(), row.lent);
        }
        EXPECT_EQ(mail.ToString(), written.ToString());
        EXPECT_EQ(mail.GetHeader("Subject"), written.GetHeader("Subject"));
        EXPECT_EQ(mail.Payload(nullptr, true), expected);
    }
}

// Where the payload is not the source, it is the payload as written: a mail changed since it was
// read, one with 8bit parts (from the re-encoded composer), the inline form (with its room), and a
// mail read without a source.
TEST(LentPayload, FallsBackToThePayloadWrittenAgain) {
    fakehost::State& host = fakehost::Install();
    const PgpMail::RoomFor room = [](std::size_t size) { return 2 * size + 4096; };
    {
        SCOPED_TRACE("changed since read");
        PgpMail mail;
        mail.ReadSource(kPlain);
        mail.SetHeader("Subject", "t");
        const PgpPayload payload = mail.LendPayload(nullptr, true);
        EXPECT_FALSE(payload.IsLent());
        EXPECT_EQ(payload.View(), mail.Payload(nullptr, true));
    }
    {
        SCOPED_TRACE("8bit parts");
        const HWND composer = fakehost::MakeComposer(mixedWithAttachment("8bit"));
        host.reencodedSource = mixedWithAttachment("quoted-printable");
        PgpMail mail;
        mail.ReadSource(mixedWithAttachment("8bit"));
        const PgpPayload payload = mail.LendPayload(composer, true);
        EXPECT_FALSE(payload.IsLent());
        EXPECT_EQ(payload.View(), mail.Payload(composer, true));
        EXPECT_EQ(host.reencodeRequests.size(), 2u);
        EXPECT_EQ(mail.ToString(), mixedWithAttachment("8bit"));
    }
    {
        SCOPED_TRACE("inline");
        PgpMail mail;
        mail.ReadSource(kPlain);
        mail.SetText("shown text");
        PgpPayload payload = mail.LendPayload(nullptr, false, room);
        EXPECT_FALSE(payload.IsLent());
        EXPECT_EQ(payload.View(), "shown text");
        const std::string text = payload.TakeText();
        EXPECT_EQ(text, "shown text");
        EXPECT_GE(text.capacity(), 2 * text.size() + 4096);
    }
    {
        SCOPED_TRACE("no source");
        PgpMail mail;
        mail.Parse(kPlain, "");
        const PgpPayload payload = mail.LendPayload(nullptr, true);
        EXPECT_FALSE(payload.IsLent());
        EXPECT_EQ(payload.View(), mail.Payload(nullptr, true));
    }
}

// The source's bytes come back once, whichever way the payload goes: at the end of its scope, by a
// throw, or from the payload it was moved into (the one moved from gives nothing back).
TEST(LentPayload, GivesTheSourceBackOnEveryPathOnce) {
    const std::string original = "Subject: s\r\nFrom: a\r\n\r\nbody";
    const auto source = std::make_shared<std::string>(original);
    const char* const memory = source->data();
    {
        const PgpPayload payload(source, 23, "X: 1\r\n\r\n");
        EXPECT_EQ(*source, "Subject: s\r\nFroX: 1\r\n\r\nbody");
        EXPECT_EQ(payload.View(), "X: 1\r\n\r\nbody");
        EXPECT_EQ(payload.View().data(), memory + 15);
    }
    EXPECT_EQ(*source, original);
    try {
        const PgpPayload payload(source, 23, "X: 1\r\n\r\n");
        throw std::runtime_error("the encode failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(*source, original);
    {
        PgpPayload first(source, 23, "X: 1\r\n\r\n");
        {
            const PgpPayload second(std::move(first));
            EXPECT_TRUE(second.IsLent());
            EXPECT_EQ(second.View(), "X: 1\r\n\r\nbody");
            EXPECT_FALSE(first.IsLent());
        }
        EXPECT_EQ(*source, original);
        // Changed once given back: the payload moved from must not write its old bytes over this.
        source->replace(15, 8, "m: b\r\n\r\n");
    }
    EXPECT_EQ(*source, "Subject: s\r\nFrom: b\r\n\r\nbody");
    EXPECT_EQ(source->data(), memory);
}

// A payload kept stays as it was signed: the lent source keeps the fields and holds itself, and
// the mail it was lent from, whose fields are read from a copy, reads as it did.
TEST(LentPayload, KeptStaysAsSignedAndTheMailReadsAsItDid) {
    PgpMail mail;
    mail.ReadSource(mixedWithAttachment("base64"));
    const std::string expected = mail.Payload(nullptr, true);
    SharedText kept;
    {
        PgpPayload payload = mail.LendPayload(nullptr, true);
        ASSERT_TRUE(payload.IsLent());
        kept = payload.Keep();
        EXPECT_FALSE(payload.IsLent());
    }
    EXPECT_EQ(kept.View(), expected);
    EXPECT_EQ(mail.ToString(), mixedWithAttachment("base64"));
    EXPECT_EQ(mail.GetHeader("From"), "alice@example.org");

    PgpMail inlineMail;
    const std::string shown(100, 't');
    inlineMail.SetText(shown);
    PgpPayload own = inlineMail.LendPayload(nullptr, false);
    const char* const memory = own.View().data();
    const SharedText text = own.Keep();
    EXPECT_EQ(text.View(), shown);
    EXPECT_EQ(text.View().data(), memory) << "a text of its own is taken over, not copied";
}

}  // namespace
