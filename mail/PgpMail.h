// PgpMail: the mail a PGP job works on: a BkMail with the message text as the host shows it, and
// the MIME entity that the outgoing operations encrypt or sign.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mail/BkMail.h"
#include "mail/PgpPayload.h"

// Asks a composer to re-encode its 8bit and binary parts (wParam 1, lParam 0), so that what is
// signed or encrypted is 7-bit.
constexpr UINT WM_REENCODE_8BIT = WM_USER + 300;

class PgpMail : public BkMail {
public:
    PgpMail();
    ~PgpMail() override;
    BkMail* Create() const override;

    // With mime false, the text. With mime true, the mail's body and parts under only its
    // Content-Type and Content-Transfer-Encoding fields; when a part declares 8bit or binary the
    // composer re-encodes its message and the entity is taken from the message read again. Empty
    // when the entity cannot be made, so that no job goes on with a mail without its body.
    // roomFor gives, from the payload's size, the capacity the result keeps for a text that is
    // to take its place (the encode's output), so that this text is written into memory the
    // payload has already faulted in instead of fresh memory.
    using RoomFor = std::size_t (*)(std::size_t size);
    virtual std::string Payload(HWND composer, bool mime, RoomFor roomFor = nullptr);
    // The same payload, where it can be, as the mail's source lent in place instead of a text
    // written again: the source's header block ends in the two MIME fields while the payload
    // lives (its former bytes come back when it goes); the mail reads its fields from a copy of
    // them from then on, so it reads as it did meanwhile. roomFor applies only where the payload
    // is a text of its own.
    PgpPayload LendPayload(HWND composer, bool mime, RoomFor roomFor = nullptr);
    // Whether the mail or any of its parts declares the transfer encoding 8bit or binary.
    virtual bool HasEightBitParts();
    // Reads the mail from its source, which it keeps: once the mail holds no range of it (a
    // decryption took out the parts it was read for), the source's room, already faulted in,
    // takes the whole mail as TakeWholeMail writes it.
    void ReadSource(std::string source);
    // Takes text over: a caller done with it hands it in with std::move.
    virtual void SetText(std::string text);
    // The text is the mail's body as read (a mail of one text part shown as it is written): it
    // is then held once, as the body, instead of as a copy, until SetText or TakeText.
    void SetTextToBody();
    virtual std::string Text() const;

    // For a result handed over once, so that it is never held twice for long: the whole mail as
    // one text, the mail emptied once it is written (its fields, body, parts, epilogue and text go).
    std::string TakeWholeMail();
    // The text, taken over; the mail keeps none.
    std::string TakeText();

private:
    // The larger of room and the source's room, where the mail holds nothing of the source any
    // more; the source goes either way.
    std::string TakeRoom(std::string room);
    std::string MimeEntity(HWND composer, RoomFor roomFor);
    std::string_view TextRun() const;

    std::shared_ptr<std::string> m_source;
    std::string m_text;
    bool m_textIsBody = false;
};
