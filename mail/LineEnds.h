// Line ends made those of a mail: what other programs write with LF or CR alone becomes CR LF,
// the line end that the mail model keeps and writes.
#pragma once

#include <string>
#include <string_view>

// Every lone CR and lone LF of text made CR LF; CR LF stays as it is.
std::string WithCrLfLineEnds(std::string_view text);
// Whether every line break of text is CR LF: no lone CR, no lone LF.
bool HasOnlyCrLfLineEnds(std::string_view text);
