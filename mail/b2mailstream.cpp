// b2mailstream: reading a mail from the host mail stream.
#include "mail/b2mailstream.h"

#include <utility>

#include "mail/BkMail.h"
#include "mail/PgpMail.h"

namespace {

// The rest of the stream's text, taken over from its buffer, with the state set as the istream
// reader of BkMail sets it.
std::string TakeRest(b2mailstream& in) {
    std::string text;
    if (const std::istream::sentry ready(in); ready) {
        in.width(0);
        text = in.rdbuf()->TakeUnread();
        in.setstate(text.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
    }
    return text;
}

}  // namespace

b2mailstream& operator>>(b2mailstream& in, BkMail& mail) {
    mail.Parse(TakeRest(in), "");
    return in;
}

b2mailstream& operator>>(b2mailstream& in, PgpMail& mail) {
    mail.ReadSource(TakeRest(in));
    return in;
}
