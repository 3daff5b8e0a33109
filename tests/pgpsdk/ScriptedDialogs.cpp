// Scripted dialog answers.
#include "ScriptedDialogs.h"

namespace pgpsdk::test {
namespace {

template <class T>
std::optional<T> next(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    // The value is moved out first because pop_front destroys the element.
    std::optional<T> value(std::move(queue.front()));
    queue.pop_front();
    return value;
}

// Copies the box, so the record keeps it as it was at the time of the question; null, for a dialog
// without a box, becomes nullopt.
std::optional<DialogCheckbox> shown(const DialogCheckbox* checkbox) {
    return checkbox ? std::optional<DialogCheckbox>(*checkbox) : std::nullopt;
}

}  // namespace

void ScriptedDialogs::answerCheckbox(DialogCheckbox* checkbox) const {
    // With tickTo unset, the box stays as the dialog offered it.
    if (checkbox != nullptr && tickTo) checkbox->ticked = *tickTo;
}

std::optional<std::vector<std::size_t>> ScriptedDialogs::chooseRecipients(const std::vector<KeyCandidate>& candidates,
                                                                          DialogCheckbox* checkbox) {
    // Recorded before answerCheckbox changes the box; in the other order, asked would show the
    // answer instead of what was offered.
    asked.push_back({"recipients", candidates, shown(checkbox), {}});
    answerCheckbox(checkbox);
    return next(recipients);
}

std::optional<std::size_t> ScriptedDialogs::chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                             DialogCheckbox* checkbox) {
    asked.push_back({"signing", candidates, shown(checkbox), {}});
    answerCheckbox(checkbox);
    return next(signingKeys);
}

std::optional<Passphrase> ScriptedDialogs::askPassphrase(const PassphraseRequest& request) {
    // The request is recorded before the queue is looked at, so a question answered by "cancel"
    // counts too.
    asked.push_back({"passphrase", request.keys, std::nullopt, request});
    std::optional<std::string> answer = next(passphrases);
    if (!answer) return std::nullopt;
    return Passphrase(*answer);
}

}  // namespace pgpsdk::test
