// The text form of a mail: what Parse reads and ToString writes, and the body operations.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "mail/BkMail.h"
#include "mail/SharedText.h"

namespace {

// Each call reads into a fresh mail, so nothing kept from an earlier text can show in the result.
std::string roundTrip(const std::string& text) {
    BkMail mail;
    mail.Parse(text, "");
    return mail.ToString();
}

struct RoundTripCase {
    const char* name;
    std::string text;
};

// Texts already in the form ToString writes: CR LF breaks throughout and no break before the first
// field. Reading and writing must not change a byte of them, folds and empty lines included.
class CrLfText : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CrLfText, ComesBackUnchanged) {
    EXPECT_EQ(roundTrip(GetParam().text), GetParam().text);
}

// FieldsAndEmptyLineOnly and FieldsEndingInCrLf both come back as they were, so the mail has to
// keep whether an empty line followed its fields. NulInBody gives its length, 13, because a string
// made from the bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, CrLfText,
    ::testing::Values(RoundTripCase{"EndingInCrLf", "From: a\r\nTo: b\r\n\r\nline 1\r\nline 2\r\n"},
                      RoundTripCase{"NotEndingInCrLf", "From: a\r\n\r\nline 1\r\nline 2"},
                      RoundTripCase{"FieldsAndEmptyLineOnly", "From: a\r\n\r\n"},
                      RoundTripCase{"FieldsEndingInCrLf", "From: a\r\nTo: b\r\n"},
                      RoundTripCase{"EmptyBodyLines", "From: a\r\n\r\n\r\n\r\nx\r\n\r\n"},
                      RoundTripCase{"Folded", "Subject: a\r\n b\r\n\tc\r\n\r\nbody"},
                      RoundTripCase{"BodyStartingWithBlank", "From: a\r\n\r\n  indented\r\n\tand tabbed"},
                      RoundTripCase{"Empty", ""},
                      RoundTripCase{"NulInBody", std::string("A: b\r\n\r\nx\0y\r\n", 13)}),
    [](const auto& info) { return info.param.name; });

struct RewriteCase {
    const char* name;
    std::string text;
    std::string written;
};

// Texts that reading normalises: what comes back differs from what went in, but always in the way
// the row's written text says.
class OtherText : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(OtherText, IsWrittenInTheCanonicalForm) {
    EXPECT_EQ(roundTrip(GetParam().text), GetParam().written);
}

// A lone CR or LF counts as a full line break, so in LoneCr the two CRs end the field and then
// make the empty line before the body. A last field without a break gets one, while a last body
// line without one stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Texts, OtherText,
    ::testing::Values(RewriteCase{"FieldsWithoutFinalBreak", "From: a\r\nTo: b", "From: a\r\nTo: b\r\n"},
                      RewriteCase{"LoneLf", "From: a\n\nbody\n", "From: a\r\n\r\nbody\r\n"},
                      RewriteCase{"LoneCr", "From: a\r\rbody", "From: a\r\n\r\nbody"},
                      RewriteCase{"LeadingBreakDropped", "\r\nFrom: a\r\n\r\nb", "From: a\r\n\r\nb"}),
    [](const auto& info) { return info.param.name; });

// The empty line ends the fields for good: the blank before "indented" does not fold that line
// into From, and "Second: line" is no field although it looks like one.
TEST(MailText, BodyStartingWithABlankIsBodyNotAContinuation) {
    BkMail mail;
    mail.Parse("From: a\r\n\r\n  indented\r\nSecond: line\r\n", "");
    EXPECT_EQ(*mail.Headers(), (BkMail::Lines{"From: a"}));
    EXPECT_EQ(*mail.BodyLines(), (BkMail::Lines{"  indented", "Second: line", ""}));
}

// Without fields the written text starts with the break that stands before the body. Reading drops
// such a leading break, so A and B come back as fields: this is a mail whose text form does not
// give the same mail again.
TEST(MailText, MailWithoutFieldsReadsBackAsFields) {
    BkMail mail;
    mail.AppendBody("A\r\nB");
    const std::string text = mail.ToString();
    EXPECT_EQ(text, "\r\nA\r\nB");
    BkMail again;
    again.Parse(text, "");
    EXPECT_EQ(*again.Headers(), (BkMail::Lines{"A", "B"}));
    EXPECT_TRUE(again.BodyLines()->empty());
}

// The empty line after the fields is written for a body; a mail built from fields alone ends after
// the last field's CR LF.
TEST(MailText, FieldsWithoutBodyAreWrittenEachWithCrLf) {
    BkMail mail;
    mail.SetHeader("A", "1");
    mail.SetHeader("B", "2");
    EXPECT_EQ(mail.ToString(), "A: 1\r\nB: 2\r\n");
}

TEST(MailText, LastBodyLineIsEmptyWhenTheTextEndsInCrLf) {
    BkMail mail;
    mail.Parse("A: 1\r\n\r\nx\r\n", "");
    EXPECT_EQ(*mail.BodyLines(), (BkMail::Lines{"x", ""}));
}

// Added text always starts on a line of its own: "a1" follows "middle" and is not joined to it.
// The CR LF at the end of "a1\r\n" gives one more, empty line, as it does in reading.
TEST(MailText, BodyOperationsInsertTheLinesOfATextInOrder) {
    BkMail mail;
    mail.Parse("A: 1\r\n\r\nmiddle", "");
    mail.PrependBody("p1\r\np2");
    mail.AppendBody("a1\r\n");
    EXPECT_EQ(*mail.BodyLines(), (BkMail::Lines{"p1", "p2", "middle", "a1", ""}));
    mail.ClearBody();
    mail.AppendBody("new");
    EXPECT_EQ(mail.ToString(), "A: 1\r\n\r\nnew");
}

// The epilogue follows the same rule as the body: the break that ends "e1\r\n" leaves an empty
// line between e1 and e2.
TEST(MailText, EpilogueOperationsInsertTheLinesOfATextInOrder) {
    BkMail mail;
    mail.AppendEpilogue("e2");
    mail.PrependEpilogue("e1\r\n");
    EXPECT_EQ(*mail.EpilogueLines(), (BkMail::Lines{"e1", "", "e2"}));
    mail.ClearEpilogue();
    EXPECT_TRUE(mail.EpilogueLines()->empty());
}

// A caller may keep the list it was given: it stays the mail's list through every later change.
TEST(MailText, ListsAskedForStayTheListsOfTheMail) {
    BkMail mail;
    mail.Parse("A: 1\r\n\r\nold\r\n", "");
    BkMail::Lines* headers = mail.Headers();
    BkMail::Lines* body = mail.BodyLines();
    mail.Parse("B: 2\r\n\r\nnew", "");
    // Both pointers were taken before the second Parse, so Parse has to refill the lists it handed
    // out and not put new ones in their place.
    EXPECT_EQ(*headers, (BkMail::Lines{"B: 2"}));
    EXPECT_EQ(*body, (BkMail::Lines{"new"}));
    mail.ClearBody();
    mail.AppendBody("x\r\ny");
    mail.PrependBody("w");
    EXPECT_EQ(*body, (BkMail::Lines{"w", "x", "y"}));
    // A line added through the pointer is a change to the mail itself, and ToString must write it
    // although no method of the mail was called for it.
    body->push_back("z");
    EXPECT_EQ(mail.BodyLines(), body);
    EXPECT_EQ(mail.ToString(), "B: 2\r\n\r\nw\r\nx\r\ny\r\nz");
}

// A second Parse replaces the fields and body, but the content type is set only by a Content-Type
// field. The new text has none, so the "text" of the first one stays. Code that reuses a mail must
// reckon with that.
TEST(MailText, ReadReplacesLinesButKeepsTypeWithoutContentType) {
    BkMail mail;
    mail.Parse("Content-Type: text/plain\r\n\r\nold", "");
    mail.Parse("X: 1\r\n\r\nnew", "");
    EXPECT_EQ(*mail.Headers(), (BkMail::Lines{"X: 1"}));
    EXPECT_EQ(*mail.BodyLines(), (BkMail::Lines{"new"}));
    EXPECT_EQ(mail.ContentType(), "text");
}

// The type is compared in the spelling the mail used, so a caller that asks in lower case does not
// match "Multipart/Signed".
TEST(MailText, IsContentTypeCountsCase) {
    BkMail mail;
    mail.Parse("Content-Type: Multipart/Signed; boundary=b\r\n\r\n", "");
    EXPECT_TRUE(mail.IsContentType("Multipart", "Signed"));
    EXPECT_FALSE(mail.IsContentType("multipart", "signed"));
}

// The caller owns the mail returned, hence the unique_ptr. The final CR LF of the outer body
// belongs to the inner mail's text.
TEST(BodyAsMail, ReadsTheBodyAsAMailOfItsOwn) {
    BkMail mail;
    mail.Parse("Content-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner body\r\n", "");
    const std::unique_ptr<BkMail> inner(mail.BodyAsMail());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetHeader("Subject"), "inner");
    EXPECT_EQ(inner->ToString(), "Subject: inner\r\n\r\ninner body\r\n");
}

// An empty line with nothing after it counts as no body, just like fields with no empty line at
// all; callers must check for null.
TEST(BodyAsMail, IsNullWithoutABody) {
    for (const char* text : {"A: 1\r\n\r\n", "A: 1\r\n", "A: 1"}) {
        BkMail mail;
        mail.Parse(text, "");
        EXPECT_EQ(std::unique_ptr<BkMail>(mail.BodyAsMail()), nullptr) << text;
    }
}

TEST(Create, MakesAnEmptyMailOfTheSameClass) {
    BkMail mail;
    mail.Parse("Content-Type: multipart/mixed; boundary=b\r\n\r\nx", "");
    const std::unique_ptr<BkMail> made(mail.Create());
    EXPECT_EQ(made->ToString(), "");
    EXPECT_EQ(made->ContentType(), "");
    // Applied to a reference to a polymorphic class, typeid gives the class of the object itself,
    // so a mail of a derived class would fail here.
    const BkMail& madeMail = *made;
    EXPECT_EQ(typeid(madeMail), typeid(BkMail));
}

}  // namespace

// The pieces of the written text that a reader can look at without writing the mail: the header
// block, and the body where it is one run held in place, which ToString writes after a line break.
TEST(WrittenPieces, AreTheHeaderBlockAndTheBodyOfAPartWithoutParts) {
    // oneRun says whether BodyRun has a value. Text with LF ends still has one, in its CR LF form;
    // a mail without a body and a multipart have none.
    const struct {
        const char* name;
        std::string text;
        bool oneRun;
    } cases[] = {
        {"leaf", "Content-Type: text/plain\r\nX: y\r\n\r\nline 1\r\nline 2", true},
        {"LF line ends", "Content-Type: text/plain\n\nline 1\nline 2\n", true},
        {"no body", "Content-Type: text/plain\r\n", false},
        {"multipart", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        BkMail mail;
        mail.Parse(row.text, "");
        const std::string written = mail.ToString();
        // The header block includes the last field's CR LF but not the empty line, which is why
        // the comparison below puts "\r\n" between the block and the body.
        EXPECT_TRUE(written.starts_with(mail.HeaderText()));
        const std::optional<std::string_view> body = mail.BodyRun();
        ASSERT_EQ(body.has_value(), row.oneRun);
        if (body) {
            EXPECT_EQ(mail.HeaderText() + "\r\n" + std::string(*body), written);
        }
    }
    // After an edit the body must still be given whole. Were BodyRun to have no value here, the
    // empty fallback would leave out both lines and the comparison would fail.
    BkMail edited;
    edited.Parse("Content-Type: text/plain\r\n\r\nline 1", "");
    edited.AppendBody("line 2");
    EXPECT_EQ(edited.HeaderText() + "\r\n" + std::string(edited.BodyRun().value_or("")), edited.ToString());
}

// A text written into a room is the same text, in the room's memory where the room holds it.
TEST(WrittenIntoRoom, IsTheSameTextInTheRoomWhereItFits) {
    // The written text is 130 bytes (28 of header and empty line, 100 of x, 2 of CR LF), so the
    // rooms asked for are 0, 129, 130 and 390 bytes.
    BkMail mail;
    mail.Parse(std::string("Content-Type: text/plain\r\n\r\n") + std::string(100, 'x') + "\r\n", "");
    const std::string expected = mail.ToString();
    const struct {
        const char* name;
        std::size_t capacity;
        bool inRoom;
    } cases[] = {
        {"none", 0, false},
        {"too small", expected.size() - 1, false},
        {"exact", expected.size(), true},
        {"larger", expected.size() * 3, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The old content must not show in the result: only the room's memory is of use.
        std::string room = "stale";
        room.reserve(row.capacity);
        // Taken after reserve, which may move the string to other memory.
        const char* memory = room.data();
        const std::string written = mail.ToString(std::move(room));
        EXPECT_EQ(written, expected);
        // Rows without inRoom check the text alone, since reserve may give more capacity than
        // asked for.
        if (row.inRoom) {
            EXPECT_EQ(written.data(), memory);
        }
    }
}

// A text held in memory of another owner is read in place, and freed by that owner once the
// mail that read it is gone.
TEST(SharedMailText, IsReadInPlaceAndFreedWithTheLastRangeOfIt) {
    const std::string text = "Content-Type: text/plain\r\n\r\nline 1\r\nline 2\r\n";
    auto* memory = new std::string(text);
    int freed = 0;
    {
        // Declared before owner and so destroyed after it: the mail's hold on the text is the last
        // to go, and the count is read only after this scope.
        BkMail mail;
        const std::shared_ptr<const void> owner(memory, [&](const std::string* held) {
            ++freed;
            delete held;
        });
        mail.Parse(SharedText(owner, *memory), "");
        EXPECT_EQ(mail.ToString(), text);
        ASSERT_TRUE(mail.BodyRun().has_value());
        // The same address, not just the same text, shows that the body was not copied.
        EXPECT_EQ(mail.BodyRun()->data(), memory->data() + text.find("line 1"));
    }
    EXPECT_EQ(freed, 1);
}

// Once a large part is out of a mail, the mail lets go of the text it was read from by copying
// the little it still holds of it; where it still holds much of it, it keeps reading it in place.
TEST(SharedMailText, GoesWhenTheMailHoldsLittleOfIt) {
    // The large part takes 4035 of the text's 4156 bytes; without it the mail holds at most 121 of
    // them.
    const std::string head = "From: a\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\npreamble\r\n";
    const std::string small = "--b\r\nContent-Type: text/plain\r\n\r\nsmall\r\n";
    const std::string large = "--b\r\nContent-Type: text/plain\r\n\r\n" + std::string(4000, 'x') + "\r\n";
    const std::string text = head + small + large + "--b--\r\nepilogue\r\n";
    for (const bool dropLarge : {true, false}) {
        SCOPED_TRACE(dropLarge ? "large part dropped" : "large part kept");
        auto shared = std::make_shared<const std::string>(text);
        // A weak pointer does not keep the text alive. With shared moved into the mail below, it
        // expires exactly when the mail lets go.
        const std::weak_ptr<const std::string> watched = shared;
        BkMail mail;
        mail.Parse(std::move(shared), "");
        BkMail* first = mail.FirstPart();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->NextPart(), nullptr);
        // Ending the chain of parts after the small one drops the large one from the mail.
        if (dropLarge) first->SetNextPart(nullptr);
        // Taken after the drop, so that the comparison shows only what ReleaseUnusedText does,
        // which must never change the written text.
        const std::string before = mail.ToString();
        mail.ReleaseUnusedText();
        EXPECT_EQ(mail.ToString(), before);
        EXPECT_EQ(watched.expired(), dropLarge);
        if (!dropLarge) {
            const std::optional<std::string_view> body = first->NextPart()->BodyRun();
            ASSERT_TRUE(body.has_value());
            EXPECT_EQ(body->data(), watched.lock()->data() + text.find(std::string(4000, 'x')));
        }
    }
}
