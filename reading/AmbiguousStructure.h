// Whether a mail's part tree may be read otherwise by the program that shows it: two readers
// that split a mail differently show, beside a report, content other than what was checked.
// The plug-in's mail model is lenient where the host's MIME reader is lenient in other ways, so
// the shapes on which they part are recognised here and the mail gets no report at all.
#pragma once

class BkMail;

// True when a header block of the tree (the mail's own or a part's) holds more than one
// Content-Type field, one spelt with blanks before its colon, a lone CR or a NUL, or a first
// line that is no field (no name and colon, or a continuation of nothing); when a Content-Type's
// type or subtype reads as empty to the model, or its boundary is given twice or in a form the
// model does not take apart as the host does (a comment, a quoted-pair, RFC 2231 parameters);
// or when a delimiter line has more after its boundary than blanks (and the closing "--").
bool HasAmbiguousStructure(BkMail& mail);
