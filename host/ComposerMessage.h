// The message a composer holds: its whole source, and the body text as the user sees it (in the
// ANSI code page). Setting the text replaces the body in the source. Shared by the host's window
// thread and the plug-in's worker (which reads the source again while it signs), so it locks.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "TextConverters.h"

namespace b2host {

class MimeDocument;

class ComposerMessage final {
public:
    ComposerMessage(const TextConverters& converters, std::string source);
    ~ComposerMessage();

    // Valid until the source changes.
    const char* source() const;
    std::string sourceCopy() const;
    // The source moved out, the message left empty: for a caller done with the composer.
    std::string takeSource();
    // source may be this message's own source or text.
    void setSource(std::string_view source);

    // The body text in the ANSI code page; valid until the next text() call or until the source
    // changes.
    const char* text();
    void setText(std::string_view ansiText);
    std::string charset() const;

    // Re-encodes 8bit and binary parts to 7 bit (quoted-printable or base64); false if none.
    bool reencodeToSevenBit();

private:
    // The source as GMime reads it as far as its text, parsed once for the charset and the text the
    // plug-in asks for one after the other. It reads the source in place, so it goes before the
    // source changes.
    const MimeDocument& document() const;
    // Whether text is shown just as it lies: only CR LF line ends, and read as the ANSI code page.
    bool showsAsItLies(std::string_view text, const std::string& charset) const;
    // What was made of the old source goes with it.
    void replaceSource(std::string source);
    void forgetDocument();

    const TextConverters& m_converters;
    mutable std::mutex m_mutex;
    std::string m_source;
    mutable std::unique_ptr<const MimeDocument> m_document;
    std::string m_shownText;
};

}  // namespace b2host
