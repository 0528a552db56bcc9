/*
 * Tests the helper routines of support/URotinas.h: CPF/CNPJ validation, punctuation and stripping,
 * accent removal and XML escaping of Windows-1252 text, a keyed byte cipher, version comparison,
 * the program folder, truncation, timestamps, zero padding and container helpers. The validator is
 * checked against a fixed table of cases and against CPFs whose check digits come from an
 * independent computation over 2000 random bases. Each test calls the routines directly and shares
 * no state with the others.
 */
#include "support/URotinas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <map>
#include <ostream>
#include <random>
#include <vector>

namespace sped {
namespace {

struct CasoDocumento {
    const char* texto;
    bool valido;
};

// Google Test finds this overload by argument-dependent lookup, so a failing parameter prints as
// its text and expected verdict instead of raw bytes.
void PrintTo(const CasoDocumento& caso, std::ostream* saida) {
    *saida << '"' << caso.texto << (caso.valido ? "\" valid" : "\" invalid");
}

// Test names may hold only letters, digits and underscores, so the digits of the text are used.
// The index keeps the names unique: "111.444.777-35" and "11144477735" both reduce to 11144477735.
// A text with no digits, such as "" or "abc", becomes "vazio".
std::string NomeDoCaso(const ::testing::TestParamInfo<CasoDocumento>& info) {
    const std::string digitos = desFormataCGCCPF(info.param.texto);
    return std::to_string(info.index) + "_" + (digitos.empty() ? "vazio" : digitos);
}

class CgcCpfValidoTest : public ::testing::TestWithParam<CasoDocumento> {};

// Only texts of exactly 11 digits (CPF) or 14 digits (CNPJ) can pass. Blanks and punctuation are
// ignored, as in "  111 444 777 35  ".
TEST_P(CgcCpfValidoTest, ConfereDigitos) { EXPECT_EQ(CgcCpfValido(GetParam().texto), GetParam().valido); }

INSTANTIATE_TEST_SUITE_P(Casos, CgcCpfValidoTest,
                         ::testing::Values(
                             // CPF
                             CasoDocumento{"111.444.777-35", true}, CasoDocumento{"11144477735", true},
                             CasoDocumento{"  111 444 777 35  ", true}, CasoDocumento{"123.456.789-09", true},
                             CasoDocumento{"529.982.247-25", true}, CasoDocumento{"111.444.777-36", false},
                             CasoDocumento{"111.444.777-45", false}, CasoDocumento{"11144477753", false},
                             // repeated digits follow the rule like any other number
                             CasoDocumento{"11111111111", true}, CasoDocumento{"000.000.000-00", true},
                             CasoDocumento{"99999999999", true}, CasoDocumento{"11111111112", false},
                             // CNPJ
                             CasoDocumento{"11.222.333/0001-81", true}, CasoDocumento{"11222333000181", true},
                             CasoDocumento{"11.444.777/0001-61", true}, CasoDocumento{"11.222.333/0001-80", false},
                             CasoDocumento{"11.222.333/0001-18", false}, CasoDocumento{"11111111111111", false},
                             CasoDocumento{"11111111111180", true}, CasoDocumento{"00000000000000", true},
                             // lengths that are neither
                             CasoDocumento{"", false}, CasoDocumento{"abc", false}, CasoDocumento{"123", false},
                             CasoDocumento{"11144477", false}, CasoDocumento{"111444777", false},
                             CasoDocumento{"1114447773", false}, CasoDocumento{"111444777350", false},
                             CasoDocumento{"1122233300018", false}, CasoDocumento{"112223330001810", false},
                             CasoDocumento{"111444777355", false}),
                         NomeDoCaso);

// Check digits computed here with the other common form of the CPF rule
// (weights 1..9, then 0..8 plus 9 for the first digit, remainder 10 as 0).
std::string CpfPorOutraForma(const std::string& base) {
    // Example, base 111444777: s1 = 1·1+2·1+3·1+4·4+5·4+6·4+7·7+8·7+9·7 = 234, and 234 % 11 = 3.
    // Then s2 = 9·3 + (0·1+1·1+2·1+3·4+4·4+5·4+6·7+7·7+8·7) = 27 + 198 = 225, and 225 % 11 = 5.
    // The result is 11144477735, a valid case in the table above.
    int s1 = 0;
    for (int i = 0; i < 9; ++i) s1 += (i + 1) * (base[i] - '0');
    const int dv1 = s1 % 11 == 10 ? 0 : s1 % 11;
    int s2 = 9 * dv1;
    for (int i = 0; i < 9; ++i) s2 += i * (base[i] - '0');
    const int dv2 = s2 % 11 == 10 ? 0 : s2 % 11;
    return base + std::to_string(dv1) + std::to_string(dv2);
}

TEST(CgcCpfValido, ConcordaComOutraFormaDaRegraDoCpf) {
    // The fixed seed draws the same 2000 bases on every run, so a failure reproduces.
    std::mt19937 gerador(12345);
    std::uniform_int_distribution<int> digito(0, 9);
    for (int vez = 0; vez < 2000; ++vez) {
        std::string base;
        for (int i = 0; i < 9; ++i) base += static_cast<char>('0' + digito(gerador));
        const std::string cpf = CpfPorOutraForma(base);
        ASSERT_TRUE(CgcCpfValido(cpf)) << cpf;
        std::string errado = cpf;
        // The last check digit is raised by one modulo 10 (9 becomes 0), so the text always
        // differs from a valid CPF in exactly one check digit.
        errado[10] = static_cast<char>('0' + (errado[10] - '0' + 1) % 10);
        ASSERT_FALSE(CgcCpfValido(errado)) << errado;
        // A 10-digit or 13-digit text is never valid, whatever its digits.
        ASSERT_FALSE(CgcCpfValido(cpf.substr(0, 10)));
        ASSERT_FALSE(CgcCpfValido(cpf + "01"));
    }
}

TEST(FormataCGCCPF, PontuaCpfECnpjEDevolveOsDemaisSoComDigitos) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"12345678901", "123.456.789-01"},
        {"123.456.789-01", "123.456.789-01"},
        {"11222333000181", "11.222.333/0001-81"},
        {" 11.222.333/0001-81", "11.222.333/0001-81"},
        {"123456789012", "123456789012"},
        {"1234567890123", "1234567890123"},
        {"12-3", "123"},
        {"", ""},
    };
    // The 11-digit and 14-digit forms get the CPF and CNPJ masks after blanks and punctuation are
    // dropped. Any other length comes back as digits only.
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(formataCGCCPF(entrada), esperado) << entrada;
}

TEST(DesFormataCGCCPF, GuardaSoOsDigitosEmOrdem) {
    EXPECT_EQ(desFormataCGCCPF("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(desFormataCGCCPF("a1b2 c3\xB9\xB2"), "123");  // superscript digits are not digits
    EXPECT_EQ(desFormataCGCCPF(""), "");
    EXPECT_EQ(des("12.345-6"), "123456");
}

TEST(RemoveAcentos, TrocaSoAsLetrasDaTabela) {
    EXPECT_EQ(RemoveAcentos("áÁâÂãÃàÀéÉêÊíÍóÓõÕôÔúÚüÜçÇ"), "aAaAaAaAeEeEiIoOoOoOuUuUcC");
    // Letters outside the table, such as the other grave accents, î, û, ë, ï, ö and ñ, are left
    // unchanged.
    EXPECT_EQ(RemoveAcentos("èìòùîûëïöñÈÑ"), "èìòùîûëïöñÈÑ");
    EXPECT_EQ(RemoveAcentos("AÇÃO de promoção"), "ACAO de promocao");
    // The bytes are Windows-1252: á is 0xE1, Ç is 0xC7.
    EXPECT_EQ(RemoveAcentos("\xE1\xC7\xE8"), "aC\xE8");
}

TEST(NormalizaTextoXml, CasosDeDescricao) {
    // The cases show the rules. Edges are trimmed and runs of blanks collapse to one. CRLF acts as
    // a blank, while a lone tab or LF is simply dropped. &, <, >, " and ' become entities, and '&'
    // is escaped even when it already starts one. Accented letters from the table lose their
    // accent; any other byte from 127 up becomes a decimal reference, such as ñ (0xF1) as &#241;.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"  Pão & X\r\n<b>", "Pao &amp; X &lt;b&gt;"},
        {"Ãmbar ñò", "Ambar &#241;&#242;"},
        {"a  b   c", "a b c"},
        {"a \r\nb", "a b"},
        {"a\r\n\r\n b", "a b"},
        {"a\tb\nc", "abc"},
        {"\r\n\t x \t\r\n", "x"},
        {"\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
        {"&amp;", "&amp;amp;"},
        {"\x80\x7F\xFF", "&#128;&#127;&#255;"},
        {"ñ ñ ò ö ý þ", "&#241; &#241; &#242; &#246; &#253; &#254;"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(NormalizaTextoXml(entrada), esperado) << entrada;
}

TEST(DecifraTexto, VetorCalculadoAMao) {
    // Key 0x1234, multiplier 5, addend 7, text "ABC":
    //  'A' 0x41 ^ 0x12 = 0x53; state = (0x1234 + 0x53) * 5 + 7 = 0x5CAA
    //  'B' 0x42 ^ 0x5C = 0x1E; state = (0x5CAA + 0x1E) * 5 + 7 = 0x1CFEF -> 0xCFEF
    //  'C' 0x43 ^ 0xCF = 0x8C
    EXPECT_EQ(CifraTexto("ABC", 0x1234, 5, 7), "\x53\x1E\x8C");
    // As the trace shows, the state absorbs the ciphered byte (0x53, then 0x1E). Deciphering with
    // the same three keys therefore rebuilds the same states and recovers "ABC".
    EXPECT_EQ(DecifraTexto("\x53\x1E\x8C", 0x1234, 5, 7), "ABC");
}

TEST(DecifraTexto, IdaEVoltaComTodosOsBytes) {
    std::string todos;
    // 1024 bytes carry every byte value four times, each time under a different state.
    for (int i = 0; i < 1024; ++i) todos += static_cast<char>(i % 256);
    for (const auto& [estado, mult, soma] :
         std::vector<std::tuple<int, int, int>>{{0, 0, 0}, {0x1234, 5, 7}, {47983, 52845, 22719}, {-1, 65535, -3}}) {
        const std::string cifrado = CifraTexto(todos, estado, mult, soma);
        EXPECT_EQ(DecifraTexto(cifrado, estado, mult, soma), todos) << estado << ' ' << mult << ' ' << soma;
    }
    // A nonzero key set must actually change the text.
    EXPECT_NE(CifraTexto(todos, 47983, 52845, 22719), todos);
    // Only the low 16 bits of the keys matter.
    EXPECT_EQ(CifraTexto(todos, 0x1234 + 0x10000, 5, 7), CifraTexto(todos, 0x1234, 5, 7));
    EXPECT_EQ(DecifraTexto("", 1, 2, 3), "");
}

TEST(VersaoMaior, ComparaParteAParteComoNumeros) {
    // Parts compare as numbers, so 10 ranks above 9 even though "10" sorts below "9" as text.
    EXPECT_TRUE(VersaoMaior("1.0.10", "1.0.9"));
    EXPECT_FALSE(VersaoMaior("1.0.9", "1.0.10"));
    EXPECT_FALSE(VersaoMaior("1.0.10", "1.0.10"));
    EXPECT_TRUE(VersaoMaior("1.0.11", "1.0.10"));
    EXPECT_TRUE(VersaoMaior("1.1.0", "1.0.10"));
    EXPECT_TRUE(VersaoMaior("2.0.0", "1.0.10"));
    EXPECT_FALSE(VersaoMaior("0.9.99", "1.0.10"));
    EXPECT_FALSE(VersaoMaior("1.0.99", "1.1.0"));
    EXPECT_TRUE(VersaoMaior("10.0.0", "9.9.9"));
}

TEST(VersaoMaior, ParteQueNaoENumeroOuQueFaltaLevanta) {
    for (const char* ruim : {"", "1", "1.0", "1.0.", ".0.1", "1.0.x", "\"1.0.10\"", "1.0.10\"", "1.0.10 ", "1..10",
                             "1.0.10.1", "1.0.99999999999"}) {
        // Exactly three numeric parts are required. Quotes, a trailing blank, an empty part, a
        // fourth part, or a part too large to convert all throw. A bad first argument is expected
        // as ErroConversao, a bad second as std::invalid_argument.
        EXPECT_THROW(VersaoMaior(ruim, "1.0.10"), ErroConversao) << ruim;
        EXPECT_THROW(VersaoMaior("1.0.10", ruim), std::invalid_argument) << ruim;
    }
}

TEST(PastaPrograma, EPastaDoExecutavelSemSeparadorNoFim) {
    const std::string pasta = PastaPrograma();
    ASSERT_FALSE(pasta.empty());
    EXPECT_NE(pasta.back(), '/');
    // SPED_PASTA_TESTE comes from the build. equivalent compares the folders themselves, so links
    // and path spelling do not matter.
    EXPECT_TRUE(std::filesystem::equivalent(pasta, SPED_PASTA_TESTE));
}

TEST(TruncaTexto, CortaSoOQuePassa) {
    EXPECT_EQ(TruncaTexto("abcdef", 3), "abc");
    EXPECT_EQ(TruncaTexto("abc", 3), "abc");
    EXPECT_EQ(TruncaTexto("ab", 3), "ab");
    EXPECT_EQ(TruncaTexto("abc", 0), "");
}

TEST(ParaTimestamp, TrocaAHoraEZeraAFracao) {
    const DataHora valor = FazerDataHora(FazerDia(2024, 2, 29), 17, 45, 12, 345);
    // 29 February 2024 is a leap day. The date is kept, the time is replaced, and the 345 fraction
    // is dropped.
    EXPECT_EQ(ParaTimestamp(valor, 23, 59, 59), FazerDataHora(FazerDia(2024, 2, 29), 23, 59, 59));
    EXPECT_EQ(ParaTimestamp(valor, 0, 0, 0), FazerDataHora(FazerDia(2024, 2, 29)));
    // A date before 1970 checks that the time is replaced correctly there as well.
    const DataHora antes1970 = FazerDataHora(FazerDia(1969, 12, 31), 10);
    EXPECT_EQ(ParaTimestamp(antes1970, 1, 2, 3), FazerDataHora(FazerDia(1969, 12, 31), 1, 2, 3));
}

TEST(FormatarPadrao000, ZerosAEsquerda) {
    EXPECT_EQ(FormatarPadrao000(7, 3), "007");
    EXPECT_EQ(FormatarPadrao000(0, 3), "000");
    // The width is a minimum; a longer number is never cut.
    EXPECT_EQ(FormatarPadrao000(1234, 3), "1234");
    EXPECT_EQ(FormatarPadrao000(42, 6), "000042");
    EXPECT_EQ(FormatarPadrao000(-7, 3), "-007");
    EXPECT_EQ(FormatarPadrao000(5, 0), "5");
    // The lowest int is written as an expression because the literal 2147483648 does not fit an
    // int. It prints in full, sign first.
    EXPECT_EQ(FormatarPadrao000(-2147483647 - 1, 3), "-2147483648");
}

TEST(Tabelas, ContaEEsvazia) {
    std::map<int, std::vector<int>> tabela = {{1, {1, 2}}, {2, {3}}, {3, {}}};
    // The count is of entries: key 3 with an empty vector still counts.
    EXPECT_EQ(QtdeRegistros(tabela), 3u);
    // Erasing by iterator returns the following entry. Given the end iterator, nothing is removed
    // and end comes back. With no iterator, the container is emptied.
    auto seguinte = EsvaziarDataSet(tabela, tabela.find(2));
    ASSERT_NE(seguinte, tabela.end());
    EXPECT_EQ(seguinte->first, 3);
    EXPECT_EQ(QtdeRegistros(tabela), 2u);
    EXPECT_EQ(EsvaziarDataSet(tabela, tabela.cend()), tabela.end());
    EXPECT_EQ(QtdeRegistros(tabela), 2u);
    EsvaziarDataSet(tabela);
    EXPECT_EQ(QtdeRegistros(tabela), 0u);
    EsvaziarDataSet(tabela);  // already empty

    std::list<std::string> lista = {"a", "b"};
    EsvaziarDataSet(lista, lista.begin());
    EXPECT_EQ(lista, std::list<std::string>{"b"});
}

}  // namespace
}  // namespace sped
