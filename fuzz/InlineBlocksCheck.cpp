// The inline block walk of the engine on one displayed text.
#include "InlineBlocksCheck.h"

#include "EngineSession.h"
#include "mail/PgpMail.h"

namespace {

// ToString() has to give this back byte for byte. The input is only set as the text over it, so
// any difference shows that the walk reached the mail.
constexpr char kMail[] =
    "From: Bob <bob@example.org>\r\nTo: Alice <alice@example.org>\r\nSubject: =?UTF-8?Q?inline_=C3=A9?=\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\n\r\nwhatever the view shows\r\n";
constexpr std::string_view kSeparator = "***************** Original PGP message follows *****************\r\n\r\n";

}  // namespace

std::string InlineBlocksFault(std::string_view input) {
    EngineSession& session = EngineSession::shared();
    const std::string text(input);
    PgpMail mail;
    mail.Parse(kMail, "");
    mail.SetText(text);
    session.engine().SetMail(&mail);
    const bool decrypted = session.engine().DecryptInline(nullptr, session.context());
    // The engine outlives this call but was given the address of a local mail, so the reset comes
    // before any return.
    session.engine().Reset();
    if (mail.ToString() != kMail) return "the mail changed";
    if (!decrypted) return mail.Text() == text ? "" : "the text changed although no block was decrypted";
    // A necessary condition only: the BEGIN line may follow other characters, such as a quote
    // mark, but the END line has to start a line.
    if (text.find("-----BEGIN PGP ") == std::string::npos || text.find("\n-----END PGP ") == std::string::npos)
        return "decrypted a text without a whole block";
    if (!mail.Text().ends_with(kSeparator)) return "the decrypted text lacks the separator at its end";
    return "";
}
