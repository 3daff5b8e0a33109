// Multipart bodies: reading parts at boundaries, writing them back, the tree operations and the
// part search.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/BkMail.h"

namespace {

std::unique_ptr<BkMail> parsed(const std::string& text) {
    auto mail = std::make_unique<BkMail>();
    mail->Parse(text, "");
    return mail;
}

// Only the direct children are listed, in order: the walk follows the siblings of the first part
// and never goes down into one.
std::vector<BkMail*> partsOf(const BkMail& mail) {
    std::vector<BkMail*> parts;
    for (BkMail* part = mail.FirstPart(); part != nullptr; part = part->NextPart()) parts.push_back(part);
    return parts;
}

// The break before a delimiter line belongs to the delimiter, so "preamble", "one" and "two" are
// single lines without an empty one after them. The epilogue ends the text and keeps its final
// break as an empty line.
const std::string kTwoParts =
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
    "\r\n"
    "preamble\r\n"
    "--b\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "one\r\n"
    "--b\r\n"
    "\r\n"
    "two\r\n"
    "--b--\r\n"
    "epilogue\r\n";

TEST(Multipart, ReadsPreamblePartsAndEpilogue) {
    const auto mail = parsed(kTwoParts);
    EXPECT_EQ(*mail->BodyLines(), (BkMail::Lines{"preamble"}));
    EXPECT_EQ(*mail->EpilogueLines(), (BkMail::Lines{"epilogue", ""}));
    const auto parts = partsOf(*mail);
    ASSERT_EQ(parts.size(), 2u);
    // The part is written without the CR LF that stood before the next delimiter; were it kept,
    // the whole mail would gain an empty line each time it is read and written.
    EXPECT_EQ(parts[0]->ToString(), "Content-Type: text/plain\r\n\r\none");
    // The second part has its empty line directly after the delimiter, so it starts with the body.
    EXPECT_TRUE(parts[1]->Headers()->empty());
    EXPECT_EQ(*parts[1]->BodyLines(), (BkMail::Lines{"two"}));
}

struct RoundTripCase {
    const char* name;
    std::string text;
};

class MultipartText : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(MultipartText, ComesBackUnchanged) {
    EXPECT_EQ(parsed(GetParam().text)->ToString(), GetParam().text);
}

// Each text differs from the plain form in one detail that the mail must keep: whether a break
// follows the closing line, blanks after a delimiter, an empty line between an inner closing line
// and the outer delimiter, or a part that ends before its header does. Lines such as "-b" and "-
// --b" resemble a delimiter but don't begin with "--b" and stay in the part.
INSTANTIATE_TEST_SUITE_P(
    Texts, MultipartText,
    ::testing::Values(
        RoundTripCase{"PreamblePartsEpilogue", kTwoParts},
        RoundTripCase{"NoPreambleNoEpilogue",
                      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nA: 1\r\n\r\none\r\n--b--\r\n"},
        RoundTripCase{"ClosingLineEndsTheText",
                      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nA: 1\r\n\r\none\r\n--b--"},
        RoundTripCase{"BlanksAfterBoundaries",
                      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b  \r\n\r\none\r\n--b-- \t\r\n"},
        RoundTripCase{"BoundaryLikeLinesInThePart",
                      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\n-b\r\n--c\r\n- --b\r\n--b--\r\n"},
        RoundTripCase{"BoundaryLinesAfterTheClose",
                      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n--b\r\n--b--\r\n"},
        RoundTripCase{"NestedWithEmptyLineBetweenClosings",
                      "Content-Type: multipart/mixed; boundary=out\r\n\r\n"
                      "--out\r\nContent-Type: multipart/alternative; boundary=in\r\n\r\n"
                      "--in\r\n\r\nplain\r\n--in\r\n\r\nrich\r\n--in--\r\n\r\n--out\r\n\r\nlast\r\n--out--\r\n"},
        RoundTripCase{"NestedClosingsDirectlyAfterEachOther",
                      "Content-Type: multipart/signed; boundary=sig\r\n\r\n"
                      "--sig\r\nContent-Type: multipart/mixed; boundary=mix\r\n\r\n"
                      "--mix\r\n\r\nbody\r\n--mix--\r\n--sig\r\n\r\nsignature\r\n--sig--\r\n"},
        RoundTripCase{"InnerEpilogueBeforeTheOuterBoundary",
                      "Content-Type: multipart/mixed; boundary=out\r\n\r\n"
                      "--out\r\nContent-Type: multipart/mixed; boundary=in\r\n\r\n"
                      "--in\r\n\r\nx\r\n--in--\r\ninner epilogue\r\n--out--"},
        RoundTripCase{"TypeTextWithABoundary",
                      "Content-Type: text/plain; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n"},
        RoundTripCase{"PartWhoseHeaderRunsIntoTheBoundary",
                      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nA: 1\r\n--b\r\n\r\nx\r\n--b--\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(Multipart, NestedPartsAreReadIntoTheirOwnMails) {
    const auto mail = parsed(
        "Content-Type: multipart/mixed; boundary=out\r\n\r\n"
        "--out\r\nContent-Type: multipart/alternative; boundary=in\r\n\r\n"
        "--in\r\n\r\nplain\r\n--in--\r\ninner epilogue\r\n--out\r\n\r\nlast\r\n--out--\r\n");
    const auto outer = partsOf(*mail);
    ASSERT_EQ(outer.size(), 2u);
    const auto inner = partsOf(*outer[0]);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(*inner[0]->BodyLines(), (BkMail::Lines{"plain"}));
    // Text after the inner closing line belongs to the inner multipart until the outer delimiter
    // comes, so it is not the epilogue of the whole mail.
    EXPECT_EQ(*outer[0]->EpilogueLines(), (BkMail::Lines{"inner epilogue"}));
    EXPECT_EQ(*outer[1]->BodyLines(), (BkMail::Lines{"last"}));
}

// Only the beginning of a line is compared: "--bx" opens a part and "--b--more" closes the
// multipart. After the close nothing delimits any more, so the last "--b" is an epilogue line.
TEST(Multipart, LongerLinesStartingWithTheBoundaryAreBoundaryLines) {
    const auto mail = parsed(
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n--bx\r\n\r\none\r\n--b--more\r\n--b\r\n");
    ASSERT_EQ(partsOf(*mail).size(), 1u);
    EXPECT_EQ(*mail->EpilogueLines(), (BkMail::Lines{"--b", ""}));
}

TEST(Multipart, ClosingLineWithoutPartsStaysInTheBody) {
    const std::string text = "Content-Type: multipart/mixed; boundary=b\r\n\r\nx\r\n--b--\r\nafter\r\n--b\r\n";
    const auto mail = parsed(text);
    EXPECT_EQ(mail->FirstPart(), nullptr);
    // A closing line with no part opened before it ends the splitting as well: the later "--b"
    // opens nothing, and all lines, the closing one included, are body.
    EXPECT_EQ(*mail->BodyLines(), (BkMail::Lines{"x", "--b--", "after", "--b", ""}));
    EXPECT_EQ(mail->ToString(), text);
}

TEST(Multipart, MissingClosingLineIsAddedWhenWritten) {
    const std::string text = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\none\r\ntwo";
    const auto mail = parsed(text);
    ASSERT_EQ(partsOf(*mail).size(), 1u);
    EXPECT_EQ(*partsOf(*mail)[0]->BodyLines(), (BkMail::Lines{"one", "two"}));
    EXPECT_TRUE(mail->EpilogueLines()->empty());
    // The text ends inside the part, without a break. Writing therefore adds a break, the closing
    // line and a final CR LF, and this result differs from the text read.
    EXPECT_EQ(mail->ToString(), text + "\r\n--b--\r\n");
}

TEST(Multipart, BoundaryThatNeverOccursLeavesOnlyBodyLines) {
    const std::string text = "Content-Type: multipart/mixed; boundary=b\r\n\r\nx\r\n--c\r\n";
    const auto mail = parsed(text);
    EXPECT_EQ(mail->FirstPart(), nullptr);
    EXPECT_EQ(*mail->BodyLines(), (BkMail::Lines{"x", "--c", ""}));
    // No closing line is added here, because there are no parts to close.
    EXPECT_EQ(mail->ToString(), text);
}

TEST(Multipart, MultipartWithoutBoundaryKeepsAllLines) {
    const auto mail = parsed("Content-Type: multipart/mixed\r\n\r\n--b\r\nx\r\n--b--");
    EXPECT_EQ(mail->FirstPart(), nullptr);
    // Without a boundary there is nothing to split at, so the type alone makes no parts and all
    // three lines stay in the body.
    EXPECT_EQ(mail->BodyLines()->size(), 3u);
}

TEST(Multipart, ChangedBoundaryIsWrittenAsTheNewBoundary) {
    const auto mail = parsed("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b \r\n\r\nx\r\n--b-- \r\n");
    mail->SetHeader("Content-Type", "multipart/mixed; boundary=n");
    // Blanks after a delimiter come back only while the boundary is the one they were read with.
    // After the change the lines are written plain, and the blanks are gone from both.
    EXPECT_EQ(mail->ToString(), "Content-Type: multipart/mixed; boundary=n\r\n\r\n--n\r\n\r\nx\r\n--n--\r\n");
}

// The opening and closing lines are given in full, since what matters is how they begin when
// compared with the new boundary.
struct BoundaryChange {
    const char* name;
    std::string readBoundary;
    std::string openingLine;
    std::string closingLine;
    std::string newBoundary;
};

class ChangedBoundary : public ::testing::TestWithParam<BoundaryChange> {};

// A delimiter line kept as read may also delimit with the new boundary (it starts with "--" and the
// new one) and still not be the new boundary's line: only the plain lines are then written.
TEST_P(ChangedBoundary, WritesThePlainLinesOfTheNewBoundary) {
    const BoundaryChange& c = GetParam();
    const auto mail = parsed("Content-Type: multipart/mixed; boundary=" + c.readBoundary + "\r\n\r\n" +
                             c.openingLine + "\r\n\r\nx\r\n" + c.closingLine + "\r\n");
    mail->SetHeader("Content-Type", "multipart/mixed; boundary=" + c.newBoundary);
    const std::string& b = c.newBoundary;
    EXPECT_EQ(mail->ToString(),
              "Content-Type: multipart/mixed; boundary=" + b + "\r\n\r\n--" + b + "\r\n\r\nx\r\n--" + b + "--\r\n");
}

// In the first case "--abc_1" begins with "--abc", so a test of the beginning alone would keep the
// old line for the new boundary. In the second, "--abc_1 x" was read as a line of "abc" and
// happens to begin with the new delimiter "--abc_1"; keeping it would carry the " x" along.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedBoundary,
    ::testing::Values(BoundaryChange{"ToAPrefixOfTheOld", "abc_1", "--abc_1", "--abc_1--", "abc"},
                      BoundaryChange{"ToALongerOneTheOldLineBeginsWith", "abc", "--abc_1 x", "--abc--", "abc_1"}),
    [](const auto& info) { return info.param.name; });

TEST(Multipart, BuiltMailIsWrittenWithPlainBoundaryLines) {
    BkMail mail;
    mail.SetHeader("Content-Type", "multipart/signed; boundary=s");
    // AppendPart returns the part it was given, so the body can be added in the same statement.
    // The tree takes the part over, and the test doesn't delete it.
    mail.AppendPart(new BkMail)->AppendBody("data");
    mail.AppendPart(new BkMail)->AppendBody("sig");
    EXPECT_EQ(mail.ToString(),
              "Content-Type: multipart/signed; boundary=s\r\n\r\n--s\r\n\r\ndata\r\n--s\r\n\r\nsig\r\n--s--\r\n");
    mail.AppendEpilogue("after");
    // The epilogue follows the break after the closing line and gets none of its own at the end.
    EXPECT_TRUE(mail.ToString().ends_with("\r\n--s--\r\nafter"));
}

TEST(Multipart, ReadingAgainAddsPartsAfterThoseThere) {
    BkMail mail;
    const std::string text = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n";
    mail.Parse(text, "");
    mail.Parse(text, "");
    // Parse replaces the lines of a mail but not its parts: the second reading puts its part after
    // the first one's.
    EXPECT_EQ(partsOf(mail).size(), 2u);
}

class Tree : public ::testing::Test {
protected:
    Tree() {
        for (const char* name : {"a", "b", "c"}) m_mail.AppendPart(new BkMail)->AppendBody(name);
    }
    // Each part must have at least one body line, since front() on an empty list is undefined.
    std::vector<std::string> Bodies() {
        std::vector<std::string> bodies;
        for (BkMail* part : partsOf(m_mail)) bodies.push_back(part->BodyLines()->front());
        return bodies;
    }

    BkMail m_mail;
};

TEST_F(Tree, AppendPartMakesTheFirstPartThenFollowsTheLast) {
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Tree, SetFirstPartReplacesAllChildren) {
    BkMail* part = new BkMail;
    // The three old parts are released by this call, so pointers to them must not be used
    // afterwards. The pointer returned is the new part itself.
    EXPECT_EQ(m_mail.SetFirstPart(part), part);
    part->AppendBody("new");
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"new"}));
}

TEST_F(Tree, SetNextPartReplacesTheFollowingSiblings) {
    // The new part takes the place of everything after "a": both b and c go, not just the next
    // one.
    m_mail.FirstPart()->SetNextPart(new BkMail)->AppendBody("z");
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"a", "z"}));
    // A null part cuts the chain after "a" and leaves "a" in the tree.
    m_mail.FirstPart()->SetNextPart(nullptr);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"a"}));
}

// The types are spelled in different cases to tell searches that ignore case from those that
// don't. The boundary "s" begins "s2", yet they don't clash: the outer delimiter has ended the
// first signed part before "--s2" occurs.
const std::string kSearchTree =
    "Content-Type: Multipart/Mixed; boundary=top\r\n\r\n"
    "--top\r\nContent-Type: multipart/signed; boundary=s\r\n\r\n"
    "--s\r\nContent-Type: text/plain\r\n\r\nsigned text\r\n"
    "--s\r\nContent-Type: application/pgp-signature\r\n\r\nsig\r\n--s--\r\n"
    "--top\r\nContent-Type: MULTIPART/SIGNED; boundary=s2\r\n\r\n"
    "--s2\r\nContent-Type: text/html\r\n\r\nx\r\n--s2--\r\n"
    "--top\r\nContent-Type: text/plain\r\n\r\nlast\r\n--top--\r\n";

std::vector<std::string> found(BkMail& mail, const std::string& type, const std::string& subtype) {
    std::vector<std::string> names;
    // The end is asked for after the search, because FindParts makes the list that both positions
    // belong to.
    for (auto at = mail.FindParts(type, subtype, BkMail::WalkAll); at != mail.FoundPartsEnd(); ++at)
        names.push_back((*at)->ContentType() + "/" + (*at)->ContentSubtype());
    return names;
}

TEST(FindParts, EmptyTypeFindsEveryPartInDocumentOrder) {
    const auto mail = parsed(kSearchTree);
    EXPECT_EQ(found(*mail, "", ""),
              (std::vector<std::string>{"Multipart/Mixed", "multipart/signed", "text/plain",
                                        "application/pgp-signature", "MULTIPART/SIGNED", "text/html",
                                        "text/plain"}));
}

TEST(FindParts, IgnoresCaseWhereIsContentTypeDoesNot) {
    const auto mail = parsed(kSearchTree);
    EXPECT_EQ(found(*mail, "multipart", "signed"),
              (std::vector<std::string>{"multipart/signed", "MULTIPART/SIGNED"}));
    // An empty type matches any type, so the subtype alone decides.
    EXPECT_EQ(found(*mail, "", "PLAIN"), (std::vector<std::string>{"text/plain", "text/plain"}));
    EXPECT_FALSE(mail->IsContentType("multipart", "mixed"));
}

// The line with the field's name has nothing after its colon, so the value begins on the folded
// line. Taking only the first line would leave the mail without type and boundary, and it would
// not be split.
TEST(FindParts, FindsASignedMailWhoseContentTypeIsFoldedRightAfterTheColon) {
    const auto mail = parsed(
        "Content-Type:\r\n multipart/signed; boundary=s;\r\n\tmicalg=pgp-sha256\r\n\r\n"
        "--s\r\n\r\ntext\r\n--s\r\n\r\nsig\r\n--s--\r\n");
    EXPECT_EQ(found(*mail, "multipart", "signed"), (std::vector<std::string>{"multipart/signed"}));
}

TEST(FindParts, FromAPartAlsoFindsItsFollowingSiblings) {
    const auto mail = parsed(kSearchTree);
    // The search starts at the first signed part, goes through its children and then on to the
    // parts after it. The root lies above the start and is not visited.
    EXPECT_EQ(found(*mail->FirstPart(), "text", ""), (std::vector<std::string>{"text/plain", "text/html", "text/plain"}));
}

TEST(FindParts, ASecondSearchReplacesTheFirstList) {
    const auto mail = parsed(kSearchTree);
    mail->FindParts("text", "", BkMail::WalkAll);
    // The mail holds one list of found parts. A new search makes the positions of the previous one
    // useless, so the first result is not kept here.
    const auto first = mail->FindParts("application", "", BkMail::WalkAll);
    // The count is asserted before the position is read, as an empty result would leave nothing to
    // read.
    ASSERT_EQ(mail->FoundPartsEnd() - first, 1);
    EXPECT_EQ((*first)->ContentSubtype(), "pgp-signature");
}

// The walk as its bits read, recursion and all, to compare the search with.
void referenceWalk(BkMail* node, unsigned walk, std::vector<BkMail*>& out) {
    if (node == nullptr) return;
    // The node is listed before its children and siblings, which gives document order. The bits
    // are passed by value, so a change made deeper down doesn't come back to this level.
    out.push_back(node);
    if (walk & 0x41) {
        if (node->FirstPart() != nullptr) {
            // Both bits are turned over: with 0x01 alone the walk goes on with 0x40 alone, and
            // back again one level further. With both set, both are cleared and the levels below
            // are no longer entered. The change also holds for the siblings of this node visited
            // afterwards, but it is made only if there is a child.
            if (walk & 0x04) walk ^= 0x41;
            referenceWalk(node->FirstPart(), walk, out);
        }
        // Without 0x02 the walk ends here after the children; 0x80 does not count on this path.
        if (!(walk & 0x02)) return;
        if (node->NextPart() != nullptr) {
            // The bit is cleared for the sibling about to be visited, so if that one still goes
            // down, it won't pass on to a sibling of its own.
            if (walk & 0x08) walk &= ~0x02u;
            referenceWalk(node->NextPart(), walk, out);
        }
    } else if ((walk & 0x82) && node->NextPart() != nullptr) {
        // This works as above for the two sideways bits: 0x86 becomes 0x04, so exactly one more
        // sibling is visited and the walk stops there.
        if (walk & 0x04) walk ^= 0x82;
        referenceWalk(node->NextPart(), walk, out);
    }
}

// r { a { a1 { x }, a2 }, b { b1 }, c }, and r's next sibling n.
class Walk : public ::testing::Test {
protected:
    // The tree has a branch two levels below a child, a last child without parts and a sibling of
    // the root, so going down, coming back up and leaving the root sideways each show in the
    // result.
    Walk() {
        m_root.AppendBody("r");
        BkMail* a = Add(m_root, "a");
        Add(*Add(*a, "a1"), "x");
        Add(*a, "a2");
        Add(*Add(m_root, "b"), "b1");
        Add(m_root, "c");
        m_root.SetNextPart(new BkMail)->AppendBody("n");
    }
    static BkMail* Add(BkMail& parent, const char* body) {
        BkMail* part = parent.AppendPart(new BkMail);
        part->AppendBody(body);
        return part;
    }
    // The braces matter: they have FindParts evaluated before FoundPartsEnd, while the order of
    // arguments in parentheses is not fixed and the end could be that of the previous search.
    std::vector<BkMail*> Found(unsigned walk) {
        return {m_root.FindParts("", "", walk), m_root.FoundPartsEnd()};
    }

    BkMail m_root;
};

TEST_F(Walk, WalkAllVisitsEveryMailInDocumentOrder) {
    std::vector<std::string> bodies;
    for (BkMail* mail : Found(BkMail::WalkAll)) bodies.push_back(mail->BodyLines()->front());
    EXPECT_EQ(bodies, (std::vector<std::string>{"r", "a", "a1", "x", "a2", "b", "b1", "c", "n"}));
}

TEST_F(Walk, EveryCombinationOfBitsWalksAsItsBitsSay) {
    // All 256 values are tried, including those with 0x10 and 0x20, which the reference walk never
    // tests and which must therefore make no difference.
    for (unsigned walk = 0; walk < 0x100; ++walk) {
        std::vector<BkMail*> expected;
        referenceWalk(&m_root, walk, expected);
        // The pointers are compared, not the bodies, so both the mails visited and their order
        // must agree.
        EXPECT_EQ(Found(walk), expected) << "walk " << walk;
    }
}

}  // namespace
