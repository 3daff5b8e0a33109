// Printing a mail's part tree.
#include "TreeCommand.h"

#include <ostream>

#include "MailFiles.h"
#include "mail/BkMail.h"
#include "pgplog/ShownText.h"

namespace b2host {

std::string TreeCommand::treeOf(const std::string& mail) {
    BkMail root;
    root.Parse(mail, "");
    std::string out;
    describe(root, 0, out);
    return out;
}

// The values come from the mail as they stand, control characters and all: they are shown
// replaced, so that a hostile mail cannot steer the terminal.
void TreeCommand::describe(const BkMail& part, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    // A part without a Content-Type field is text/plain (RFC 2045, section 5.2).
    out += part.ContentType().empty() ? std::string("text/plain")
                                      : pgplog::ShownText(part.ContentType() + "/" + part.ContentSubtype());
    if (!part.Boundary().empty()) out += " boundary=" + pgplog::ShownText(part.Boundary());
    out += '\n';
    for (const BkMail* child = part.FirstPart(); child != nullptr; child = child->NextPart()) {
        describe(*child, depth + 1, out);
    }
}

int TreeCommand::run(const HostOptions& options, CommandIo& io) {
    const CommandOptions own = CommandOptions::parse(options.arguments, {"--in"});
    io.out << treeOf(MailFiles::read(own.in, io.in)) << std::flush;
    return 0;
}

}  // namespace b2host
