// Comparing the mail model with the frozen reference model: one text, one script of edits, run on
// both side by side.
#include "MailComparison.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "mail/BkMail.h"
#include "reference/BkMail.h"

namespace {

// Bounds the time one input takes. An edit reads at least five bytes, so a full script of 255
// bytes could otherwise hold 51 of them.
constexpr std::size_t kMaxEdits = 24;

// Texts and names that reach the interesting paths quickly: folded fields, lone line breaks,
// boundary lines, Content-Type values.
constexpr std::array<std::string_view, 26> kTexts = {
    "",
    "x",
    "\r\n",
    "\r",
    "\n",
    "\r\n\r\n",
    "a\r\nb",
    "a\r\nb\r\n",
    "a\nb\r\n",
    "a\rb",
    " x",
    "\tcont",
    "x\r\n y",
    "x\r\nY: 1",
    "x\n y",
    "X: 1\r\nY: 2",
    " X: 1\r\n\tmore\r\nY: 2\r\n\r\nZ: 3",
    "A: 1\r\n\r\nbody",
    "--b",
    "--b--",
    "--b\r\nX: 1\r\n\r\nbody\r\n--b--\r\n",
    "multipart/mixed; boundary=b",
    "multipart/signed; boundary=\"b\"; micalg=pgp-sha256",
    "\r\n multipart/mixed; boundary=b",
    "text/plain",
    "a\r\n\r\nb\r\n",
};
// Content-Type in three spellings, shorter and longer names that share its start, and names no
// proper field has: empty, with a leading blank, with a colon.
constexpr std::array<std::string_view, 13> kNames = {
    "Content-Type", "content-type", "CONTENT-TYPE", "From", "To", "Subject", "X",
    "Content-Transfer-Encoding", "Content", "", " X", "X:", "Content-Type-X",
};

// The bytes of a script, read one edit at a time; a script that is used up reads as zeros.
class Script {
public:
    explicit Script(std::string_view bytes) : m_bytes(bytes) {}
    bool Done() const { return m_bytes.empty(); }
    unsigned Byte() {
        // Reading past the end is allowed, so an edit cut off in the middle is completed with
        // zeros: the first operation, part, list or word.
        if (m_bytes.empty()) return 0;
        const auto byte = static_cast<unsigned char>(m_bytes.front());
        m_bytes.remove_prefix(1);
        return byte;
    }
    // A word of the dictionary, or (high bit set) up to 63 bytes of the script itself.
    std::string Word(const std::string_view* words, std::size_t count) {
        const unsigned byte = Byte();
        // For the 26 texts, byte 27 picks index 1, "x".
        if (byte < 0x80) return std::string(words[byte % count]);
        // The low six bits are the length, cut to what is left: 0x85 and 0xC5 both ask for 5
        // bytes, and 0x80 gives an empty word.
        const std::size_t size = std::min<std::size_t>(byte & 0x3f, m_bytes.size());
        std::string raw(m_bytes.substr(0, size));
        m_bytes.remove_prefix(size);
        return raw;
    }
    std::string Text() { return Word(kTexts.data(), kTexts.size()); }
    std::string Name() { return Word(kNames.data(), kNames.size()); }

private:
    std::string_view m_bytes;
};

// Count has to stay last, since it is the divisor for the script's bytes and the size of the name
// table. An operation added elsewhere than right before it also changes what stored inputs do.
enum class Op : unsigned {
    GetHeader, SetHeader, PrependHeaders, AppendHeaders, ClearHeaders,
    PrependBody, AppendBody, ClearBody, PrependEpilogue, AppendEpilogue, ClearEpilogue,
    ReadLists, AddToList, BodyAsMail, Tree, AppendPart, DropNextParts, ReadAgain,
    Count
};

struct Edit {
    Op op;
    unsigned part;
    unsigned list;
    std::string name;
    std::string text;
};

// All five fields are read whatever the operation, so the bytes of the next edit do not depend on
// which fields this one uses. With 18 operations, a first byte of 20 gives 20 % 18 = 2,
// PrependHeaders.
Edit nextEdit(Script& script) {
    Edit edit;
    edit.op = static_cast<Op>(script.Byte() % static_cast<unsigned>(Op::Count));
    edit.part = script.Byte();
    edit.list = script.Byte() % 3;
    edit.name = script.Name();
    edit.text = script.Text();
    return edit;
}

// Every part of the tree, the mail itself first, as the part search gives them.
template <class Mail>
std::vector<Mail*> partsOf(Mail& root) {
    // The search has to run before FoundPartsEnd() is asked, hence a statement of its own. The
    // pointers are copied out of the root's result.
    const auto first = root.FindParts("", "", Mail::WalkAll);
    return std::vector<Mail*>(first, root.FoundPartsEnd());
}

template <class Mail>
std::string treeOf(Mail& root) {
    std::string tree;
    for (Mail* part : partsOf(root)) {
        tree += part->ContentType() + "/" + part->ContentSubtype() + " [" + part->Boundary() + "]";
        // The brace only marks a part that has parts of its own and is not closed again. The text
        // is for comparing, not for parsing.
        tree += part->FirstPart() != nullptr ? " {\n" : "\n";
    }
    return tree;
}

// The length in front keeps different lists apart: "a" and "b" give "1:a" and "1:b" on two lines,
// while the single item "a\n1:b" starts with "5:".
std::string itemsOf(const std::vector<std::string>& items) {
    std::string all;
    for (const std::string& item : items) all += std::to_string(item.size()) + ":" + item + "\n";
    return all;
}

// A pointer rather than a copy, because AddToList pushes into the list through it, past the
// model's own editing methods.
template <class Mail>
std::vector<std::string>* listOf(Mail& mail, unsigned which) {
    switch (which) {
        case 0: return mail.Headers();
        case 1: return mail.BodyLines();
        default: return mail.EpilogueLines();
    }
}

// Makes the edit on one part of the tree; what the operation answers, if anything.
template <class Mail>
std::string apply(Mail& root, const Edit& edit) {
    // Collected anew for each edit, as AppendPart, DropNextParts and ReadAgain can change the
    // tree. The mail itself is always among the parts, so the modulo below does not divide by
    // zero: byte 7 with three parts picks index 1.
    const std::vector<Mail*> parts = partsOf(root);
    Mail& mail = *parts[edit.part % parts.size()];
    switch (edit.op) {
        case Op::GetHeader: return mail.GetHeader(edit.name);
        case Op::SetHeader: mail.SetHeader(edit.name, edit.text); break;
        case Op::PrependHeaders: mail.PrependHeaders(edit.text); break;
        case Op::AppendHeaders: mail.AppendHeaders(edit.text); break;
        case Op::ClearHeaders: mail.ClearHeaders(); break;
        case Op::PrependBody: mail.PrependBody(edit.text); break;
        case Op::AppendBody: mail.AppendBody(edit.text); break;
        case Op::ClearBody: mail.ClearBody(); break;
        case Op::PrependEpilogue: mail.PrependEpilogue(edit.text); break;
        case Op::AppendEpilogue: mail.AppendEpilogue(edit.text); break;
        case Op::ClearEpilogue: mail.ClearEpilogue(); break;
        case Op::ReadLists: return itemsOf(*listOf(mail, edit.list));
        case Op::AddToList: listOf(mail, edit.list)->push_back(edit.text); break;
        case Op::BodyAsMail: {
            // The caller owns the mail it gets, which may be null. The word in front tells an
            // empty mail from none.
            const std::unique_ptr<Mail> body(mail.BodyAsMail());
            return body ? "mail " + body->ToString() : "none";
        }
        case Op::Tree: return treeOf(root);
        case Op::AppendPart: mail.AppendPart(new Mail)->AppendBody(edit.text); break;
        case Op::DropNextParts: mail.SetNextPart(nullptr); break;
        case Op::ReadAgain: mail.Parse(edit.text, edit.name); break;
        case Op::Count: break;
    }
    // Operations without an answer of their own compare equal here. Their effect shows in the
    // ToString() comparison that follows each edit.
    return "";
}

const char* nameOf(Op op) {
    // In the order of Op. A name left out still compiles, but leaves a null pointer at the end of
    // the table, and the message built from it would be undefined behaviour.
    static constexpr std::array<const char*, static_cast<std::size_t>(Op::Count)> kOpNames = {
        "GetHeader", "SetHeader", "PrependHeaders", "AppendHeaders", "ClearHeaders",
        "PrependBody", "AppendBody", "ClearBody", "PrependEpilogue", "AppendEpilogue", "ClearEpilogue",
        "ReadLists", "AddToList", "BodyAsMail", "Tree", "AppendPart", "DropNextParts", "ReadAgain",
    };
    return kOpNames[static_cast<std::size_t>(op)];
}

}  // namespace

std::string MailComparisonFault(std::string_view input) {
    if (input.empty()) return "";
    // The last byte is the length of the script, which lies right before it, and the mail is what
    // remains in front. Of 10 bytes ending in 3, the first 6 are the mail and the next 3 the
    // script. With 200 at the end the script takes all 9 and the mail is empty.
    const std::size_t scriptSize = std::min<std::size_t>(static_cast<unsigned char>(input.back()), input.size() - 1);
    const std::string text(input.substr(0, input.size() - 1 - scriptSize));
    Script script(input.substr(text.size(), scriptSize));

    BkMail mail;
    reference::BkMail old;
    mail.Parse(text, "");
    old.Parse(text, "");
    // Compared once before any edit, so that a difference in reading is not blamed on the first
    // edit.
    if (mail.ToString() != old.ToString()) return "the mail read is written differently";
    if (treeOf(mail) != treeOf(old)) return "the mail read has another part tree";
    for (std::size_t n = 0; n < kMaxEdits && !script.Done(); ++n) {
        const Edit edit = nextEdit(script);
        const std::string where = std::string(" after edit ") + std::to_string(n) + " (" + nameOf(edit.op) + ")";
        // The edit is decoded once and applied to both models, so they stay in step. The first
        // difference ends the run, as later ones would only follow from it.
        if (apply(mail, edit) != apply(old, edit)) return "another answer" + where;
        if (mail.ToString() != old.ToString()) return "another text" + where;
    }
    return "";
}
