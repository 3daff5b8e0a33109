// Header lookup and the rules of SetHeader, PrependHeaders and AppendHeaders.
#include <gtest/gtest.h>

#include <string>

#include "mail/BkMail.h"

namespace {

// A fresh mail is made for each test, so a test that never calls Given starts without fields, type
// or boundary.
class Headers : public ::testing::Test {
protected:
    // The fields must end in a line break of their own, so that the break added here forms the
    // empty line that ends the header: "A: 1\r\n" becomes "A: 1\r\n\r\nbody". Without it the added
    // break would only end the last field, and "body" would be read as one more field.
    void Given(const std::string& fields) { m_mail.Parse(fields + "\r\nbody", ""); }
    // The reference is to the mail's own list, not a copy, so it shows the edits made before the
    // call.
    const BkMail::Lines& Fields() { return *m_mail.Headers(); }

    BkMail m_mail;
};

TEST_F(Headers, LookupIgnoresCaseAndTakesTheFirstField) {
    Given("Subject: one\r\nsubject: two\r\n");
    EXPECT_EQ(m_mail.GetHeader("SUBJECT"), "one");
    // A name has to match in full: "Subj" begins "Subject" but finds nothing, and the result is
    // the same empty string as for a missing field.
    EXPECT_EQ(m_mail.GetHeader("Subj"), "");
    EXPECT_EQ(m_mail.GetHeader("From"), "");
}

TEST_F(Headers, LookupSkipsAFieldWithNothingAfterItsColon) {
    Given("To:\r\nTo: b@x\r\n");
    EXPECT_EQ(m_mail.GetHeader("To"), "b@x");
}

TEST_F(Headers, LookupOfOnlyBlanksAfterTheColonIsEmpty) {
    // A blank and a tab count as something after the colon, so this first field is taken and the
    // second is not reached. With nothing at all after the colon the lookup would have gone on to
    // "b@x".
    Given("To: \t\r\nTo: b@x\r\n");
    EXPECT_EQ(m_mail.GetHeader("To"), "");
}

TEST_F(Headers, FoldedFieldIsOneEntryAndItsValueKeepsTheFold) {
    Given("Content-Type: multipart/mixed;\r\n\tboundary=\"b\"\r\nSubject: s\r\n");
    EXPECT_EQ(Fields(), (BkMail::Lines{"Content-Type: multipart/mixed;\r\n\tboundary=\"b\"", "Subject: s"}));
    EXPECT_EQ(m_mail.GetHeader("content-type"), "multipart/mixed;\r\n\tboundary=\"b\"");
    // The parameter is found behind the fold, and its quotes are not part of the boundary.
    EXPECT_EQ(m_mail.Boundary(), "b");
}

TEST_F(Headers, LineWithoutColonIsAField) {
    Given("not a field\r\nX: y\r\n");
    EXPECT_EQ(Fields(), (BkMail::Lines{"not a field", "X: y"}));
}

TEST_F(Headers, SetReplacesOnlyTheFirstFieldOfThatName) {
    Given("X: 1\r\nx: 2\r\n");
    m_mail.SetHeader("X", "3");
    EXPECT_EQ(Fields(), (BkMail::Lines{"X: 3", "x: 2"}));
}

TEST_F(Headers, SetWithAnEmptyValueRemovesOnlyTheFirstField) {
    Given("A: 0\r\nX: 1\r\nX: 2\r\n");
    // The name is matched without regard to case here too, and the second X field stays because
    // one call removes at most one field.
    m_mail.SetHeader("x", "");
    EXPECT_EQ(Fields(), (BkMail::Lines{"A: 0", "X: 2"}));
}

TEST_F(Headers, SetOfAMissingFieldAppendsItAlsoWhenEmpty) {
    Given("A: 0\r\n");
    m_mail.SetHeader("B", "1");
    // An empty value removes a field only where one exists. For a missing name it adds "C: ", so
    // calling this twice would add the field and then take it away.
    m_mail.SetHeader("C", "");
    EXPECT_EQ(Fields(), (BkMail::Lines{"A: 0", "B: 1", "C: "}));
}

TEST_F(Headers, SetDoesNotTakeAFieldWhoseNameOnlyBeginsWithTheName) {
    Given("Content-Type-X: 1\r\n");
    m_mail.SetHeader("Content-Type", "text/plain");
    EXPECT_EQ(Fields(), (BkMail::Lines{"Content-Type-X: 1", "Content-Type: text/plain"}));
}

TEST_F(Headers, SetOfContentTypeSetsTypeSubtypeAndBoundaryAtOnce) {
    m_mail.SetHeader("Content-Type", "multipart/encrypted; boundary=\"e\"; protocol=\"application/pgp-encrypted\"");
    EXPECT_EQ(m_mail.ContentType(), "multipart");
    EXPECT_EQ(m_mail.ContentSubtype(), "encrypted");
    EXPECT_EQ(m_mail.Boundary(), "e");
    // Removing the field empties the type and subtype but leaves the boundary "e" in place, so an
    // empty Boundary() can't be used to tell that the field is gone.
    m_mail.SetHeader("Content-Type", "");
    EXPECT_EQ(m_mail.ContentType(), "");
    EXPECT_EQ(m_mail.ContentSubtype(), "");
    EXPECT_EQ(m_mail.Boundary(), "e");
    EXPECT_TRUE(Fields().empty());
}

TEST_F(Headers, PrependAndAppendKeepTheOrderOfTheText) {
    Given("B: 2\r\n");
    // The text is read as fields up to its empty line. The line starting with a blank joins A2,
    // and what follows the empty line is dropped.
    m_mail.PrependHeaders("A1: 1\r\nA2: 1\r\n cont\r\n\r\nIgnored: after the empty line");
    m_mail.AppendHeaders("C1: 3\r\nC2: 3");
    EXPECT_EQ(Fields(), (BkMail::Lines{"A1: 1", "A2: 1\r\n cont", "B: 2", "C1: 3", "C2: 3"}));
}

TEST_F(Headers, PrependAndAppendDoNotScanContentType) {
    m_mail.AppendHeaders("Content-Type: multipart/mixed; boundary=x\r\n");
    m_mail.PrependHeaders("Content-Type: multipart/mixed; boundary=x\r\n");
    EXPECT_EQ(m_mail.ContentType(), "");
    EXPECT_EQ(m_mail.Boundary(), "");
}

// The fields are written from the text they were read from until they are asked for as a list:
// the edits must keep every field apart, wherever it stands.
TEST(HeaderEdits, RemovingAFieldKeepsTheOthersApart) {
    struct Case {
        const char* name;
        const char* fields;
        const char* written;
    };
    for (const Case c : {Case{"A", "A: 1\r\nB: 2\r\n C\r\nD: 4\r\n", "B: 2\r\n C\r\nD: 4\r\n"},
                         Case{"B", "A: 1\r\nB: 2\r\n C\r\nD: 4\r\n", "A: 1\r\nD: 4\r\n"},
                         Case{"D", "A: 1\r\nB: 2\r\n C\r\nD: 4\r\n", "A: 1\r\nB: 2\r\n C\r\n"},
                         Case{"A", "A: 1\r\n", ""}}) {
        // A new mail for each case keeps its fields in the form they were read in, since nothing
        // asks for the list before the edit.
        BkMail mail;
        mail.Parse(std::string(c.fields) + "\r\nbody", "");
        mail.SetHeader(c.name, "");
        EXPECT_EQ(mail.ToString(), std::string(c.written) + "\r\nbody") << c.name << " of " << c.fields;
    }
}

TEST_F(Headers, AValueWithLineBreaksStaysOneField) {
    Given("A: 1\r\n");
    m_mail.SetHeader("X", "a\r\nY: b");
    m_mail.SetHeader("Z", "c\r\n");
    EXPECT_EQ(m_mail.GetHeader("Y"), "");
    // The text is written before the list is asked for, so both forms are checked. The break
    // inside the value of Z is followed by the field's own, which gives one empty line before the
    // one that ends the header.
    EXPECT_EQ(m_mail.ToString(), "A: 1\r\nX: a\r\nY: b\r\nZ: c\r\n\r\n\r\nbody");
    EXPECT_EQ(Fields(), (BkMail::Lines{"A: 1", "X: a\r\nY: b", "Z: c\r\n"}));
}

TEST_F(Headers, FieldsThatBeginWithABlankStayFieldsOfTheirOwn) {
    Given(" A: 1\r\nB: 2\r\n");
    m_mail.PrependHeaders("P: 0\r\n");
    // A leading blank continues a field only within one text. The first line of an added text
    // starts a new field, while its second line, begun by a tab, folds into it.
    m_mail.AppendHeaders(" C: 3\r\n\tmore\r\n");
    m_mail.SetHeader(" D", "4");
    EXPECT_EQ(m_mail.GetHeader("B"), "2");
    EXPECT_EQ(m_mail.ToString(), "P: 0\r\n A: 1\r\nB: 2\r\n C: 3\r\n\tmore\r\n D: 4\r\n\r\nbody");
    EXPECT_EQ(Fields(), (BkMail::Lines{"P: 0", " A: 1", "B: 2", " C: 3\r\n\tmore", " D: 4"}));
}

TEST_F(Headers, FieldsReadWithLoneBreaksAreJoinedByCrLf) {
    m_mail.Parse("Subject: a\n b\rTo: c\n\nbody\n", "");
    EXPECT_EQ(m_mail.GetHeader("Subject"), "a\r\n b");
    EXPECT_EQ(m_mail.ToString(), "Subject: a\r\n b\r\nTo: c\r\n\r\nbody\r\n");
    EXPECT_EQ(Fields(), (BkMail::Lines{"Subject: a\r\n b", "To: c"}));
}

TEST_F(Headers, ClearRemovesAll) {
    Given("A: 1\r\nB: 2\r\n");
    m_mail.ClearHeaders();
    EXPECT_TRUE(Fields().empty());
    // The empty line is still written, because a body follows it.
    EXPECT_EQ(m_mail.ToString(), "\r\nbody");
}

}  // namespace
