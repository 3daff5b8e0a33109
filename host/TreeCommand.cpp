// Printing a mail's part tree.
#include "TreeCommand.h"

#include <memory>
#include <ostream>

#include "MailFiles.h"
#include "mail/AsciiCase.h"
#include "mail/BkMail.h"
#include "pgplog/ShownText.h"
#include "reading/EmbeddedMails.h"

namespace b2host {

namespace {

bool carriesMail(const BkMail& part) {
    return ascii::EqualNoCase(part.ContentType(), "message") && ascii::EqualNoCase(part.ContentSubtype(), "rfc822");
}

}  // namespace

std::string TreeCommand::treeOf(const std::string& mail) {
    BkMail root;
    root.Parse(mail, "");
    std::string out;
    describe(root, 0, 0, "", out);
    return out;
}

// The values come from the mail as they stand, control characters and all: they are shown
// replaced, so that a hostile mail cannot steer the terminal.
void TreeCommand::describe(const BkMail& part, int depth, unsigned embedded, const char* mark, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += mark;
    // A part without a Content-Type field is text/plain (RFC 2045, section 5.2).
    out += part.ContentType().empty() ? std::string("text/plain")
                                      : pgplog::ShownText(part.ContentType() + "/" + part.ContentSubtype());
    if (!part.Boundary().empty()) out += " boundary=" + pgplog::ShownText(part.Boundary());
    out += '\n';
    for (const BkMail* child = part.FirstPart(); child != nullptr; child = child->NextPart()) {
        describe(*child, depth + 1, embedded, "", out);
    }
    // The plug-in reads the part's body as a mail of its own, as deep as it follows such mails.
    if (!carriesMail(part) || embedded == kEmbeddedMailLevels) return;
    if (const std::unique_ptr<BkMail> mail(part.BodyAsMail()); mail) {
        describe(*mail, depth + 1, embedded + 1, "embedded mail: ", out);
    }
}

int TreeCommand::run(const HostOptions& options, CommandIo& io) {
    const CommandOptions own = CommandOptions::parse(options.arguments, {"--in"});
    io.out << treeOf(MailFiles::read(own.in, io.in)) << std::flush;
    return 0;
}

}  // namespace b2host
