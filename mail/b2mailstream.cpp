// b2mailstream: reading a mail from the host mail stream.
#include "mail/b2mailstream.h"

#include <utility>

#include "mail/BkMail.h"

b2mailstream& operator>>(b2mailstream& in, BkMail& mail) {
    std::string text;
    if (const std::istream::sentry ready(in); ready) {
        in.width(0);
        text = in.rdbuf()->TakeUnread();
        in.setstate(text.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
    }
    mail.Parse(std::move(text), "");
    return in;
}
