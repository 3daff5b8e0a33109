// A signature result as the user sees it: a report text in the mail (from the string table,
// in UTF-8 as the report part declares), or a short message to PGP's log window; and the
// signing time as text.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frame/HostText.h"
#include "frame/PGPlog.h"
#include "mail/BkMail.h"
#include "pgp/Tavik.h"
#include "reading/PrintableText.h"
#include "reading/SignatureListener.h"
#include "reading/WordSearch.h"

namespace {

enum ReportString : UINT {
    kSignedInPgpMime = 1,
    kGoodSignatureFrom = 2,
    kUtcTimeFormat = 3,
    kLocalTimeFormat = 4,
    kSignatureMade = 5,
    kBadSignatureFrom = 6,
    kDoesNotMatch = 7,
    kPublicKeyNotFound = 8,
    kBadSignature = 9,
    kUnknownKeyId = 10,
    kMarginalKey = 12,
    // The warnings under a good signature whose key nobody vouched for, or that is out of use.
    kKeyNotCertified = 49,
    kKeyRevoked = 50,
    kKeyExpired = 51,
    kKeyDisabled = 52,
    // The first line of a report on a signature over one part of the mail, and the warning of
    // a mail that holds text like a report.
    kPartSigned = 53,
    kImitatedReport = 54,
};

// The report lines whose words an imitation would have to copy.
constexpr UINT kImitable[] = {kSignedInPgpMime, kGoodSignatureFrom, kSignatureMade, kBadSignatureFrom,
                              kUnknownKeyId, kPartSigned};

constexpr std::size_t kShownTypeSize = 64;

constexpr std::size_t kTimeTextSize = 1024;
constexpr std::size_t kReportLineSize = 32768;
constexpr std::size_t kLogMessageSize = 500;  // with its terminator

bool UtcTime(std::time_t time, std::tm& out) {
#ifdef _WIN32
    return ::gmtime_s(&out, &time) == 0;
#else
    return ::gmtime_r(&time, &out) != nullptr;
#endif
}

bool LocalTime(std::time_t time, std::tm& out) {
#ifdef _WIN32
    return ::localtime_s(&out, &time) == 0;
#else
    return ::localtime_r(&time, &out) != nullptr;
#endif
}

std::string TimeText(const std::string& format, const std::tm& time) {
    char text[kTimeTextSize] = {};
    const std::size_t length = std::strftime(text, sizeof text, format.c_str(), &time);
    return std::string(text, length);
}

// The format with each "%s" replaced by the next argument, cut to the size of a report line.
std::string Formatted(std::string_view format, std::initializer_list<std::string_view> arguments) {
    std::string line;
    auto argument = arguments.begin();
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format.substr(at, 2) == "%s") {
            if (argument != arguments.end()) line += *argument++;
            ++at;
        } else {
            line += format[at];
        }
    }
    line.resize(std::min(line.size(), kReportLineSize - 1));
    return line;
}

// The string table's texts are in the ANSI code page; the signer's user ID is UTF-8 already, so
// it goes into the report after the texts around it were converted.
class ReportTexts final {
public:
    ReportTexts(HINSTANCE instance, const BkApi* api) : m_instance(instance), m_api(api) {}

    std::string Utf8(const std::string& ansi) const {
        if (!m_api) return ansi;
        const HostText converted(*m_api, m_api->BKA_UTF_8(ansi.c_str(), TRUE));
        return converted ? converted.Copy() : ansi;
    }
    std::string Ansi(UINT id) const { return ResText(m_instance).Load(id).Text(); }
    std::string Utf8(UINT id) const { return Utf8(Ansi(id)); }

private:
    HINSTANCE m_instance;
    const BkApi* m_api;
};

// The warning a good signature needs, 0 for none: its key is out of use, or its user ID is not
// shown valid by anyone the user trusts and the key is not the user's own.
UINT WarningFor(const SignatureListener& listener) {
    const SignatureRecord& record = listener.SignatureData();
    if (record.keyRevoked) return kKeyRevoked;
    if (record.keyExpired) return kKeyExpired;
    if (record.keyDisabled) return kKeyDisabled;
    if (listener.KeyValidity() < kPGPValidity_Complete && !listener.HasImplicitTrust()) return kKeyNotCertified;
    return 0;
}

// The words of a report line that stand without a line break and without an argument: the
// longest of its pieces.
std::string_view LongestPiece(std::string_view format) {
    std::string_view longest;
    while (!format.empty()) {
        const std::size_t stop = std::min({format.find("%s"), format.find('\r'), format.find('\n')});
        const std::string_view piece = format.substr(0, stop);
        if (piece.size() > longest.size()) longest = piece;
        if (stop == std::string_view::npos) break;
        format.remove_prefix(stop + (format[stop] == '%' ? 2 : 1));
    }
    return longest;
}

// The part's media type as the report names it. It comes from the mail: only what a type may
// hold is shown, so that it cannot carry words of its own into the report.
std::string ShownType(const BkMail& part) {
    if (part.ContentType().empty()) return "text/plain";
    std::string type;
    for (const char c : part.ContentType() + "/" + part.ContentSubtype()) {
        const bool typeCharacter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                   std::string_view("!#$&-^_.+/").find(c) != std::string_view::npos;
        type += typeCharacter ? c : '?';
    }
    if (type.size() > kShownTypeSize) type.resize(kShownTypeSize);
    return type;
}

const char* TrustWord(bool keyKnown, bool implicitTrust, PGPValidity validity) {
    if (keyKnown && implicitTrust) return "Implicit Trust\n";
    switch (validity) {
    case kPGPValidity_Marginal:
        return "Marginal Key\n";
    case kPGPValidity_Complete:
        return "Valid Key\n";
    default:
        return "Invalid Key\n";
    }
}

const char* KeySuffix(const SignatureRecord& record, PGPValidity validity) {
    if (record.signingKey == nullptr) return " (Unknown Key)";
    if (record.keyRevoked) return " (Revoked Key)";
    if (record.keyExpired) return " (Expired Key)";
    if (record.keyDisabled) return " (Disabled Key)";
    if (validity >= kPGPValidity_Unknown && validity <= kPGPValidity_Marginal) return " (Invalid Key)";
    return "";
}

}  // namespace

bool Tavik::MakeSignatureReport(SignatureListener& listener, std::string& output) {
    return SignatureReport(listener, ReportTexts(m_instance, m_api).Utf8(kSignedInPgpMime), output);
}

bool Tavik::ReportOn(const BkMail& content, bool wholeMail, SignatureListener& listener, std::string& output) {
    const ReportTexts texts(m_instance, m_api);
    const std::string opening =
        wholeMail ? texts.Utf8(kSignedInPgpMime) : Formatted(texts.Utf8(kPartSigned), {ShownType(content)});
    if (!SignatureReport(listener, opening, output)) return false;
    if (m_imitatedReport) {
        if (!output.ends_with('\n')) output += "\r\n";
        output += texts.Utf8(kImitatedReport) + "\r\n";
    }
    return true;
}

std::vector<std::string> Tavik::ImitableWords() const {
    const ReportTexts texts(m_instance, m_api);
    std::vector<std::string> reports;
    for (const UINT id : kImitable) {
        // A mail in the user's language may come in UTF-8 or in the ANSI code page.
        reports.push_back(texts.Utf8(id));
        if (std::string ansi = texts.Ansi(id); ansi != reports.back()) reports.push_back(std::move(ansi));
    }
    std::vector<std::string> words;
    for (const std::string& report : reports) words.emplace_back(LongestPiece(report));
    return words;
}

// The words are long and a mail may be large: one search for all of them, which skips ahead.
bool Tavik::ImitatesReport(std::string_view text) const {
    const std::vector<std::string> words = ImitableWords();
    return WordSearch({words.begin(), words.end()}).FoundIn(text);
}

// Read where the mail holds its text: writing it out first would copy the whole mail.
bool Tavik::ImitatesReport(const BkMail& mail) const {
    const std::vector<std::string> words = ImitableWords();
    const WordSearch search({words.begin(), words.end()});
    WordSearch::Reader reader(search);
    mail.ReadPieces([&](std::string_view piece) { reader.Read(piece); });
    return reader.Found();
}

bool Tavik::SignatureReport(SignatureListener& listener, const std::string& opening, std::string& output) {
    if (!listener.HasSignature()) return false;
    const ReportTexts texts(m_instance, m_api);
    const std::string signer = PrintableUserId(listener.SignerName());
    std::string text = opening + "\r\n";
    if (listener.IsChecked()) {
        if (listener.IsVerified()) {
            text += Formatted(texts.Utf8(kGoodSignatureFrom), {signer}) + "\r\n";
            const std::time_t made = ::PGPGetStdTimeFromPGPTime(listener.SignatureData().creationTime);
            std::tm utc{}, local{};
            UtcTime(made, utc);
            LocalTime(made, local);
            text += Formatted(texts.Utf8(kSignatureMade), {texts.Utf8(TimeText(texts.Ansi(kUtcTimeFormat), utc)),
                                                            texts.Utf8(TimeText(texts.Ansi(kLocalTimeFormat), local))}) +
                    "\r\n";
            if (const UINT warning = WarningFor(listener)) text += texts.Utf8(warning) + "\r\n";
        } else {
            text += Formatted(texts.Utf8(kBadSignatureFrom), {signer}) + texts.Utf8(kDoesNotMatch);
        }
    } else {
        switch (listener.KeyValidity()) {
        case kPGPValidity_Unknown:
            text += Formatted(texts.Utf8(kUnknownKeyId), {signer}) + "\r\n" + texts.Utf8(kPublicKeyNotFound);
            break;
        case kPGPValidity_Invalid:
            text += texts.Utf8(kBadSignature);
            break;
        case kPGPValidity_Marginal:
            text += texts.Utf8(kMarginalKey) + texts.Utf8(kBadSignature);
            break;
        default:
            break;
        }
    }
    output = text;
    return true;
}

void Tavik::LogSignature(HWND window, PGPContextRef, SignatureListener& listener, const std::string& subject) {
    const SignatureRecord& record = listener.SignatureData();
    const bool keyKnown = record.signingKey != nullptr;
    const bool verified = record.verified != 0;
    std::string message = verified ? "Good Signature\n" : "Bad Signature\n";
    message += PrintableText(subject) + "\n";
    PGPValidity validity = kPGPValidity_Unknown;
    bool supported = true;
    if (keyKnown) {
        message += PrintableUserId(listener.SignerName()) + "\n";
        validity = listener.KeyValidity();
        supported = listener.SigningSupported();
    } else {
        message += "(Unknown, KeyID=" + PrintableUserId(listener.SignerName()) + ")\n";
    }
    message += TrustWord(keyKnown, listener.HasImplicitTrust(), validity);
    if (!supported) {
        message += "Signing algorithm not supported";
    } else if (!verified && keyKnown) {
        message += "Bad Signature\n";
    } else if (message.size() < kLogMessageSize - 1) {
        char date[kLogMessageSize] = {};
        FormatLocalTime(record.creationTime, date, static_cast<int>(kLogMessageSize - message.size()));
        message += date;
        message += KeySuffix(record, validity);
    }
    message.resize(std::min(message.size(), kLogMessageSize - 1));

    PGPlog* log = PGPlog::Acquire();
    if (!log) return;
    log->Send(window, message.c_str());
    log->Release();
}

void Tavik::TmToSystemTime(const std::tm& time, SYSTEMTIME& systemTime) {
    systemTime.wYear = static_cast<WORD>(time.tm_year + 1900);
    systemTime.wMonth = static_cast<WORD>(time.tm_mon + 1);
    systemTime.wDayOfWeek = static_cast<WORD>(time.tm_wday);
    systemTime.wDay = static_cast<WORD>(time.tm_mday);
    systemTime.wHour = static_cast<WORD>(time.tm_hour);
    systemTime.wMinute = static_cast<WORD>(time.tm_min);
    systemTime.wSecond = static_cast<WORD>(time.tm_sec);
    systemTime.wMilliseconds = 0;
}

void Tavik::FormatLocalTime(PGPTime time, char* buffer, int size) {
    if (size <= 0) return;
    buffer[0] = '\0';
    std::tm local{};
    if (!LocalTime(::PGPGetStdTimeFromPGPTime(time), local)) return;
    SYSTEMTIME systemTime{};
    TmToSystemTime(local, systemTime);
    if (::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &systemTime, nullptr, buffer, size) == 0) {
        buffer[0] = '\0';
    }
    int length = static_cast<int>(std::strlen(buffer));
    if (length + 1 < size) {
        buffer[length++] = ' ';
        buffer[length] = '\0';
    }
    if (::GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &systemTime, nullptr, buffer + length,
                         size - length) == 0) {
        buffer[length] = '\0';
    }
}
