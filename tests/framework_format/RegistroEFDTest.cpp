#include "framework/RegistroEFD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sped {
namespace {

TRegistroEFD Registro(std::initializer_list<std::pair<const char*, std::string>> campos) {
    TRegistroEFD reg;
    for (const auto& [nome, valor] : campos) AtribuirValor(reg, nome, valor);
    return reg;
}

TEST(MontarLinha, ExemplosDeLinha) {
    EXPECT_EQ(MontarLinha(Registro({{"REG", "0001"}, {"IND_MOV", "0"}})), "|0001|0|");
    EXPECT_EQ(MontarLinha(Registro({{"REG", "0100"}, {"NOME", " ANA "}, {"CPF", ""}})), "|0100|ANA||");
    EXPECT_EQ(MontarLinha(TRegistroEFD{}), "|");
}

TEST(MontarLinha, AparaBytesAte32NasPontas) {
    // Blanks, tabs, CR/LF and other controls go at both ends; accented bytes
    // (above 127) are never trimmed.
    const auto reg = Registro({{"REG", "0450"}, {"A", "   "}, {"D", "\xE7\xE3o "}, {"E", " \xA0"}});
    EXPECT_EQ(MontarLinha(reg), "|0450||\xE7\xE3o|\xA0|");
}

// Whatever a value holds, the line keeps one field per entry: nothing in a
// value can end a field or a line.
TEST(MontarLinha, ValoresNaoQuebramCamposNemLinhas) {
    struct Caso {
        std::string valor;
        std::string campo;
    };
    const Caso casos[] = {
        {"a|b", "a/b"},
        {"||", "//"},
        {"linha1\r\nlinha2", "linha1  linha2"},
        {"a\nb\rc\td", "a b c d"},
        {"\t\r\n x y \x01\x1F", "x y"},
        {std::string("a\0b", 3), "ab"},
        {"a\x7F"
         "b",
         "ab"},
        {"\x81\x8D\x8F\x90\x9D", ""},
        {"S\x81\xE3o Jo\x9D\xE3o", "S\xE3o Jo\xE3o"},
        {"'; drop table FILIAL; --", "'; drop table FILIAL; --"},
        {"\x80\x8A\x9F\xA0\xFF~", "\x80\x8A\x9F\xA0\xFF~"},  // defined bytes stay
    };
    for (const auto& c : casos) {
        const std::string linha = MontarLinha(Registro({{"REG", "0150"}, {"NOME", c.valor}, {"X", "1"}}));
        EXPECT_EQ(linha, "|0150|" + c.campo + "|1|") << c.valor;
        EXPECT_EQ(std::count(linha.begin(), linha.end(), '|'), 4);
    }
}

TEST(MontarLinha, ValorSemBytesProblematicosPassaByteAByte) {
    std::string todos;
    for (int c = 0x20; c <= 0xFF; ++c)
        if (c != '|' && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            todos += static_cast<char>(c);
    const std::string valor = "x" + todos;
    EXPECT_EQ(MontarLinha(Registro({{"REG", "0200"}, {"DESCR_ITEM", valor}})), "|0200|" + valor + "|");
}

// The value as its field holds it is what MontarLinha writes, value by value;
// what groups or compares written values uses it.
TEST(ValorEscrito, OQueALinhaEscreveNoCampo) {
    const std::string valores[] = {"DUP2",   " DUP2", "DUP2\t", "DUP|1", "DUP/1", std::string("a\0b", 3),
                                   " \xA0 ", "\r\n",  ""};
    for (const auto& v : valores)
        EXPECT_EQ("|" + ValorEscrito(v) + "|", MontarLinha(Registro({{"X", v}}))) << ValorVisivel(v);
    EXPECT_EQ(ValorEscrito(" DUP2"), "DUP2");
    EXPECT_EQ(ValorEscrito("DUP2\t"), "DUP2");
    EXPECT_EQ(ValorEscrito("DUP|1"), "DUP/1");
}

TEST(ValorVisivel, BytesQueNaoSeVeemComoEscapes) {
    EXPECT_EQ(ValorVisivel("DUP2\t"), "DUP2\\x09");
    EXPECT_EQ(ValorVisivel(std::string("a\0b\x7F\x81", 5)), "a\\x00b\\x7F\\x81");
    EXPECT_EQ(ValorVisivel(" a|\xE7"), " a|\xE7");  // blanks, pipes and accents as they are
}

TEST(AtribuirValor, SegundaAtribuicaoMantemPosicaoENomeSemCaixa) {
    TRegistroEFD reg = Registro({{"REG", "C100"}, {"COD_PART", "C1"}, {"NUM_DOC", "10"}});
    AtribuirValor(reg, "cod_part", "C2");
    ASSERT_EQ(reg.size(), 3u);
    EXPECT_EQ(MontarLinha(reg), "|C100|C2|10|");
    EXPECT_EQ(LerValor(reg, "COD_PART"), "C2");
    // Empty keeps the entry (an empty field), and a value may hold "=".
    AtribuirValor(reg, "NUM_DOC", "");
    AtribuirValor(reg, "INF", "a=b");
    EXPECT_EQ(MontarLinha(reg), "|C100|C2||a=b|");
    EXPECT_EQ(LerValor(reg, "Inf"), "a=b");
    EXPECT_EQ(LerValor(reg, "NADA"), "");
}

TEST(AtribuirValor, CaixaSoDeLetrasAscii) {
    // "Ç" (0xC7) and "ç" (0xE7) are different names: only A-Z fold.
    TRegistroEFD reg = Registro({{"REG", "0000"}, {"\xC7", "1"}});
    AtribuirValor(reg, "\xE7", "2");
    EXPECT_EQ(reg.size(), 3u);
    EXPECT_EQ(LerValor(reg, "reg"), "0000");
}

TEST(AtribuirValorPosicao, BrancoDaNonaPosicaoAoFim) {
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "C100");
    for (int i = 1; i < 30; ++i) AtribuirValor(reg, "F" + std::to_string(i), "v" + std::to_string(i));
    ASSERT_EQ(reg.size(), 30u);
    for (int i = 9; i < 30; ++i) AtribuirValorPosicao(reg, i, "");
    ASSERT_EQ(reg.size(), 30u);
    const std::string linha = MontarLinha(reg);
    EXPECT_EQ(std::count(linha.begin(), linha.end(), '|'), 31);
    EXPECT_EQ(linha, "|C100|v1|v2|v3|v4|v5|v6|v7|v8|" + std::string(21, '|'));
    // The names stay: the entry can still be set by name.
    AtribuirValor(reg, "F9", "x");
    EXPECT_EQ(reg.entradas()[9].valor, "x");
}

TEST(AtribuirValorPosicao, NegativaAnexaEForaDoRegistroLevantaErro) {
    TRegistroEFD reg = Registro({{"REG", "0000"}});
    AtribuirValorPosicao(reg, -1, "fim");
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(reg.entradas()[1].nome, "");
    EXPECT_EQ(MontarLinha(reg), "|0000|fim|");
    EXPECT_THROW(AtribuirValorPosicao(reg, 2, "x"), std::out_of_range);
}

}  // namespace
}  // namespace sped
