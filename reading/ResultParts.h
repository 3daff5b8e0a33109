// What a verified or decrypted part is turned into: multipart/mixed with its content first and,
// when a signature was checked, a plain-text part with the report and the plug-in's footer.
#pragma once

#include <memory>
#include <string>

class BkMail;

// The part's Content-Type becomes multipart/mixed with the part's own boundary, so that the
// sub-parts it holds still fit; protocol and micalg go with the old field.
void MakeMixed(BkMail& part);

// A text/plain part in UTF-8, 8bit, holding the report and then the footer.
std::unique_ptr<BkMail> NewReportPart(const std::string& report, const std::string& footer);
