// PgpPayload: the data an outgoing job encrypts or signs: a text of its own, or the mail's source
// lent in place. Lent, the source's bytes that end where its header block ends hold the entity's
// two MIME fields for as long as the payload lives, and what they held is written back when it
// goes, on every path out of the job, unless the payload is kept.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mail/SharedText.h"

class PgpPayload final {
public:
    PgpPayload() = default;
    // Takes a text over.
    explicit PgpPayload(std::string text);
    // Lends source: fields take the place of its bytes that end at headerEnd, and the payload is
    // source from where they begin to its end.
    PgpPayload(std::shared_ptr<std::string> source, std::size_t headerEnd, std::string_view fields);
    PgpPayload(PgpPayload&& other) noexcept;
    PgpPayload& operator=(PgpPayload&&) = delete;
    PgpPayload(const PgpPayload&) = delete;
    PgpPayload& operator=(const PgpPayload&) = delete;
    ~PgpPayload();

    std::string_view View() const;
    bool Empty() const { return View().empty(); }
    bool IsLent() const { return m_source != nullptr; }
    // The text of its own, taken over with its room; none when the payload is lent.
    std::string TakeText();
    // The payload as a text that stays, for a result that holds it: a text of its own is taken
    // over; a lent source keeps the fields for good, and its former bytes are not given back.
    SharedText Keep();

private:
    void GiveBack() noexcept;

    std::string m_text;
    std::shared_ptr<std::string> m_source;
    std::size_t m_begin = 0;
    // The source's bytes from m_begin as they were before the fields took their place.
    std::string m_saved;
};
