// Reads the part of the resource script language that our modules use: LANGUAGE statements,
// STRINGTABLE blocks, one VERSIONINFO, and the preprocessor lines #pragma code_page(65001),
// #define NAME "text", #ifdef/#ifndef/#else/#endif. Names defined with -D or #define stand for
// their text where a string may be written; adjacent strings are joined.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RcLexer.h"
#include "ResourceModel.h"

namespace rc2table {

class RcParser final {
public:
    RcParser(std::string_view source, std::map<std::string, std::string> defines);
    ResourceModel parse();

private:
    Token next();
    Token peek();
    Token expect(Token::Kind kind, const char* what);
    uint32_t number();
    std::string strings();
    bool directive(const Token& token);
    uint16_t language();
    void stringTable(uint16_t language);
    void versionInfo();
    void stringFileInfo(VersionInfo& version);
    void varFileInfo(VersionInfo& version);
    void checkText(const std::string& text, int line) const;
    [[noreturn]] void fail(int line, const std::string& message) const;

    RcLexer m_lexer;
    std::map<std::string, std::string> m_defines;
    std::vector<bool> m_conditions;  // one per open #if..., true while its text counts
    std::optional<Token> m_peeked;
    bool m_utf8 = false;
    ResourceModel m_model;
};

}  // namespace rc2table
