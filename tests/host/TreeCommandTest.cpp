// b2host tree on every mail of the corpus: the part tree the plug-in's mail model reads, line by
// line as GMime reads the same mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Corpus.h"
#include "GObjectPtr.h"
#include "TestFiles.h"
#include "TreeCommand.h"
#include "mail/BkMail.h"
#include "reading/AmbiguousStructure.h"

namespace b2host {
namespace {

using testsupport::Corpus;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// GMime's tree of the same mail in the same form, without boundaries: multiparts hold parts,
// a message/rfc822 part holds the mail it carries.
void gmimeTree(GMimeObject* object, int depth, const char* mark, std::string& out) {
    GMimeContentType* type = ::g_mime_object_get_content_type(object);
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += mark + lower(::g_mime_content_type_get_media_type(type)) + "/" +
           lower(::g_mime_content_type_get_media_subtype(type)) + "\n";
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* carried = ::g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (carried) gmimeTree(::g_mime_message_get_mime_part(carried), depth + 1, "embedded mail: ", out);
    }
    if (!GMIME_IS_MULTIPART(object)) return;
    const int count = ::g_mime_multipart_get_count(GMIME_MULTIPART(object));
    for (int i = 0; i < count; ++i) gmimeTree(::g_mime_multipart_get_part(GMIME_MULTIPART(object), i), depth + 1, "", out);
}

std::string gmimeTreeOf(const std::string& mail) {
    initGMime();
    GObjectPtr<GMimeStream> stream(::g_mime_stream_mem_new_with_buffer(mail.data(), mail.size()));
    GObjectPtr<GMimeParser> parser(::g_mime_parser_new_with_stream(stream.get()));
    ::g_mime_parser_set_format(parser.get(), mail.starts_with("From ") ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    GObjectPtr<GMimeMessage> message(::g_mime_parser_construct_message(parser.get(), nullptr));
    std::string out;
    if (message) gmimeTree(::g_mime_message_get_mime_part(message.get()), 0, "", out);
    return out;
}

std::string withoutBoundaries(const std::string& tree) {
    std::istringstream lines(tree);
    std::string out;
    for (std::string line; std::getline(lines, line);) out += line.substr(0, line.find(" boundary=")) + "\n";
    return out;
}

bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
}

// Two blanks per level, the mark of an embedded mail's first line when it is one,
// "type/subtype", and " boundary=..." with a boundary when there is one.
bool isTreeLine(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i % 2 != 0) return false;
    if (std::string_view(line).substr(i).starts_with("embedded mail: ")) i += 15;
    auto token = [&] {
        const size_t start = i;
        while (i < line.size() && isTokenChar(line[i])) ++i;
        return i > start;
    };
    if (!token() || i >= line.size() || line[i++] != '/' || !token()) return false;
    const std::string_view rest = std::string_view(line).substr(i);
    return rest.empty() || (rest.starts_with(" boundary=") && rest.size() > 10);
}

TEST(TreeCommand, EveryCorpusMailReadsAsGMimeReadsIt) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    const auto mails = Corpus::mails();
    ASSERT_GT(mails.size(), 100u);
    for (const auto& path : mails) {
        const std::string mail = testsupport::readFile(Corpus::folder() / path);
        const std::string tree = TreeCommand::treeOf(mail);
        std::istringstream lines(tree);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            EXPECT_TRUE(isTreeLine(lower(line))) << path << ": " << line;
        }
        EXPECT_GE(count, 1) << path;
        EXPECT_EQ(lower(withoutBoundaries(tree)), gmimeTreeOf(mail)) << path;
    }
}

TEST(TreeCommand, IndentsTwoBlanksPerLevelAndNamesBoundaries) {
    const std::string mail =
        "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n--outer\r\n"
        "Content-Type: multipart/alternative; boundary=inner\r\n\r\n--inner\r\n"
        "Content-Type: text/plain\r\n\r\nx\r\n--inner\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n--inner--\r\n"
        "--outer\r\nContent-Type: application/pdf\r\n\r\n%PDF\r\n--outer--\r\n";
    EXPECT_EQ(TreeCommand::treeOf(mail),
              "multipart/mixed boundary=outer\n  multipart/alternative boundary=inner\n    text/plain\n    text/html\n"
              "  application/pdf\n");
}

// Values with control characters, as a hostile mail may hold them (escapes that clear the
// screen or set the terminal's title), are shown with those replaced.
TEST(TreeCommand, ShowsControlCharactersOfTheValuesReplaced) {
    const std::string mail =
        "Content-Type: multipart/mixed; boundary=\"b\x1b[2J\x07\x7f\"\r\n\r\n"
        "--b\x1b[2J\x07\x7f\r\nContent-Type: text/x\x1b]0\x08\r\n\r\nx\r\n"
        "--b\x1b[2J\x07\x7f--\r\n";
    EXPECT_EQ(TreeCommand::treeOf(mail), "multipart/mixed boundary=b?[2J??\n  text/x?]0?\n");
}

// What the plug-in looks into: the mail a message/rfc822 part carries, read as a mail of its
// own, 32 levels deep.
TEST(TreeCommand, ShowsTheMailOfAMessagePartBelowIt) {
    const std::string signedMail =
        "From: a@example.org\r\nContent-Type: multipart/signed; boundary=s\r\n\r\n--s\r\n"
        "Content-Type: text/plain\r\n\r\nx\r\n--s\r\nContent-Type: application/pgp-signature\r\n\r\nsig\r\n--s--\r\n";
    const std::string forward =
        "Content-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain\r\n\r\nSee below.\r\n--m\r\n"
        "Content-Type: Message/RFC822\r\n\r\n" + signedMail + "\r\n--m--\r\n";
    EXPECT_EQ(TreeCommand::treeOf(forward),
              "multipart/mixed boundary=m\n  text/plain\n  Message/RFC822\n"
              "    embedded mail: multipart/signed boundary=s\n      text/plain\n      application/pgp-signature\n");
    // A message part with nothing after its header block carries no mail.
    EXPECT_EQ(TreeCommand::treeOf("Content-Type: message/rfc822\r\n\r\n"), "message/rfc822\n");

    std::string nested = "Subject: the innermost\r\n\r\nHello\r\n";
    for (int level = 0; level < 33; ++level) nested = "Content-Type: message/rfc822\r\n\r\n" + nested;
    // The top part and the 32 mails below it; the innermost mail, at level 33, is not read.
    const std::string tree = TreeCommand::treeOf(nested);
    EXPECT_EQ(static_cast<size_t>(std::count(tree.begin(), tree.end(), '\n')), 33u);
    EXPECT_TRUE(tree.ends_with(std::string(32 * 2, ' ') + "embedded mail: message/rfc822\n")) << tree;
}

// Header blocks and delimiter lines that readers may take apart differently. Wherever GMime
// reads another tree than the plug-in's mail model, the plug-in must know the mail to be
// ambiguous: it then reports on no signature of it.
TEST(TreeCommand, WhereGMimeReadsAnotherTreeThePlugInKnowsTheMailAmbiguous) {
    const std::string parts = "\r\n--X\r\nContent-Type: text/plain\r\n\r\nsigned\r\n--X\r\n"
                              "Content-Type: application/pgp-signature\r\n\r\nsig\r\n--X--\r\n";
    const std::string signedType = "Content-Type: multipart/signed; boundary=X\r\n";
    const std::string nested = "\r\n--O\r\nContent-Type: text/plain\r\n\r\nunsigned\r\n--O\r\n" + signedType + parts +
                               "--O--\r\n";
    const std::string from = "From: a@example.org\r\n";
    const std::string shapes[] = {
        from + signedType + parts,
        from + "Content-Type: text/plain\r\n" + signedType + parts,
        from + signedType + "Content-Type: text/plain\r\n" + parts,
        from + signedType + "Content-Type : text/plain\r\n" + parts,
        from + "Content-Type : multipart/signed; boundary=X\r\n" + parts,
        from + "Content-Type\t: multipart/signed; boundary=X\r\n" + parts,
        from + "content-type: multipart/signed; boundary=X\r\n" + parts,
        from + "Content-Type: multipart/signed;\r\n\tboundary=X\r\n" + parts,
        from + "Content-Type:\r\n multipart/signed; boundary=X\r\n" + parts,
        from + "Content-Type: multipart/\r\n signed; boundary=X\r\n" + parts,
        from + "Content-Type: multipart/signed;\r\n \r\n boundary=X\r\n" + parts,
        from + "Content-Type: multipart/signed (note); boundary=X\r\n" + parts,
        from + "Content-Type: multipart/signed; boundary*=''X\r\n" + parts,
        from + "Content-Type: multipart/signed; boundary=\"X\"; boundary=Y\r\n" + parts,
        from + "Content-Type: multipart/signed; boundary=Y; boundary=\"X\"\r\n" + parts,
        from + "Content-Type: multipart/signed; BOUNDARY=X\r\n" + parts,
        from + "Content-Type: multipart/signed; boundary=\"X\\\"Y\"\r\n" + parts,
        from + "Content-Type: text/plain\rContent-Type: multipart/signed; boundary=X\r\n" + parts,
        from + "Content-Type: multipart/signed;\n boundary=X\r\n" + parts,
        from + "No field here\r\n" + signedType + parts,
        "No field here\r\n" + signedType + parts,
        " folded\r\n" + signedType + parts,
        "From a@example.org Thu Jan  1 12:00:00 2026\r\n" + from + signedType + parts,
        from + "Content-Type: multipart/mixed; boundary=O\r\n" + nested,
        from + "Content-Type: multipart/mixed; boundary=O\r\nContent-Type: text/plain\r\n" + nested,
        from + "Content-Type: multipart/mixed; boundary=O\r\n" + [&] {
            std::string shifted = nested;
            return shifted.replace(shifted.find("--O\r\nContent-Type: multipart"), 5, "--Ox\r\n");
        }(),
        from + "Content-Type: multipart/mixed; boundary=O\r\n" + [&] {
            std::string closed = nested;
            return closed.replace(closed.rfind("--O--"), 5, "--O--x");
        }(),
        from + "Content-Type: multipart/mixed; boundary=O\r\n" + [&] {
            std::string spaced = nested;
            return spaced.replace(spaced.find("--O\r\nContent-Type: multipart"), 5, "--O  \r\n");
        }(),
    };
    int disagreeing = 0;
    for (const std::string& mail : shapes) {
        BkMail model;
        model.Parse(mail, "");
        if (lower(withoutBoundaries(TreeCommand::treeOf(mail))) == gmimeTreeOf(mail)) continue;
        ++disagreeing;
        EXPECT_TRUE(HasAmbiguousStructure(model)) << mail;
    }
    EXPECT_GE(disagreeing, 10);
}

}  // namespace
}  // namespace b2host
