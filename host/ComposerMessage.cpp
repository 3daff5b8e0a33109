// A composer's message and its text.
#include "ComposerMessage.h"

#include <utility>

#include "HeldText.h"
#include "MimeDocument.h"
#include "mail/LineEnds.h"

namespace b2host {

ComposerMessage::ComposerMessage(const TextConverters& converters, std::string source)
    : m_converters(converters), m_source(std::move(source)) {}

ComposerMessage::~ComposerMessage() = default;

const MimeDocument& ComposerMessage::document() const {
    if (!m_document) {
        m_document = std::make_unique<const MimeDocument>(m_source, MimeDocument::Extent::AsFarAsTheText);
    }
    return *m_document;
}

void ComposerMessage::forgetDocument() {
    m_document.reset();
    HeldText::release(m_shownText);
}

void ComposerMessage::replaceSource(std::string source) {
    forgetDocument();
    m_source = std::move(source);
}

// The lock covers only fetching the pointer, not reading through it; a thread that may overlap a
// change needs sourceCopy().
const char* ComposerMessage::source() const {
    std::lock_guard lock(m_mutex);
    return m_source.c_str();
}

std::string ComposerMessage::sourceCopy() const {
    std::lock_guard lock(m_mutex);
    return m_source;
}

std::string ComposerMessage::takeSource() {
    std::lock_guard lock(m_mutex);
    forgetDocument();
    return std::exchange(m_source, {});
}

// A large mail written back is held once: the old source's text and document go before the new
// source is copied in, into the old source's room when it fits.
void ComposerMessage::setSource(std::string_view source) {
    std::lock_guard lock(m_mutex);
    m_document.reset();
    if (!HeldText::within(source, m_shownText)) HeldText::release(m_shownText);
    HeldText::replace(m_source, source);
    HeldText::release(m_shownText);
}

// A text that lies at the source's end just as it is shown (a single-part mail in CR LF lines, in
// the ANSI code page or ASCII) is shown from the source itself, NUL-terminated there: a large
// mail is then not held a second time.
const char* ComposerMessage::text() {
    std::lock_guard lock(m_mutex);
    const auto inSource = document().textInSource();
    if (inSource && inSource->data() + inSource->size() == m_source.data() + m_source.size() &&
        showsAsItLies(*inSource, document().charset())) {
        HeldText::release(m_shownText);
        return inSource->data();
    }
    MimeDocument::Text shown = document().text();
    m_shownText = m_converters.toAnsiLossy(std::move(shown.bytes), shown.charset);
    return m_shownText.c_str();
}

// Both looks go over the text a stretch at a time, each stretch ending with a line end (so a CR LF
// is never split): a large text is then read from memory once, not once for each look.
bool ComposerMessage::showsAsItLies(std::string_view text, const std::string& charset) const {
    constexpr std::size_t kStretch = 64 * 1024;
    do {
        const std::size_t lf = text.size() > kStretch ? text.find('\n', kStretch) : std::string_view::npos;
        const std::string_view stretch = text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1);
        if (!HasOnlyCrLfLineEnds(stretch) || !m_converters.readsAsAnsi(stretch, charset)) return false;
        text.remove_prefix(stretch.size());
    } while (!text.empty());
    return true;
}

// The document that changes is one of its own: the shared one stays as the source reads.
void ComposerMessage::setText(std::string_view ansiText) {
    std::lock_guard lock(m_mutex);
    MimeDocument changed(m_source);
    changed.setText(m_converters.fromAnsiLossy(ansiText, changed.charset()));
    // toString() builds the whole new source before replaceSource starts, so m_source is still
    // intact while the changed document is written out.
    replaceSource(changed.toString());
}

std::string ComposerMessage::charset() const {
    std::lock_guard lock(m_mutex);
    return document().charset();
}

bool ComposerMessage::reencodeToSevenBit() {
    std::lock_guard lock(m_mutex);
    MimeDocument changed(m_source);
    // With nothing to re-encode, source and cached document stay untouched, and pointers from
    // source() remain valid.
    if (!changed.reencodeToSevenBit()) return false;
    replaceSource(changed.toString());
    return true;
}

}  // namespace b2host
