// PgpMail: the data that the PGP engine encrypts or signs.
#include "mail/PgpMail.h"

#include <stdexcept>
#include <utility>

#include "mail/AsciiCase.h"
#include "mail/b2mailstream.h"

PgpMail::PgpMail() {
    m_text.reserve(8);
}

PgpMail::~PgpMail() = default;

BkMail* PgpMail::Create() const {
    return new PgpMail;
}

std::string PgpMail::Payload(HWND composer, bool mime) {
    if (!mime) return m_text;
    try {
        return MimeEntity(composer);
    } catch (const std::exception&) {
        // Half an entity would be encrypted or signed and then replace the user's mail.
        return "";
    }
}

// The composer's message as read again after re-encoding, or else a copy of this mail, cut down to
// the two MIME fields.
std::string PgpMail::MimeEntity(HWND composer) {
    BkMail entity;
    if (HasEightBitParts()) {
        ::SendMessageA(composer, WM_REENCODE_8BIT, 1, 0);
        b2mailstream stream(composer, std::ios::in);
        stream >> entity;
        if (stream.fail()) return "";
    } else {
        entity.Parse(ToString(), "");
    }
    const std::string type = entity.GetHeader("Content-Type");
    const std::string encoding = entity.GetHeader("Content-Transfer-Encoding");
    entity.ClearHeaders();
    entity.SetHeader("Content-Type", type);
    entity.SetHeader("Content-Transfer-Encoding", encoding);
    return entity.ToString();
}

bool PgpMail::HasEightBitParts() {
    bool found = false;
    for (auto at = FindParts("", "", WalkAll); at != FoundPartsEnd(); ++at) {
        const std::string encoding = (*at)->GetHeader("Content-Transfer-Encoding");
        if (ascii::StartsWithNoCase(encoding, "8bit") || ascii::StartsWithNoCase(encoding, "binary")) found = true;
    }
    return found;
}

void PgpMail::SetText(std::string text) {
    m_text = std::move(text);
}

std::string PgpMail::Text() const {
    return m_text;
}

std::string PgpMail::TakeWholeMail() {
    std::string whole = ToString();
    ClearHeaders();
    ClearBody();
    ClearEpilogue();
    SetFirstPart(nullptr);
    m_text.clear();
    m_text.shrink_to_fit();
    return whole;
}

std::string PgpMail::TakeText() {
    return std::exchange(m_text, std::string());
}
