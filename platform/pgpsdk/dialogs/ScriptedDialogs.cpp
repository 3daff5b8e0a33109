// Queued dialog answers and the record of what was asked, for tests.
#include "pgpsdk/ScriptedDialogs.h"

#include <utility>

namespace pgpsdk {

// Each call queues one answer, taken by a later chooseRecipients call in the order queued. The
// signing key and passphrase queues are separate, so order counts only within one kind of dialog.
// A tick of nullopt leaves the dialog's checkbox as it was.
void ScriptedDialogs::answerRecipients(std::vector<std::size_t> chosen, std::optional<bool> tick) {
    const std::lock_guard lock(m_mutex);
    m_recipients.push_back({std::move(chosen), tick});
}

void ScriptedDialogs::cancelRecipients() {
    const std::lock_guard lock(m_mutex);
    // An answer without a choice stands for a cancel; it still uses up one place in the queue.
    m_recipients.push_back({});
}

void ScriptedDialogs::answerSigningKey(std::size_t chosen, std::optional<bool> tick) {
    const std::lock_guard lock(m_mutex);
    m_signingKeys.push_back({chosen, tick});
}

void ScriptedDialogs::cancelSigningKey() {
    const std::lock_guard lock(m_mutex);
    m_signingKeys.push_back({});
}

void ScriptedDialogs::answerPassphrase(std::string_view text) {
    const std::lock_guard lock(m_mutex);
    m_passphrases.emplace_back(Passphrase(text));
}

void ScriptedDialogs::cancelPassphrase() {
    const std::lock_guard lock(m_mutex);
    m_passphrases.emplace_back(std::nullopt);
}

// Returns a copy made under the lock, so the caller can read it while other threads go on asking.
std::vector<AskedDialog> ScriptedDialogs::asked() const {
    const std::lock_guard lock(m_mutex);
    return m_asked;
}

// Takes the lock itself, so callers must not hold m_mutex.
template <class Choice>
std::optional<Choice> ScriptedDialogs::answerChoice(std::deque<Answer<Choice>>& queue, AskedDialog asked,
                                                    DialogCheckbox* checkbox) {
    const std::lock_guard lock(m_mutex);
    // The checkbox is recorded before the answer touches it, so the record shows the value the
    // dialog started with.
    if (checkbox != nullptr) asked.checkbox = *checkbox;
    m_asked.push_back(std::move(asked));

    // An unscripted dialog counts as cancelled, but it has been recorded by now.
    if (queue.empty()) return std::nullopt;
    Answer<Choice> answer = std::move(queue.front());
    queue.pop_front();
    // A cancel leaves the checkbox alone.
    if (answer.choice && answer.tick && checkbox != nullptr) checkbox->ticked = *answer.tick;
    return std::move(answer.choice);
}

std::optional<std::vector<std::size_t>> ScriptedDialogs::chooseRecipients(const RecipientRequest& request,
                                                                          DialogCheckbox* checkbox) {
    AskedDialog asked;
    asked.kind = DialogKind::Recipients;
    asked.candidates = request.candidates;
    asked.addresses = request.addresses;
    return answerChoice(m_recipients, std::move(asked), checkbox);
}

std::optional<std::size_t> ScriptedDialogs::chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                             DialogCheckbox* checkbox) {
    AskedDialog asked;
    asked.kind = DialogKind::SigningKey;
    asked.candidates = candidates;
    return answerChoice(m_signingKeys, std::move(asked), checkbox);
}

std::optional<Passphrase> ScriptedDialogs::askPassphrase(const PassphraseRequest& request) {
    const std::lock_guard lock(m_mutex);
    AskedDialog asked;
    asked.kind = DialogKind::Passphrase;
    asked.candidates = request.keys;
    asked.passphraseKind = request.kind;
    asked.attempt = request.attempt;
    m_asked.push_back(std::move(asked));
    // An empty queue and a queued cancel both give nullopt; only the latter removes an entry.
    if (m_passphrases.empty()) return std::nullopt;
    std::optional<Passphrase> answer = std::move(m_passphrases.front());
    m_passphrases.pop_front();
    return answer;
}

}  // namespace pgpsdk
