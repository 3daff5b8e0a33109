// PgpMail: the data that the PGP engine encrypts or signs.
#include "mail/PgpMail.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <utility>

#include "mail/AsciiCase.h"
#include "mail/TextRoom.h"
#include "mail/b2mailstream.h"

PgpMail::PgpMail() {
    m_text.reserve(8);
}

PgpMail::~PgpMail() = default;

BkMail* PgpMail::Create() const {
    return new PgpMail;
}

namespace {

// Empty room for a payload of size bytes and what is to take its place.
std::string RoomOf(std::size_t size, PgpMail::RoomFor roomFor) {
    std::string room;
    ReserveText(room, std::max(size, roomFor(size)));
    return room;
}

// The mail written, with the room asked for; without roomFor the mail is not measured twice.
std::string WrittenWithRoom(const BkMail& mail, PgpMail::RoomFor roomFor) {
    return roomFor != nullptr ? mail.ToString(RoomOf(mail.WrittenSize(), roomFor)) : mail.ToString();
}

// The entity's header block: only its Content-Type and Content-Transfer-Encoding fields.
void KeepMimeFields(BkMail& entity, const std::string& type, const std::string& encoding) {
    entity.ClearHeaders();
    entity.SetHeader("Content-Type", type);
    entity.SetHeader("Content-Transfer-Encoding", encoding);
}

// A mail cut down to the entity: its header block keeps only the two MIME fields as they were.
void CutToEntity(BkMail& mail) {
    KeepMimeFields(mail, mail.GetHeader("Content-Type"), mail.GetHeader("Content-Transfer-Encoding"));
}

// The two MIME fields as the entity's header block writes them, and the size of the mail's own
// header block that they take the place of.
struct EntityHead {
    std::string fields;
    std::size_t headerSize;
};

// Where the mail writes exactly text and its two MIME fields keep its boundary, what follows its
// header block is the entity's as it stands in the text: the entity is the text with the header
// block replaced by the fields. None otherwise.
std::optional<EntityHead> HeadInPlace(const BkMail& mail, std::string_view text) {
    // The fields set on a mail with the entity's boundary give the boundary the entity would
    // have with them: a Content-Type without one leaves it as it was read.
    BkMail fields;
    fields.Multipart().SetBoundary(mail.Boundary());
    KeepMimeFields(fields, mail.GetHeader("Content-Type"), mail.GetHeader("Content-Transfer-Encoding"));
    if (fields.Boundary() != mail.Boundary() || !mail.WritesAs(text)) return std::nullopt;
    return EntityHead{fields.ToString(), mail.HeaderText().size()};
}

// The entity of a mail written as text: the text's mail cut down to the two MIME fields, the
// text itself where it is the entity but for its header block, which is then replaced in place
// instead of the entity being written again.
std::string EntityOf(std::string written, PgpMail::RoomFor roomFor) {
    const auto text = std::make_shared<std::string>(std::move(written));
    std::optional<EntityHead> head;
    {
        BkMail entity;
        entity.Parse(std::shared_ptr<const std::string>(text), "");
        head = HeadInPlace(entity, *text);
        if (!head) {
            CutToEntity(entity);
            return WrittenWithRoom(entity, roomFor);
        }
    }
    // The mail read from the text went with its ranges of it: the text is this call's alone.
    text->replace(0, head->headerSize, head->fields);
    return std::move(*text);
}

}  // namespace

std::string PgpMail::Payload(HWND composer, bool mime, RoomFor roomFor) {
    if (!mime) {
        const std::string_view text = TextRun();
        std::string payload = roomFor != nullptr ? RoomOf(text.size(), roomFor) : std::string();
        payload.assign(text);
        return payload;
    }
    try {
        return MimeEntity(composer, roomFor);
    } catch (const std::exception&) {
        // Half an entity would be encrypted or signed and then replace the user's mail.
        return "";
    }
}

// The composer's message as read again after re-encoding, or else this mail as written, cut down
// to the two MIME fields.
std::string PgpMail::MimeEntity(HWND composer, RoomFor roomFor) {
    if (!HasEightBitParts()) return EntityOf(WrittenWithRoom(*this, roomFor), roomFor);
    BkMail entity;
    ::SendMessageA(composer, WM_REENCODE_8BIT, 1, 0);
    b2mailstream stream(composer, std::ios::in);
    stream >> entity;
    if (stream.fail()) return "";
    CutToEntity(entity);
    return WrittenWithRoom(entity, roomFor);
}

// The source lends itself where the mail writes it exactly, with no 8bit part to re-encode, and
// the two fields fit into its header block.
PgpPayload PgpMail::LendPayload(HWND composer, bool mime, RoomFor roomFor) {
    if (mime && m_source && !HasEightBitParts()) {
        const std::optional<EntityHead> head = HeadInPlace(*this, *m_source);
        if (head && head->fields.size() <= head->headerSize) {
            // The mail's fields are read from a copy of them from now on, never from the bytes
            // lent: a result made while the payload lives, or one that keeps it, finds them as
            // they were.
            Headers();
            return PgpPayload(m_source, head->headerSize, head->fields);
        }
    }
    return PgpPayload(Payload(composer, mime, roomFor));
}

bool PgpMail::HasEightBitParts() {
    bool found = false;
    for (auto at = FindParts("", "", WalkAll); at != FoundPartsEnd(); ++at) {
        const std::string encoding = (*at)->GetHeader("Content-Transfer-Encoding");
        if (ascii::StartsWithNoCase(encoding, "8bit") || ascii::StartsWithNoCase(encoding, "binary")) found = true;
    }
    return found;
}

void PgpMail::ReadSource(std::string source) {
    m_source = std::make_shared<std::string>(std::move(source));
    Parse(SharedText(std::shared_ptr<const std::string>(m_source)), "");
}

void PgpMail::SetText(std::string text) {
    m_text = std::move(text);
    m_textIsBody = false;
}

void PgpMail::SetTextToBody() {
    SetText(std::string());
    m_textIsBody = true;
}

std::string PgpMail::Text() const {
    return std::string(TextRun());
}

std::string_view PgpMail::TextRun() const {
    if (!m_textIsBody) return m_text;
    const auto body = BodyRun();
    return body ? *body : std::string_view();
}

std::string PgpMail::TakeWholeMail() {
    // The text is no part of what is written, nor the source once the mail holds nothing of it:
    // the larger room, already faulted in, takes the mail where it holds it. A text held as the
    // body is no room of its own.
    m_textIsBody = false;
    std::string whole = ToString(TakeRoom(TakeText()));
    ClearHeaders();
    ClearBody();
    ClearEpilogue();
    SetFirstPart(nullptr);
    return whole;
}

std::string PgpMail::TakeRoom(std::string room) {
    if (m_source.use_count() == 1 && m_source->capacity() > room.capacity()) std::swap(room, *m_source);
    m_source.reset();
    return room;
}

std::string PgpMail::TakeText() {
    if (m_textIsBody) {
        std::string text = Text();
        SetText(std::string());
        return text;
    }
    return std::exchange(m_text, std::string());
}
