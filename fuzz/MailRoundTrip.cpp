// The round-trip property of the mail model, for the fuzz target and its regression tests.
#include "MailRoundTrip.h"

#include "mail/BkMail.h"

namespace {

bool isCrLfOnly(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return true;
}

// A CR LF text the reader reproduces: it does not start with a line break (the reader drops it),
// it ends with one (so no header block runs into the end of the text, which the text form ends
// with a break), and no multipart body lacks its closing line (which the text form adds).
bool reproducible(std::string_view text, BkMail& mail) {
    return isCrLfOnly(text) && !text.starts_with("\r\n") && text.ends_with("\r\n") && AllMultipartsClosed(mail);
}

std::string faultOf(const std::string& text) {
    BkMail mail;
    mail.Parse(text, "");
    const std::string written = mail.ToString();
    if (reproducible(text, mail) && written != text) return "written back differently";
    BkMail again;
    again.Parse(written, "");
    if (reproducible(written, again) && again.ToString() != written) return "second round trip differs";
    return "";
}

}  // namespace

bool AllMultipartsClosed(BkMail& mail) {
    for (auto at = mail.FindParts("", "", BkMail::WalkAll); at != mail.FoundPartsEnd(); ++at)
        if ((*at)->FirstPart() != nullptr && (*at)->Multipart().ClosingLine().empty()) return false;
    return true;
}

std::string MailRoundTripFault(std::string_view text) {
    std::string fault = faultOf(std::string(text));
    if (fault.empty()) fault = faultOf(WithCrLfLineEnds(text));
    return fault;
}
