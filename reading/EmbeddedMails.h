// How deep the reading side follows mails carried as message/rfc822 parts: an embedded mail
// inside an embedded mail, and so on, up to this many levels below the mail read; deeper ones
// stay as they are. The limit keeps the recursion well within the worker thread's stack.
#pragma once

inline constexpr unsigned kEmbeddedMailLevels = 32;
