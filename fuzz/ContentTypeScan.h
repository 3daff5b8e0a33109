// The property the Content-Type fuzz target checks on every input, shared with the regression
// tests that replay what it found: the mail's scan of a Content-Type line and its parameter scan
// give what a plain index-by-index reading of the same rules gives, and never step back or past
// the value.
#pragma once

#include <string>
#include <string_view>

// The first byte picks the line: the rest after "Content-Type:", after the name in other case, or
// the rest as the whole line. "" when the mail's scans agree with the plain reading; otherwise
// what differed first.
std::string ContentTypeScanFault(std::string_view input);
