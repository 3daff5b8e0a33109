// A composer's message and its text.
#include "ComposerMessage.h"

#include <utility>

#include "MimeDocument.h"

namespace b2host {

ComposerMessage::ComposerMessage(const TextConverters& converters, std::string source)
    : m_converters(converters), m_source(std::move(source)) {}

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
    return std::exchange(m_source, {});
}

void ComposerMessage::setSource(std::string source) {
    std::lock_guard lock(m_mutex);
    m_source = std::move(source);
}

const char* ComposerMessage::text() {
    std::lock_guard lock(m_mutex);
    const MimeDocument::Text shown = MimeDocument(m_source).text();
    m_shownText = m_converters.toAnsiLossy(shown.bytes, shown.charset);
    return m_shownText.c_str();
}

void ComposerMessage::setText(std::string_view ansiText) {
    std::lock_guard lock(m_mutex);
    MimeDocument document(m_source);
    document.setText(m_converters.fromAnsiLossy(ansiText, document.charset()));
    m_source = document.toString();
}

std::string ComposerMessage::charset() const {
    std::lock_guard lock(m_mutex);
    return MimeDocument(m_source).charset();
}

bool ComposerMessage::reencodeToSevenBit() {
    std::lock_guard lock(m_mutex);
    MimeDocument document(m_source);
    if (!document.reencodeToSevenBit()) return false;
    m_source = document.toString();
    return true;
}

}  // namespace b2host
