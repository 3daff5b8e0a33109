// The answers given on the command line.
#include "pgpsdk/GivenAnswers.h"

namespace pgpsdk {

std::optional<Passphrase> GivenAnswers::passphraseCopy() const {
    if (!passphrase) return std::nullopt;
    return Passphrase(passphrase->view());
}

void GivenAnswers::applyTo(DialogCheckbox* checkbox) const {
    if (checkbox != nullptr && inlineText) checkbox->ticked = false;
}

}  // namespace pgpsdk
