// The terminal dialogs. A dialog draws its list, reads one line, and acts on each word of it:
// a number picks a key, "m" ticks or unticks the checkbox, "q" cancels; an empty line accepts.
#include "pgpsdk/TerminalDialogs.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include "pgpsdk/KeyText.h"
#include "Terminal.h"
#include "pgpsdk/PinentryClient.h"

namespace pgpsdk {

namespace {

// Used only in the text of the error; nothing here counts attempts or stops after the last.
constexpr int kAttempts = 3;

// What differs between the two key dialogs, for converse to run. The callbacks take indices from
// 0, though the user sees numbers from 1. They refer to the choosing method's locals, so a
// LineDialog must not outlive that call.
struct LineDialog {
    std::string heading;
    // The mark before key i ("[x]", "(*)" ...) and any remark after it.
    std::function<std::string(std::size_t)> mark;
    std::function<std::string(std::size_t)> remark;
    // What a number does to key i; a text when it cannot be done.
    std::function<std::optional<std::string>(std::size_t)> pick;
    // Why the choice cannot be accepted yet, or nullopt.
    std::function<std::optional<std::string>()> refusal;
    // Completes the sentence "Type ..." in the instructions.
    std::string numbersDo;
};

std::string boxMark(bool ticked) {
    return ticked ? "[x]" : "[ ]";
}

// Asks mark and remark afresh on each call, so a redraw shows the choice as it now stands.
std::string drawing(const LineDialog& dialog, const std::vector<KeyCandidate>& keys,
                    const std::optional<DialogCheckbox>& box) {
    std::string text = "\n" + dialog.heading + "\n";
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += "  " + std::to_string(i + 1) + " " + dialog.mark(i) + " " + keyLine(keys[i]) + dialog.remark(i) + "\n";
    if (box) text += "  m " + boxMark(box->ticked) + " " + printable(box->title) + "\n";
    text += "Type " + dialog.numbersDo;
    if (box) text += ", m to tick or untick " + printable(box->title);
    text += ", Enter to accept, q to cancel.\nChoice: ";
    return text;
}

// Turns a number as shown into an index. With a count of 3, "2" gives 1, while "0", "4", "-1" and
// "2x" give nullopt, as does a number too large for size_t.
std::optional<std::size_t> numberIn(std::string_view word, std::size_t count) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (error != std::errc() || end != word.data() + word.size() || number < 1 || number > count) return std::nullopt;
    return number - 1;
}

enum class Outcome { Accepted, Cancelled };

// Runs the dialog until it is accepted or cancelled; the checkbox takes the user's value only
// when it is accepted.
Outcome converse(const Terminal& terminal, const LineDialog& dialog, const std::vector<KeyCandidate>& keys,
                 DialogCheckbox* checkbox) {
    // The user's ticks go into this copy, so a cancel does not pass them on.
    std::optional<DialogCheckbox> box;
    if (checkbox != nullptr) box = *checkbox;
    for (;;) {
        terminal.write(drawing(dialog, keys, box));
        const std::optional<std::string> line = terminal.readLine();
        // End of input or a read error cancels, as nobody is left to accept.
        if (!line) return Outcome::Cancelled;
        std::istringstream words(*line);
        std::string word;
        std::string problems;
        bool anyWord = false;
        // Words act from left to right: "1 m" picks key 1 and then flips the checkbox, and "1 q"
        // cancels in spite of the pick. Picks made before a cancel stay in the caller's locals, so
        // the caller must drop them.
        while (words >> word) {
            anyWord = true;
            if (word == "q" || word == "Q") return Outcome::Cancelled;
            // Without a checkbox, "m" falls through and is reported as not a choice.
            if ((word == "m" || word == "M") && box) {
                box->ticked = !box->ticked;
            } else if (const auto index = numberIn(word, keys.size())) {
                if (const auto problem = dialog.pick(*index)) problems += *problem + "\n";
            } else {
                problems += "Not a choice here: " + printable(word) + "\n";
            }
        }
        // Only a line without words can accept; blanks alone count as empty. After any other line
        // the list is drawn again, so the user sees the result before accepting.
        if (!anyWord) {
            const auto refusal = dialog.refusal();
            if (!refusal) break;
            problems += *refusal + "\n";
        }
        terminal.write(problems);
    }
    // box was filled exactly when checkbox is not null, so it holds a value here.
    if (checkbox != nullptr) *checkbox = *box;
    return Outcome::Accepted;
}

// Builds the wording once for both ways of asking: pinentry gets the request itself, and the
// terminal gets its fields joined into one prompt.
PinentryRequest describe(const PassphraseRequest& request) {
    PinentryRequest prompt;
    prompt.title = "TAVIK";
    prompt.prompt = "Passphrase:";
    switch (request.kind) {
    case PassphraseKind::Signing:
        prompt.description = "Enter the passphrase that unlocks the secret key for signing:";
        break;
    case PassphraseKind::Decryption:
        prompt.description = request.keys.size() > 1
                                 ? "Enter the passphrase that unlocks one of the secret keys this message is encrypted to:"
                                 : "Enter the passphrase that unlocks the secret key this message is encrypted to:";
        break;
    case PassphraseKind::Conventional:
        prompt.description = "Enter the passphrase this message is encrypted with:";
        break;
    }
    for (const KeyCandidate& key : request.keys) prompt.description += "\n  " + keyLine(key);
    // Attempt 1 has no error text; attempt 2 reads "Wrong passphrase (attempt 2 of 3)".
    if (request.attempt > 1)
        prompt.error = "Wrong passphrase (attempt " + std::to_string(request.attempt) + " of " +
                       std::to_string(kAttempts) + ")";
    return prompt;
}

// Null when the program cannot be started; the user then hears why, on the terminal.
std::unique_ptr<PinentryClient> startPinentry(const std::filesystem::path& program, const Terminal* terminal) {
    // Only a PinentryError from starting the program is handled here; other exceptions pass to the
    // caller.
    try {
        return std::make_unique<PinentryClient>(program, terminal != nullptr ? terminal->name() : "",
                                                terminal != nullptr ? Terminal::type() : "");
    } catch (const PinentryError& error) {
        if (terminal != nullptr) terminal->write(std::string("\n") + error.what() + "; asking here instead.\n");
        return nullptr;
    }
}

}  // namespace

TerminalDialogs::TerminalDialogs(TerminalSettings settings) : m_settings(std::move(settings)) {}

// Keys whose user ID is not valid are shown unchosen: the user ticks them knowingly.
std::optional<std::vector<std::size_t>> TerminalDialogs::chooseRecipients(const RecipientRequest& request,
                                                                          DialogCheckbox* checkbox) {
    const std::vector<KeyCandidate>& candidates = request.candidates;
    const std::optional<Terminal> terminal = Terminal::open(m_settings.terminal);
    // Without a terminal nobody can be asked, so the dialog counts as cancelled.
    if (!terminal) return std::nullopt;
    if (candidates.empty()) {
        terminal->write("\nNo key was found for the recipients of this message.\n");
        return std::nullopt;
    }
    // Must come before converse, which copies the checkbox as the value to show first.
    m_settings.given.applyTo(checkbox);
    // One flag per candidate at the same index; the lambdas below read and flip these flags.
    std::vector<bool> kept(candidates.size());
    std::transform(candidates.begin(), candidates.end(), kept.begin(), [](const KeyCandidate& key) { return isValid(key); });
    std::string heading = "Encrypt to these keys:";
    for (const std::string& address : request.addresses) {
        // An exact comparison; it works because both sides are kept in lower case.
        const bool found = std::any_of(candidates.begin(), candidates.end(),
                                       [&](const KeyCandidate& key) { return key.address == address; });
        // Each line goes in front of the heading, so if a and then b have no key, the line for b
        // comes first.
        if (!found) heading = "No key for " + printable(address) + ".\n" + heading;
    }
    const LineDialog dialog{
        .heading = heading,
        .mark = [&](std::size_t i) { return boxMark(kept[i]); },
        .remark = [&](std::size_t i) {
            return std::string(isValid(candidates[i]) ? "" : "  (not certified by anyone you trust)");
        },
        .pick = [&](std::size_t i) -> std::optional<std::string> {
            // A number toggles, so typing "2 2" leaves key 2 as it was.
            kept[i] = !kept[i];
            return std::nullopt;
        },
        .refusal = [&]() -> std::optional<std::string> {
            // Accepting with nothing kept would give an empty recipient list, so the dialog goes
            // on until a key is kept or the user cancels.
            if (std::find(kept.begin(), kept.end(), true) != kept.end()) return std::nullopt;
            return "Keep at least one key, or type q to cancel.";
        },
        .numbersDo = "a number to drop or keep a key"};
    if (converse(*terminal, dialog, candidates, checkbox) == Outcome::Cancelled) return std::nullopt;

    // Indices come out in candidate order, whatever order they were typed in: flags true, false,
    // true give 0 and 2.
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i]) chosen.push_back(i);
    return chosen;
}

std::optional<std::size_t> TerminalDialogs::chooseSigningKey(const std::vector<KeyCandidate>& candidates,
                                                             DialogCheckbox* checkbox) {
    const std::optional<Terminal> terminal = Terminal::open(m_settings.terminal);
    if (!terminal) return std::nullopt;
    const auto firstSecret = std::find_if(candidates.begin(), candidates.end(),
                                          [](const KeyCandidate& key) { return key.hasSecretKey; });
    // Every pick would be refused in this case, so the dialog is not shown at all.
    if (firstSecret == candidates.end()) {
        terminal->write("\nNone of the keys for the sender has its secret key here.\n");
        return std::nullopt;
    }
    m_settings.given.applyTo(checkbox);
    // The first key with a secret key is chosen beforehand, so Enter alone accepts it.
    std::size_t chosen = static_cast<std::size_t>(firstSecret - candidates.begin());
    const LineDialog dialog{
        .heading = "Sign with this key:",
        .mark = [&](std::size_t i) { return std::string(i == chosen ? "(*)" : "( )"); },
        .remark = [&](std::size_t i) {
            return std::string(candidates[i].hasSecretKey ? "" : "  (no secret key here)");
        },
        .pick = [&](std::size_t i) -> std::optional<std::string> {
            // A refused pick leaves chosen unchanged, so it names a key with a secret key at all
            // times and refusal has nothing to object to. With several numbers on one line, the
            // last usable one wins.
            if (!candidates[i].hasSecretKey) return "Key " + std::to_string(i + 1) + " has no secret key here.";
            chosen = i;
            return std::nullopt;
        },
        .refusal = []() -> std::optional<std::string> { return std::nullopt; },
        .numbersDo = "the number of the key to sign with"};
    if (converse(*terminal, dialog, candidates, checkbox) == Outcome::Cancelled) return std::nullopt;
    return chosen;
}

std::optional<Passphrase> TerminalDialogs::askPassphrase(const PassphraseRequest& request) {
    // Comes before any terminal or pinentry is opened, so a given passphrase also works without
    // either. It is returned at later attempts too, even after it was wrong.
    if (auto given = m_settings.given.passphraseCopy()) return given;
    // A missing terminal is not yet a cancel, as pinentry may still be able to ask.
    const std::optional<Terminal> terminal = Terminal::open(m_settings.terminal);
    const PinentryRequest prompt = describe(request);
    if (!m_settings.pinentry.empty()) {
        // Once pinentry has started, its answer is final, a cancel included; the terminal takes
        // over only when the start fails.
        if (auto client = startPinentry(m_settings.pinentry, terminal ? &*terminal : nullptr))
            return client->getPin(prompt);
    }
    if (!terminal) return std::nullopt;
    // The whole text goes in as the prompt, so readSecretLine shows all of it again after a stop
    // and continue.
    std::string asked = "\n" + prompt.title + ": " + prompt.description + "\n";
    if (!prompt.error.empty()) asked += prompt.error + "\n";
    return terminal->readSecretLine(asked + prompt.prompt + " ");
}

}  // namespace pgpsdk
