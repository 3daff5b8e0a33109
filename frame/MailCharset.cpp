// Conversions between the shown text and the mail's character set.
#include "frame/MailCharset.h"

#include <windows.h>

#include "frame/BkApi.h"
#include "frame/HostText.h"
#include "mail/AsciiCase.h"

namespace {

constexpr UINT kJapaneseCodePage = 932;

bool IsIso2022Jp(const std::string& charset) {
    return ascii::EqualNoCase(charset, "ISO-2022-JP");
}

bool IsIso2022JpOrJapaneseDefault(const std::string& charset) {
    return charset.empty() ? ::GetACP() == kJapaneseCodePage : IsIso2022Jp(charset);
}

// A text the host cannot convert stays as it is: it is never replaced by nothing.
std::string Iso2022Jp(const std::string& text, BOOL encode) {
    const BkApi* api = BkApi::Instance();
    if (!api) return text;
    const HostText converted(*api, api->BKA_ISO_2022_JP(text.c_str(), encode));
    return converted ? converted.Copy() : text;
}

}  // namespace

// A text that needs no conversion is handed back as it came, not copied.
std::string ToMailCharset(std::string text, const std::string& charset) {
    if (ConvertsToMailCharset(charset)) return Iso2022Jp(text, TRUE);
    return text;
}

bool ConvertsToMailCharset(const std::string& charset) {
    return IsIso2022JpOrJapaneseDefault(charset);
}

std::string FromMailCharset(std::string text, const std::string& charset) {
    if (IsIso2022Jp(charset)) return Iso2022Jp(text, FALSE);
    return text;
}

std::string FromComposerCharset(std::string text, const std::string& charset) {
    if (IsIso2022JpOrJapaneseDefault(charset)) return Iso2022Jp(text, FALSE);
    return text;
}
