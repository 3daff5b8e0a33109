// Texts for one line of a report.
#include "reading/PrintableText.h"

namespace {

bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string printable(text);
    for (char& c : printable) {
        if (IsControl(static_cast<unsigned char>(c))) c = '?';
    }
    return printable;
}
