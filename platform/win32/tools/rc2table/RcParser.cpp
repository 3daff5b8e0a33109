// Parsing a resource script into the resource model.
#include "RcParser.h"

#include <algorithm>
#include <sstream>

namespace rc2table {

namespace {

using Kind = Token::Kind;

// Builds a resource model by recursive descent: parse picks the statement, and a method for each
// construct consumes its tokens up to the closing one. All of them draw tokens through next, which
// handles directives, drops inactive branches and replaces defined names by strings, so the
// grammar methods see none of that. One token of lookahead decides whether a list goes on. The
// first error throws RcError, and a successful parse moves the model out, so a parser serves for
// one run.
bool isName(const Token& token, std::string_view name) {
    return token.kind == Kind::Name && sameName(token.text, name);
}

// The memory and loading options that may stand before a STRINGTABLE's BEGIN; meaningless here.
bool isLoadOption(const Token& token) {
    for (const char* option : {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"})
        if (isName(token, option)) return true;
    return false;
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length, and 0 marks a byte that cannot start a
        // sequence. For 0xC3 0xA9, 0xC3 >> 5 is 6, so the length is 2, and 0xA9 >> 6 is 2, as a
        // continuation byte needs.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += length;
    }
    return true;
}

}  // namespace

RcParser::RcParser(std::string_view source, std::map<std::string, std::string> defines)
    : m_lexer(source), m_defines(std::move(defines)) {}

void RcParser::fail(int line, const std::string& message) const {
    throw RcError("line " + std::to_string(line) + ": " + message);
}

Token RcParser::next() {
    // A peeked token has been through directives and replacement already, so it is handed out as
    // it is, and the exchange empties the slot.
    if (m_peeked) return std::exchange(m_peeked, std::nullopt).value();
    for (;;) {
        Token token = m_lexer.next();
        if (token.kind == Kind::Directive) {
            directive(token);
            continue;
        }
        if (token.kind == Kind::End) {
            // Reached even inside an inactive branch, because End is tested before the conditions;
            // otherwise an unclosed #if would loop here for ever.
            if (!m_conditions.empty()) fail(token.line, "#if without #endif");
            return token;
        }
        // One false entry anywhere in the stack hides the token, so a true inner #ifdef cannot
        // revive text inside a false outer one. Hidden text still goes through the lexer and must
        // consist of valid tokens.
        if (std::find(m_conditions.begin(), m_conditions.end(), false) != m_conditions.end()) continue;
        if (token.kind == Kind::Name) {
            // Defined names match with their exact case, unlike keywords. The result is a string
            // token, so a define can stand where a string may, but not for a number or keyword.
            if (const auto found = m_defines.find(token.text); found != m_defines.end()) {
                token.kind = Kind::String;
                token.text = found->second;
            }
        }
        return token;
    }
}

Token RcParser::peek() {
    // Filling the slot may run directives that stand before the next token. Repeated peeks return
    // the same token without advancing the lexer.
    if (!m_peeked) m_peeked = next();
    return *m_peeked;
}

Token RcParser::expect(Kind kind, const char* what) {
    Token token = next();
    // Also catches a script that ends too early, as End is not a kind that callers here ask for.
    if (token.kind != kind) fail(token.line, std::string("expected ") + what);
    return token;
}

uint32_t RcParser::number() {
    return expect(Kind::Number, "a number").number;
}

std::string RcParser::strings() {
    // Adjacent strings join as in C, and defined names take part: with NAME defined as "App", the
    // sequence "My " NAME gives "My App".
    std::string text = expect(Kind::String, "a string").text;
    while (peek().kind == Kind::String) text += next().text;
    return text;
}

bool RcParser::directive(const Token& token) {
    std::istringstream words(token.text);
    std::string word;
    words >> word;
    // Taken before the stack changes, so it tells whether the directive itself stands in active
    // text.
    const bool active = std::find(m_conditions.begin(), m_conditions.end(), false) == m_conditions.end();
    if (word == "ifdef" || word == "ifndef") {
        std::string name;
        words >> name;
        // Pushed also in inactive text, so that each #endif finds its own entry. For #ifndef the
        // comparison turns the test round: an undefined name gives false == false, which is true.
        m_conditions.push_back((m_defines.count(name) == 1) == (word == "ifdef"));
    } else if (word == "else" || word == "endif") {
        if (m_conditions.empty()) fail(token.line, "#" + word + " without #if");
        if (word == "else")
            m_conditions.back() = !m_conditions.back();
        else
            m_conditions.pop_back();
    } else if (!active) {
        return true;
    } else if (word == "pragma") {
        std::string rest;
        std::getline(words, rest);
        // Blanks are dropped before comparing, so "code_page( 65001 )" is accepted as well.
        rest.erase(std::remove_if(rest.begin(), rest.end(), ::isspace), rest.end());
        if (rest != "code_page(65001)") fail(token.line, "only #pragma code_page(65001) is supported");
        m_utf8 = true;
    } else if (word == "define") {
        std::string name, rest;
        words >> name;
        std::getline(words, rest);
        // A second lexer reads the value, so escapes and trailing comments work as elsewhere in
        // the script. The check below wants one string and then the end, so joined strings are
        // refused.
        RcLexer value(rest);
        const Token text = value.next();
        if (name.empty() || text.kind != Kind::String || value.next().kind != Kind::End)
            fail(token.line, "#define takes a name and one string");
        // A -D given to the generator wins over the script's default.
        m_defines.emplace(name, text.text);
    } else {
        fail(token.line, "unsupported directive #" + word);
    }
    return true;
}

void RcParser::checkText(const std::string& text, int line) const {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return;
    if (!m_utf8) fail(line, "text beyond ASCII needs #pragma code_page(65001) before it");
    if (!isValidUtf8(text)) fail(line, "text is not valid UTF-8");
}

uint16_t RcParser::language() {
    const uint32_t primary = number();
    expect(Kind::Comma, "',' in LANGUAGE");
    const uint32_t sub = number();
    // Primary has 10 bits and sub 6, the parts of a Win32 LANGID; a larger value would spill into
    // the other part. LANGUAGE 9, 1 gives 1 << 10 | 9 = 0x0409.
    if (primary > 0x3ff || sub > 0x3f) fail(m_lexer.line(), "LANGUAGE out of range");
    return static_cast<uint16_t>((sub << 10) | primary);
}

ResourceModel RcParser::parse() {
    uint16_t current = 0;  // LANG_NEUTRAL until a LANGUAGE statement
    // The language carries over from one statement to the next, so a LANGUAGE line applies to all
    // string tables after it until another one.
    for (Token token = next(); token.kind != Kind::End; token = next()) {
        if (isName(token, "LANGUAGE")) {
            current = language();
        } else if (isName(token, "STRINGTABLE")) {
            stringTable(current);
        } else if (token.kind == Kind::Number && isName(peek(), "VERSIONINFO")) {
            next();
            if (m_model.version) fail(token.line, "a second VERSIONINFO");
            versionInfo();
        } else {
            fail(token.line, "unsupported statement '" + token.text + "'");
        }
    }
    return std::move(m_model);
}

void RcParser::stringTable(uint16_t language) {
    for (Token token = next(); token.kind != Kind::Begin; token = next()) {
        if (isName(token, "LANGUAGE"))
            language = this->language();
        else if (!isLoadOption(token))
            fail(token.line, "expected BEGIN of STRINGTABLE");
    }
    while (peek().kind != Kind::Close) {
        // Noted before the entry is read, because later tokens may stand on other lines and
        // messages should point at the id.
        const int line = peek().line;
        const uint32_t id = number();
        if (id > 0xFFFF) fail(line, "string id above 65535");
        // The comma between id and text is optional.
        if (peek().kind == Kind::Comma) next();
        std::string text = strings();
        checkText(text, line);
        // The same id may appear once per language, also across several tables, since the whole
        // model is searched.
        const bool duplicate = std::any_of(m_model.strings.begin(), m_model.strings.end(),
                                           [&](const StringEntry& s) { return s.language == language && s.id == id; });
        if (duplicate) fail(line, "string " + std::to_string(id) + " given twice for one language");
        m_model.strings.push_back({language, id, std::move(text)});
    }
    next();
}

void RcParser::versionInfo() {
    VersionInfo version;
    // The fixed statements may come in any order, and a repeated one overwrites the earlier value.
    // End of input lands in the last branch and fails, so the loop cannot run past it.
    for (Token token = next(); token.kind != Kind::Begin; token = next()) {
        if (isName(token, "FILEVERSION") || isName(token, "PRODUCTVERSION")) {
            uint32_t parts[4];
            for (int i = 0; i < 4; ++i) {
                if (i > 0) expect(Kind::Comma, "',' between version parts");
                parts[i] = number();
                // Each part gets 16 bits below, so a larger one would spill into its neighbour.
                if (parts[i] > 0xFFFF) fail(token.line, "version part above 65535");
            }
            // 1,2,3,4 becomes ms 0x00010002 and ls 0x00030004, two parts to a word with the
            // earlier one on top.
            const uint32_t ms = parts[0] << 16 | parts[1];
            const uint32_t ls = parts[2] << 16 | parts[3];
            if (isName(token, "FILEVERSION"))
                std::tie(version.fileVersionMS, version.fileVersionLS) = std::pair(ms, ls);
            else
                std::tie(version.productVersionMS, version.productVersionLS) = std::pair(ms, ls);
        } else if (isName(token, "FILEFLAGSMASK")) {
            version.fileFlagsMask = number();
        } else if (isName(token, "FILEFLAGS")) {
            version.fileFlags = number();
        } else if (isName(token, "FILEOS")) {
            version.fileOS = number();
        } else if (isName(token, "FILETYPE")) {
            version.fileType = number();
        } else if (isName(token, "FILESUBTYPE")) {
            version.fileSubtype = number();
        } else {
            fail(token.line, "unsupported VERSIONINFO statement '" + token.text + "'");
        }
    }
    while (isName(peek(), "BLOCK")) {
        next();
        const Token name = expect(Kind::String, "a block name");
        expect(Kind::Begin, "BEGIN of a block");
        if (sameName(name.text, "StringFileInfo"))
            stringFileInfo(version);
        else if (sameName(name.text, "VarFileInfo"))
            varFileInfo(version);
        else
            fail(name.line, "unknown block \"" + name.text + "\"");
    }
    expect(Kind::Close, "END of VERSIONINFO");
    // Stored once the closing END is read; a filled optional is what parse checks to refuse a
    // second VERSIONINFO.
    m_model.version = std::move(version);
}

void RcParser::stringFileInfo(VersionInfo& version) {
    while (isName(peek(), "BLOCK")) {
        next();
        VersionBlock block{expect(Kind::String, "a string block name").text, {}};
        expect(Kind::Begin, "BEGIN of a string block");
        while (isName(peek(), "VALUE")) {
            next();
            const Token key = expect(Kind::String, "a value name");
            if (peek().kind == Kind::Comma) next();
            std::string value = strings();
            // Scripts often end values with an explicit "\0"; the value is what comes before it.
            value.erase(std::find(value.begin(), value.end(), '\0'), value.end());
            checkText(value, key.line);
            block.values.emplace_back(key.text, std::move(value));
        }
        expect(Kind::Close, "END of a string block");
        version.blocks.push_back(std::move(block));
    }
    expect(Kind::Close, "END of StringFileInfo");
}

void RcParser::varFileInfo(VersionInfo& version) {
    while (isName(peek(), "VALUE")) {
        next();
        const Token key = expect(Kind::String, "a value name");
        if (!sameName(key.text, "Translation")) fail(key.line, "only the Translation value is supported");
        do {
            // The same comma separates the key from the first pair and one pair from the next, so
            // at least one pair is required.
            expect(Kind::Comma, "',' before a translation");
            const uint32_t language = number();
            expect(Kind::Comma, "',' between language and code page");
            const uint32_t codePage = number();
            // The code page goes into the high word and the language into the low one: 0x0409,
            // 1200 gives 0x04B00409.
            version.translations.push_back((codePage & 0xFFFF) << 16 | (language & 0xFFFF));
        } while (peek().kind == Kind::Comma);
    }
    expect(Kind::Close, "END of VarFileInfo");
}

}  // namespace rc2table
