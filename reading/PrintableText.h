// Texts from a key or a mail (a signer's user ID, a key ID, a subject) as they may stand on one
// line of a report or a log message: whoever made the key or the mail chose them, and a line
// break in them would let them add lines of their own, such as a good signature that was never
// checked.
#pragma once

#include <string>
#include <string_view>

// The text with CR, LF and every other control character but TAB replaced by '?'.
std::string PrintableText(std::string_view text);

// A user ID, which is UTF-8, for a report or log line: as PrintableText, and further every
// character that a UTF-8 reader takes as a line break (NEL, LINE and PARAGRAPH SEPARATOR) or as
// a change of writing direction replaced by one '?': a right-to-left override would show
// "reganaM ehT" as "The Manager", and the line break a second line the key's maker wrote. A run
// of two or more blanks of any width becomes one space, so that no padding pushes words of the
// user ID onto a line of their own where the line wraps.
std::string PrintableUserId(std::string_view userId);
