// Key descriptions for the terminal and pinentry dialogs.
#include "pgpsdk/KeyText.h"

namespace pgpsdk {

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool control = byte < 0x20 || byte == 0x7f;
        // U+0080 to U+009F in UTF-8: the C1 controls, which some terminals obey.
        const bool c1Control = byte == 0xc2 && i + 1 < text.size() &&
                               (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80;
        if (c1Control) ++i;
        shown += control || c1Control ? '?' : text[i];
    }
    return shown;
}

std::string_view validityWord(int validity) {
    switch (validity) {
    case 1: return "invalid";
    case 2: return "marginal";
    case 3: return "complete";
    default: return "unknown";
    }
}

std::string keyLine(const KeyCandidate& key) {
    return printable(key.userId) + "  " + printable(key.keyId) + "  " + std::string(validityWord(key.validity));
}

}  // namespace pgpsdk
