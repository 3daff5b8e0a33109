// What the user answered in advance on the command line, for the dialog providers: the passphrase
// of --passphrase-file or --passphrase-fd, and --inline.
#pragma once

#include <optional>

#include "pgpsdk/DialogProvider.h"
#include "pgpsdk/Passphrase.h"

namespace pgpsdk {

struct GivenAnswers {
    std::optional<Passphrase> passphrase;   // answers every passphrase dialog; kept for the provider's life
    bool inlineText = false;                // --inline: "PGP/MIME_RFC2015" starts unticked

    // A copy of the passphrase for one dialog; nullopt when none was given.
    std::optional<Passphrase> passphraseCopy() const;
    // Sets the checkbox (when the dialog has one) to what --inline asks for.
    void applyTo(DialogCheckbox* checkbox) const;
};

}  // namespace pgpsdk
