// PgpPayload: an outgoing job's data, owned or lent from the mail's source.
#include "mail/PgpPayload.h"

#include <utility>

PgpPayload::PgpPayload(std::string text) : m_text(std::move(text)) {}

PgpPayload::PgpPayload(std::shared_ptr<std::string> source, std::size_t headerEnd, std::string_view fields)
    : m_begin(headerEnd - fields.size()), m_saved(*source, headerEnd - fields.size(), fields.size()) {
    // Written through data(), so that the source's memory, which the mail's ranges point into,
    // stays where it is.
    fields.copy(source->data() + m_begin, fields.size());
    m_source = std::move(source);
}

PgpPayload::PgpPayload(PgpPayload&& other) noexcept
    : m_text(std::move(other.m_text)),
      m_source(std::move(other.m_source)),
      m_begin(other.m_begin),
      m_saved(std::move(other.m_saved)) {}

PgpPayload::~PgpPayload() {
    GiveBack();
}

std::string_view PgpPayload::View() const {
    if (!m_source) return m_text;
    return std::string_view(*m_source).substr(m_begin);
}

std::string PgpPayload::TakeText() {
    return std::exchange(m_text, std::string());
}

SharedText PgpPayload::Keep() {
    if (!m_source) return SharedText(TakeText());
    const std::string_view view = View();
    SharedText kept(std::shared_ptr<const void>(std::move(m_source)), view);
    m_saved.clear();
    return kept;
}

void PgpPayload::GiveBack() noexcept {
    if (!m_source) return;
    m_saved.copy(m_source->data() + m_begin, m_saved.size());
    m_source.reset();
}
