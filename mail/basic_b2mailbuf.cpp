// basic_b2mailbuf: the host mail stream's buffer, for char.
#include "mail/basic_b2mailbuf.h"

#include <stdexcept>
#include <string_view>

#include "frame/BkApi.h"
#include "mail/TextRoom.h"

template <class CharT, class Traits, class Alloc>
basic_b2mailbuf<CharT, Traits, Alloc>::basic_b2mailbuf(HWND composer, std::ios_base::openmode mode)
    : std::basic_stringbuf<CharT, Traits, Alloc>(mode),
      m_api(BkApi::Instance()),
      m_composer(composer),
      m_mode(AttachComposer) {
    Open(mode);
}

template <class CharT, class Traits, class Alloc>
basic_b2mailbuf<CharT, Traits, Alloc>::basic_b2mailbuf(const string_type& mailId, std::ios_base::openmode mode)
    : std::basic_stringbuf<CharT, Traits, Alloc>(mode),
      m_api(BkApi::Instance()),
      m_mailId(mailId),
      m_mode(AttachMessage) {
    Open(mode);
}

// A source that cannot be fetched leaves the buffer empty: no error of the host leaves here. A
// buffer opened for writing starts empty, so the source is not fetched for it.
template <class CharT, class Traits, class Alloc>
void basic_b2mailbuf<CharT, Traits, Alloc>::Open(std::ios_base::openmode mode) {
    string_type source;
    if (!(mode & std::ios_base::out)) {
        try {
            source = FetchSource();
        } catch (const std::exception&) {
            source.clear();
        }
    }
    this->str(std::move(source));
}

template <class CharT, class Traits, class Alloc>
typename basic_b2mailbuf<CharT, Traits, Alloc>::string_type basic_b2mailbuf<CharT, Traits, Alloc>::FetchSource() const {
    if (m_mode == AttachNone) throw std::logic_error("Not attached to B2");
    if (m_api == nullptr) throw std::runtime_error("B2 inner error");
    const LPCSTR source =
        m_mode == AttachComposer ? m_api->BKA_CompGetSource(m_composer) : m_api->BKA_GetSource(m_mailId.c_str());
    if (source == nullptr) throw std::runtime_error("B2 inner error");
    // The model reads a large mail from this copy: made in room for it, in huge pages where large.
    // A composer's copy is the source of a job whose result, written whole for the hand-back, is
    // up to a half larger (armour): it gets room for that too, which takes no memory until the
    // result is written into it.
    const std::size_t size = Traits::length(source);
    string_type text;
    ReserveText(text, m_mode == AttachComposer ? size + size / 2 : size);
    text.assign(source, size);
    return text;
}

template <class CharT, class Traits, class Alloc>
typename basic_b2mailbuf<CharT, Traits, Alloc>::string_type basic_b2mailbuf<CharT, Traits, Alloc>::TakeUnread() {
    const auto read = static_cast<typename string_type::size_type>(this->gptr() - this->eback());
    string_type text = std::move(*this).str();
    text.erase(0, read);
    return text;
}

template <class CharT, class Traits, class Alloc>
int basic_b2mailbuf<CharT, Traits, Alloc>::sync() {
    if (m_api == nullptr) return -1;
    // The text is handed over in place where the buffer's string ends right after it (a text
    // given whole with str, as the write-back does): only then is it terminated there. A buffer
    // written into may hold more room after the text, and is handed over as a terminated copy.
    const std::basic_string_view<CharT, Traits> text = this->view();
    string_type copy;
    const CharT* source = text.data();
    if (text.data()[text.size()] != CharT()) {
        copy.assign(text);
        source = copy.c_str();
    }
    if (m_mode == AttachComposer)
        m_api->BKA_CompSetSource(m_composer, source);
    else
        m_api->BKA_SetSource(m_mailId.c_str(), source);
    return 0;
}

template class basic_b2mailbuf<char>;
