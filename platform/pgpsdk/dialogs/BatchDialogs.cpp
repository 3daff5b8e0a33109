// Dialog answers for runs without a person at the keyboard.
#include "pgpsdk/BatchDialogs.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace pgpsdk {

BatchDialogs::BatchDialogs(GivenAnswers given) : m_given(std::move(given)) {}

std::optional<std::vector<std::size_t>> BatchDialogs::chooseRecipients(const std::vector<KeyCandidate>& candidates,
                                                                       DialogCheckbox* checkbox) {
    m_given.applyTo(checkbox);
    std::vector<std::size_t> all(candidates.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

std::optional<std::size_t> BatchDialogs::chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                          DialogCheckbox* checkbox) {
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const KeyCandidate& key) { return key.hasSecretKey; });
    if (found == candidates.end()) return std::nullopt;
    m_given.applyTo(checkbox);
    return static_cast<std::size_t>(found - candidates.begin());
}

std::optional<Passphrase> BatchDialogs::askPassphrase(const PassphraseRequest&) {
    return m_given.passphraseCopy();
}

}  // namespace pgpsdk
