// Replacing held texts.
#include "HeldText.h"

#include <functional>

#include "PrefaultedRoom.h"
#include "mail/TextRoom.h"

namespace b2host {

// Replaces a held text without keeping two large ones; std::less_equal gives pointers into
// different blocks an order too, which a plain comparison need not.
bool HeldText::within(std::string_view text, const std::string& held) {
    const std::less_equal<const char*> notAfter;
    return notAfter(held.data(), text.data()) && notAfter(text.data(), held.data() + held.size());
}

void HeldText::replace(std::string& held, std::string_view text) {
    if (text.size() > held.capacity() && !within(text, held)) {
        // Releasing first would destroy a text that lies inside held, hence the check.
        release(held);
        ReserveText(held, text.size());
    }
    PrefaultedRoom::faultIn(held, text.size());
    held.assign(text.data(), text.size());
}

void HeldText::release(std::string& held) { std::string().swap(held); }

}  // namespace b2host
