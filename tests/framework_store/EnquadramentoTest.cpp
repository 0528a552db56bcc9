/*
 * Tests the steps that frame each block of the file (its opening line with an indicator, its
 * closing line with a count, and the Block 9 summary) and the file written after them. Each
 * parameterised case stores bare registers for establishment 1, runs one step on the store and
 * applies it. It then keeps only one block's lines and compares them in file order. Two fixture
 * tests check the closing counts of blocks 0 and 9. A full run writes the file, reads it back,
 * recounts every code and block against what the file states, and passes it through the layout
 * check.
 */
#include "framework/Enquadramento.h"
#include "framework/ValidadorLeiaute.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include <fmt/format.h>

#include "ArmazemTeste.h"
#include "framework/ArquivoTxt.h"

namespace sped::teste {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each line is tested after its leading "|", so a prefix of "C" keeps "|C001|1|". Lines must not
// be empty, since substr(1) on an empty view throws.
std::vector<std::string> ComPrefixo(const std::vector<std::string>& linhas, std::string_view prefixo) {
    std::vector<std::string> r;
    for (const auto& l : linhas)
        if (std::string_view(l).substr(1).starts_with(prefixo)) r.push_back(l);
    return r;
}

struct CasoBloco {
    const char* nome;
    std::vector<std::string> antes;  // codes stored before the step
    // The framing step under test; it runs after the codes in antes are stored and before the
    // registers are applied.
    std::function<void(TArmazemRegistros&)> passo;
    std::string bloco;
    std::vector<std::string> esperado;  // the block's lines in file order
};

// Lets gtest name a failing case by nome instead of dumping the struct's bytes.
void PrintTo(const CasoBloco& c, std::ostream* os) { *os << c.nome; }

class Blocos : public ArmazemTeste, public ::testing::WithParamInterface<CasoBloco> {};

TEST_P(Blocos, FramesFromTheStoredCounts) {
    for (const auto& cod : GetParam().antes) Gravar(1, cod);
    GetParam().passo(armazem_);
    EXPECT_EQ(ComPrefixo(Aplicar(), GetParam().bloco), GetParam().esperado);
}

// Worked count from DWithThreeLines: D001, the three stored lines and D990 itself make 5. A block
// without data gets indicator 1 and a closing of 2, which are its own two lines.
// ClosingCountsOnlyItsBlock leaves 0000 and D100 out of C990's 5.
INSTANTIATE_TEST_SUITE_P(
    Casos, Blocos,
    ::testing::Values(
        CasoBloco{"AWithoutData", {"0000", "C100"}, EnquadrarBlocoA, "A", {"|A001|1|", "|A990|2|"}},
        CasoBloco{"DWithThreeLines",
                  {"D010", "D100", "D101"},
                  EnquadrarBlocoD,
                  "D",
                  {"|D001|0|", "|D010|", "|D100|", "|D101|", "|D990|5|"}},
        CasoBloco{"DWithoutData", {"C100"}, EnquadrarBlocoD, "D", {"|D001|1|", "|D990|2|"}},
        CasoBloco{"CWithoutData", {"0000", "D100"}, AbrirBlocoC, "C", {"|C001|1|"}},
        CasoBloco{"CWithData", {"C010", "C100"}, AbrirBlocoC, "C", {"|C001|0|", "|C010|", "|C100|"}},
        CasoBloco{"F", {"C100"}, EnquadrarBlocoF, "F", {"|F001|1|", "|F990|2|"}},
        CasoBloco{"IFromJuly2013",
                  {},
                  [](TArmazemRegistros& a) { EnquadrarBlocoI(a, FazerDia(2013, 7, 1)); },
                  "I",
                  {"|I001|1|", "|I990|2|"}},
        CasoBloco{
            "INotBeforeJuly2013", {}, [](TArmazemRegistros& a) { EnquadrarBlocoI(a, FazerDia(2013, 6, 1)); }, "I", {}},
        CasoBloco{"MClosedAfterItsLines",
                  {"M001", "M200", "M210", "M210"},
                  [](TArmazemRegistros& a) { FecharBloco(a, 'M', "QTD_LIN_M"); },
                  "M",
                  {"|M001|", "|M200|", "|M210|", "|M210|", "|M990|5|"}},
        CasoBloco{"ClosingCountsOnlyItsBlock",
                  {"0000", "C001", "C100", "C170", "C170", "D100"},
                  [](TArmazemRegistros& a) { GerarBloco9(a); },
                  "C",
                  {"|C001|", "|C100|", "|C170|", "|C170|", "|C990|5|"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// Nine registers are stored; with 0990 itself that would be ten. The expected nine means one
// stored register does not reach the block, and the two 0150 with COD_PART B are the only repeated
// pair.
TEST_F(ArmazemTeste, Block0ClosingCountsItselfToo) {
    for (const char* cod : {"0000", "0001", "0100", "0110", "0140"}) Gravar(1, cod);
    Gravar(1, "0150", {{"COD_PART", "A"}});
    Gravar(1, "0150", {{"COD_PART", "B"}});
    Gravar(1, "0150", {{"COD_PART", "B"}});
    Gravar(1, "0200", {{"COD_ITEM", "1"}});
    GerarBloco9(armazem_);
    EXPECT_THAT(ComPrefixo(Aplicar(), "0990"), ElementsAre("|0990|9|"));
}

// Eighteen registers are stored, counting the second C170. The step adds 0990, C990, 9001, 23
// lines of 9900, 9990 and 9999, making 46. 9990 counts 9001, the 9900 lines, 9990 and 9999, making
// 26. Digits sort before letters, but the entries for 9900, 9990 and 9999 come last.
TEST_F(ArmazemTeste, Block9ListsEveryCodeInByteOrder) {
    // 17 codes; 0990, C990 and 9001 make 20.
    for (const char* cod : {"M990", "M001", "C170", "C100", "C010", "C001", "0500", "0450", "0400", "0200", "0190",
                            "0150", "0140", "0110", "0100", "0001", "0000"})
        Gravar(1, cod);
    Gravar(1, "C170");
    GerarBloco9(armazem_);
    auto linhas = Aplicar();
    EXPECT_THAT(
        ComPrefixo(linhas, "9"),
        ElementsAre("|9001|0|", "|9900|0000|1|", "|9900|0001|1|", "|9900|0100|1|", "|9900|0110|1|", "|9900|0140|1|",
                    "|9900|0150|1|", "|9900|0190|1|", "|9900|0200|1|", "|9900|0400|1|", "|9900|0450|1|",
                    "|9900|0500|1|", "|9900|0990|1|", "|9900|9001|1|", "|9900|C001|1|", "|9900|C010|1|",
                    "|9900|C100|1|", "|9900|C170|2|", "|9900|C990|1|", "|9900|M001|1|", "|9900|M990|1|",
                    "|9900|9900|23|", "|9900|9990|1|", "|9900|9999|1|", "|9990|26|", "|9999|46|"));
    EXPECT_EQ(linhas.size(), 46u);
}

std::vector<std::string> LerLinhasArquivo(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::string tudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> linhas;
    // An empty file gives no lines. A tail without CR LF fails the test and is dropped.
    for (std::size_t p = 0; p < tudo.size();) {
        std::size_t fim = tudo.find("\r\n", p);
        if (fim == std::string::npos) {
            ADD_FAILURE() << "last line without CR LF";
            break;
        }
        linhas.push_back(tudo.substr(p, fim - p));
        p = fim + 2;
    }
    return linhas;
}

// Splits on "|" after the leading one; getline yields no empty field after the final "|". So
// "|9900|C170|2|" gives 9900, C170 and 2.
std::vector<std::string> Campos(const std::string& linha) {
    std::vector<std::string> campos;
    std::stringstream in(linha.substr(1));
    for (std::string c; std::getline(in, c, '|');) campos.push_back(c);
    return campos;
}

// A small run through every frame, Block 9 and the file: the counts written
// in the file agree with the file.
TEST_F(ArmazemTeste, FramedRunCountsAgreeWithTheWrittenFile) {
    Gravar(1, "0000");
    Gravar(1, "0001", {{"IND_MOV", "0"}});
    Gravar(1, "0100");
    Gravar(1, "0110");
    // Establishment 2 is stored before 1, and C500 after the D registers. The block order checked
    // below must therefore come from the codes, not from the order of storing.
    for (int filial : {2, 1}) {
        Gravar(filial, "0140");
        Gravar(filial, "C010");
        for (int nota = 0; nota < 3; ++nota) {
            Gravar(filial, "0150", {{"COD_PART", std::to_string(nota % 2)}});
            Gravar(filial, "C100");
            for (int item = 0; item < 2; ++item) {
                Gravar(filial, "0200", {{"COD_ITEM", std::to_string(item)}});
                Gravar(filial, "C170");
            }
        }
        Gravar(filial, "D010");
        Gravar(filial, "D100");
        Gravar(filial, "C500");
    }
    AbrirBlocoC(armazem_);
    EnquadrarBlocoA(armazem_);
    EnquadrarBlocoD(armazem_);
    EnquadrarBlocoF(armazem_);
    EnquadrarBlocoI(armazem_, FazerDia(2021, 3, 1));
    AbrirBloco(armazem_, 'M', "0");
    Gravar(1, "M200");
    Gravar(1, "M210");
    FecharBloco(armazem_, 'M', "QTD_LIN_M");
    AbrirBloco(armazem_, '1', "1");
    FecharBloco(armazem_, '1', "QTD_LIN_1");
    GerarBloco9(armazem_);
    armazem_.AplicarRegistros();

    TParametrosArquivo params{banco_.pasta() / "saida", false, 1, FazerDia(2021, 3, 1)};
    TProgresso progresso;
    GerarArquivoTxt(banco_.conexao(), armazem_, params, progresso);
    auto linhas = LerLinhasArquivo(NomeArquivoTxt(params));
    ASSERT_FALSE(linhas.empty());

    std::map<std::string, std::int64_t> porCodigo;
    std::map<char, std::int64_t> porBloco;
    std::string ordemBlocos;
    for (const auto& l : linhas) {
        std::string cod = l.substr(1, 4);
        ++porCodigo[cod];
        ++porBloco[cod[0]];
        // A letter is appended each time the block changes. A block split in two would show its
        // letter twice, so the string checks both order and contiguity.
        if (ordemBlocos.empty() || ordemBlocos.back() != cod[0]) ordemBlocos += cod[0];
    }
    EXPECT_EQ(ordemBlocos, "0ACDFIM19");
    EXPECT_EQ(linhas.front(), "|0000|");
    EXPECT_EQ(linhas.back(), fmt::format("|9999|{}|", linhas.size()));

    int linhas9900 = 0;
    for (const auto& l : linhas) {
        auto c = Campos(l);
        // Each 9900 line must match how often its code occurs in the file. Each closing xx990,
        // 9990 included, must match its block's line count.
        if (c[0] == "9900") {
            ++linhas9900;
            EXPECT_EQ(std::stoll(c.at(2)), porCodigo[c.at(1)]) << l;
        } else if (c[0].substr(1) == "990") {
            EXPECT_EQ(std::stoll(c.at(1)), porBloco[c[0][0]]) << l;
        }
    }
    // One 9900 line per distinct code in the file, no more and no fewer.
    EXPECT_EQ(linhas9900, static_cast<int>(porCodigo.size()));
    // The progress position ends at the number of lines written.
    EXPECT_EQ(progresso.posicao, static_cast<int>(linhas.size()));

    // The layout check finds the same frames and counts. The registers here
    // carry no fields and Block M has no M600: that is all it may say.
    for (const auto& p : ValidarArquivo(NomeArquivoTxt(params)).problemas) {
        const bool semCampos = p.mensagem.find("campos; o leiaute") != std::string::npos;
        if (!semCampos && !(p.reg == "M600" && p.linha == 0)) ADD_FAILURE() << TextoProblema(p);
    }
}

}  // namespace
}  // namespace sped::teste
