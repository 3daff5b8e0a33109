// Drafts the host tests compose: a plain one-part mail from Alice to Bob.
#pragma once

namespace b2host::test {

inline constexpr char kDraft[] =
    "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: hello\r\n"
    "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nHello Bob\r\n";

}  // namespace b2host::test
