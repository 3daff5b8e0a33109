// The parts of a reading result.
#include "reading/ResultParts.h"

#include "mail/BkMail.h"

// Builds the two pieces of a reading result from header fields and appended text; the caller owns
// the report part until it links it behind the content.
void MakeMixed(BkMail& part) {
    part.SetHeader("Content-Type", "multipart/mixed; boundary=\"" + part.Boundary() + "\"");
}

std::unique_ptr<BkMail> NewReportPart(const std::string& report, const std::string& footer) {
    auto part = std::make_unique<BkMail>();
    part->SetHeader("Content-Type", "text/plain; charset=\"UTF-8\"");
    part->SetHeader("Content-Transfer-Encoding", "8bit");
    part->AppendBody(report);
    part->AppendBody(footer);
    return part;
}
