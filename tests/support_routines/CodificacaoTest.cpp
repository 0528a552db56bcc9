#include "support/Codificacao.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace sped {
namespace {

// Expected UTF-8 is written with escapes: our literals are Windows-1252.
const std::vector<std::pair<std::string, std::string>> kPares = {
    {"abc", "abc"},
    {"\x80", "\xE2\x82\xAC"},                                                                  // euro sign
    {"\x8A\x9A\x8C\x9C\x9F", "\xC5\xA0\xC5\xA1\xC5\x92\xC5\x93\xC5\xB8"},                      // Š š Œ œ Ÿ
    {"\x93\x94\x96\x97\x85", "\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x93\xE2\x80\x94\xE2\x80\xA6"},  // “ ” – — …
    {"\x99\x83", "\xE2\x84\xA2\xC6\x92"},                                                      // ™ ƒ
    {"\xA0\xE3\xC7\xFF", "\xC2\xA0\xC3\xA3\xC3\x87\xC3\xBF"},                                  // nbsp ã Ç ÿ
    {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined -> C1 controls
    {std::string("a\0b", 3), std::string("a\0b", 3)},
};

TEST(Codificacao, Cp1252ParaUtf8) {
    for (const auto& [cp1252, utf8] : kPares) EXPECT_EQ(Cp1252ParaUtf8(cp1252), utf8);
    EXPECT_EQ(Cp1252ParaUtf8("Pão"), "P\xC3\xA3o");
}

TEST(Codificacao, Utf8ParaCp1252) {
    for (const auto& [cp1252, utf8] : kPares) EXPECT_EQ(Utf8ParaCp1252(utf8), cp1252);
    EXPECT_EQ(Utf8ParaCp1252("P\xC3\xA3o"), "Pão");
}

TEST(Codificacao, TodosOsBytesVaoEVoltam) {
    std::string todos;
    for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
    EXPECT_EQ(Utf8ParaCp1252(Cp1252ParaUtf8(todos)), todos);
}

TEST(Codificacao, ForaDaPaginaOuMalFormadoViraInterrogacao) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"\xCE\xA9", "?"},            // Greek omega
        {"\xE4\xB8\xAD!", "?!"},      // CJK
        {"\xF0\x9F\x98\x80x", "?x"},  // emoji, outside the BMP
        {"\xC2\x80", "?"},            // U+0080 has no byte in this page (0x80 is the euro)
        {"\xE2\x82", "??"},           // cut short
        {"\xE2\x82"
         "A",
         "??A"},                       // cut short before an ASCII letter
        {"\xC0\xAF", "??"},            // overlong "/"
        {"\xE0\x80\xAF", "???"},       // overlong "/"
        {"\xED\xA0\x80", "???"},       // surrogate
        {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
        {"\x80", "?"},                 // lone continuation byte
        {"\xFF\xFE", "??"},
    };
    for (const auto& [utf8, esperado] : casos) EXPECT_EQ(Utf8ParaCp1252(utf8), esperado);
}

}  // namespace
}  // namespace sped
