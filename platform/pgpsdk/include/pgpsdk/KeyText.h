// How the dialogs and the host show keys to a person. User IDs come from keys that others made,
// so every byte that could steer a terminal (escape sequences, carriage returns, other control
// bytes) is shown as "?" and never sent as it is.
#pragma once

#include <string>
#include <string_view>

#include "pgpsdk/DialogProvider.h"

namespace pgpsdk {

std::string printable(std::string_view text);
// "unknown", "invalid", "marginal", "complete".
std::string_view validityWord(int validity);
// "user ID  key ID  validity" on one line.
std::string keyLine(const KeyCandidate& key);

}  // namespace pgpsdk
