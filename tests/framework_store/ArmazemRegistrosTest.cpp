#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>

#include <fmt/format.h>

#include "ArmazemTeste.h"
#include "framework/LeiauteEfd.h"
#include "support/Datas.h"

namespace sped::teste {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The order a plain sort gives: the layout's place of each code (family, the
// branch number where the family is kept per establishment, group), then the
// order of addition. The store must agree with it however it slices ORDEM_SE.
std::tuple<int, int, int, int> OrdemDoLeiaute(std::string_view cod, int n, int branch) {
    const TLugarRegistro lugar = TLeiauteEfd::Padrao().Lugar(cod);
    return {lugar.familia, lugar.porEstabelecimento ? branch : 0, lugar.grupo, n};
}

TEST_F(ArmazemTeste, MixedGenerationOrderLandsInFileOrder) {
    Gravar(1, "0000");
    Gravar(1, "0001", {{"IND_MOV", "0"}});
    Gravar(1, "0100", {{"NOME", "CONTADOR"}});
    Gravar(1, "0110");
    Gravar(5, "0140", {{"NOME", "f5"}});
    Gravar(5, "C010", {{"CNPJ", "f5"}});
    Gravar(5, "0150", {{"COD_PART", "P1"}});
    Gravar(5, "C100", {{"NUM_DOC", "f5"}});
    Gravar(5, "C170", {{"NUM_ITEM", "f5"}});
    Gravar(1, "0140", {{"NOME", "f1"}});
    Gravar(1, "C010", {{"CNPJ", "f1"}});
    Gravar(1, "0150", {{"COD_PART", "P2"}});
    Gravar(1, "C500", {{"NUM_DOC", "f1"}});
    Gravar(1, "C100", {{"NUM_DOC", "f1"}});
    Gravar(1, "0190", {{"UNID", "UN"}});
    Gravar(1, "C170", {{"NUM_ITEM", "f1"}});
    Gravar(5, "0500", {{"COD_CTA", "1.1"}});
    Gravar(5, "D010", {{"CNPJ", "f5"}});
    Gravar(5, "D100", {{"NUM_DOC", "f5"}});
    Gravar(1, "X999");
    Gravar(1, "C001", {{"IND_MOV", "0"}});
    Gravar(1, "A001", {{"IND_MOV", "1"}});
    Gravar(1, "A990", {{"QTD", "2"}});
    Gravar(1, "D001", {{"IND_MOV", "0"}});
    Gravar(1, "D990", {{"QTD", "4"}});
    Gravar(1, "F001");
    Gravar(1, "M001");
    Gravar(1, "1001");
    Gravar(5, "0200", {{"COD_ITEM", "I5"}});
    Gravar(5, "0205", {{"DESCR", "ANT5"}});
    Gravar(1, "0200", {{"COD_ITEM", "I1"}});
    Gravar(1, "0990");
    Gravar(1, "C990");
    Gravar(1, "9001");
    Gravar(1, "9999");

    EXPECT_THAT(Aplicar(), ElementsAre("|0000|", "|X999|", "|0001|0|", "|0100|CONTADOR|", "|0110|",     //
                                       "|0140|f1|", "|0150|P2|", "|0190|UN|", "|0200|I1|",              //
                                       "|0140|f5|", "|0150|P1|", "|0200|I5|", "|0205|ANT5|",            //
                                       "|0500|1.1|", "|0990|",                                          //
                                       "|A001|1|", "|A990|2|",                                          //
                                       "|C001|0|", "|C010|f1|", "|C100|f1|", "|C170|f1|", "|C500|f1|",  //
                                       "|C010|f5|", "|C100|f5|", "|C170|f5|", "|C990|",                 //
                                       "|D001|0|", "|D010|f5|", "|D100|f5|", "|D990|4|",                //
                                       "|F001|", "|M001|", "|1001|", "|9001|", "|9999|"));
    // ORDEM_SE is the line's key in the table, one per line.
    auto linhas = LinhasGravadas();
    std::set<std::int64_t> ordens;
    for (const auto& l : linhas) ordens.insert(l.ordem);
    EXPECT_EQ(ordens.size(), linhas.size());
    EXPECT_EQ(LinhasNaTabela(), static_cast<std::int64_t>(linhas.size()));
}

// Outside the establishments a family's lines stay together in the layout's
// order of families, whatever order they were written in; inside a family
// they keep the order of addition (M205 after M210 here).
TEST_F(ArmazemTeste, FamiliesOfABlockFollowTheLayout) {
    Gravar(1, "1001");
    Gravar(1, "1100", {{"PER", "1"}});
    Gravar(1, "1010", {{"NUM", "1"}});
    Gravar(1, "1011", {{"NUM", "1"}});
    Gravar(1, "M001");
    Gravar(1, "M600");
    Gravar(1, "M400", {{"CST", "06"}});
    Gravar(1, "M200");
    Gravar(1, "M210", {{"COD", "51"}});
    Gravar(1, "M220", {{"AJ", "1"}});
    Gravar(1, "M205", {{"COD", "691201"}});
    Gravar(1, "M410", {{"NAT", "1"}});
    Gravar(1, "1100", {{"PER", "2"}});
    Gravar(1, "M990");
    Gravar(1, "1990");
    EXPECT_THAT(Aplicar(), ElementsAre("|M001|", "|M200|", "|M210|51|", "|M220|1|", "|M205|691201|", "|M400|06|",
                                       "|M410|1|", "|M600|", "|M990|",  //
                                       "|1001|", "|1010|1|", "|1011|1|", "|1100|1|", "|1100|2|", "|1990|"));
}

// Every family and group of the layout, and codes the layout does not know,
// from eight branches in random order.
TEST_F(ArmazemTeste, AgreesWithThePlaceTheLayoutGivesEachCode) {
    const std::vector<std::string> codigos = {
        "0000", "0001", "0100", "0110", "0111", "0140", "0145", "0150", "0190", "0200", "0205", "0400", "0450",
        "0500", "0990", "A001", "A990", "C001", "C010", "C100", "C110", "C120", "C170", "C500", "C501", "C505",
        "C990", "D001", "D010", "D100", "D101", "D105", "D500", "D501", "D505", "D990", "F001", "F990", "I001",
        "I990", "M001", "M100", "M105", "M200", "M205", "M210", "M220", "M400", "M410", "M500", "M505", "M600",
        "M610", "M800", "M810", "M990", "P001", "P010", "P100", "P200", "P990", "1001", "1010", "1011", "1100",
        "1500", "1990", "9001", "9900", "9990", "9999", "X999", "B001", "0600", "C180"};
    for (int f = 1; f <= 8; ++f) cnpjs_[100 + f] = fmt::format("12345678{:04}00", f);
    std::mt19937 aleatorio(7);
    std::vector<std::pair<std::tuple<int, int, int, int>, std::string>> esperado;
    for (int n = 1; n <= 900; ++n) {
        const std::string& cod = codigos[aleatorio() % codigos.size()];
        int branch = 1 + static_cast<int>(aleatorio() % 8);
        std::string id = std::to_string(n);
        // Every grouping field unique, so nothing is dropped.
        Gravar(100 + branch, cod,
               {{"ID", id},
                {"COD_PART", id},
                {"UNID", id},
                {"COD_ITEM", id},
                {"COD_NAT", id},
                {"COD_INF", id},
                {"COD_CTA", id}});
        esperado.emplace_back(OrdemDoLeiaute(cod, n, branch),
                              fmt::format("|{}|{}|{}|{}|{}|{}|{}|{}|", cod, id, id, id, id, id, id, id));
    }
    std::sort(esperado.begin(), esperado.end());
    std::vector<std::string> linhasEsperadas;
    for (auto& [ordem, linha] : esperado) linhasEsperadas.push_back(linha);
    EXPECT_EQ(Aplicar(), linhasEsperadas);
}

// Collapses the file into runs of equal (line without the varying part).
std::vector<std::pair<std::string, int>> Trechos(const std::vector<std::string>& linhas) {
    std::vector<std::pair<std::string, int>> trechos;
    for (const auto& l : linhas) {
        std::string grupo = l.substr(0, l.find('#'));
        if (!trechos.empty() && trechos.back().first == grupo)
            ++trechos.back().second;
        else
            trechos.emplace_back(grupo, 1);
    }
    return trechos;
}

// More lines than a gap holds, and branches 9 and 12, still keep every group
// together and in place.
TEST_F(ArmazemTeste, GroupsStayApartPastTheGapsAndBranchEight) {
    Gravar(1, "0000");
    Gravar(1, "0001");
    Gravar(1, "0140", {{"F", "f1"}});
    for (int i = 0; i < 120000; ++i) {
        if (i % 30000 == 0) Gravar(1, "0190", {{"UNID", fmt::format("f1#U{}", i)}});
        Gravar(1, "0150", {{"COD_PART", fmt::format("f1#{:06}", i)}});
        if (i % 1000 == 0) {
            if (i == 0) Gravar(9, "0140", {{"F", "f9"}});
            Gravar(9, "0150", {{"COD_PART", fmt::format("f9#{}", i)}});
            Gravar(9, "C100", {{"F", fmt::format("f9#{}", i)}});
            Gravar(12, "0150", {{"COD_PART", fmt::format("f12#{}", i)}});
            Gravar(12, "C100", {{"F", fmt::format("f12#{}", i)}});
            Gravar(1, "C100", {{"F", fmt::format("f1#{}", i)}});
            Gravar(12, "D100", {{"F", fmt::format("f12#{}", i)}});
        }
    }
    Gravar(1, "C500", {{"F", "#"}});
    Gravar(1, "C001");
    Gravar(1, "A001");
    Gravar(1, "D001");
    Gravar(1, "D990");
    Gravar(1, "C990");
    auto linhas = Aplicar();
    ASSERT_EQ(linhas.size(), 3u + 120000 + 4 + 1 + 120 * 6 + 6);

    using T = std::pair<std::string, int>;
    EXPECT_THAT(Trechos(linhas),
                ElementsAre(T{"|0000|", 1}, T{"|0001|", 1}, T{"|0140|f1|", 1}, T{"|0150|f1", 120000}, T{"|0190|f1", 4},
                            T{"|0140|f9|", 1}, T{"|0150|f9", 120}, T{"|0150|f12", 120}, T{"|A001|", 1}, T{"|C001|", 1},
                            T{"|C100|f1", 120}, T{"|C500|", 1}, T{"|C100|f9", 120}, T{"|C100|f12", 120}, T{"|C990|", 1},
                            T{"|D001|", 1}, T{"|D100|f12", 120}, T{"|D990|", 1}));
    // Inside a group the lines keep the order in which they were added.
    EXPECT_TRUE(std::is_sorted(linhas.begin() + 3, linhas.begin() + 3 + 120000));
}

struct CasoDuplicado {
    const char* nome;
    std::vector<std::tuple<int, std::string, std::string, std::string>> registros;  // filial, REG, campo, valor
    std::map<std::string, std::int64_t> linhasPorCodigo;
    std::vector<std::string> chavesGravadas;  // CHAVE_AGRUP_SE in file order
};

void PrintTo(const CasoDuplicado& c, std::ostream* os) { *os << c.nome; }

class Duplicados : public ArmazemTeste, public ::testing::WithParamInterface<CasoDuplicado> {};

TEST_P(Duplicados, KeepsOneLinePerCodeAndFullKey) {
    for (const auto& [filial, reg, campo, valor] : GetParam().registros)
        Gravar(filial, reg, {{campo, valor}, {"NOME", "X"}});
    armazem_.AplicarRegistros();
    std::map<std::string, std::int64_t> porCodigo;
    for (auto& [cod, qtde] : armazem_.ResumoRegistros()) porCodigo[cod] = qtde;
    EXPECT_EQ(porCodigo, GetParam().linhasPorCodigo);
    std::vector<std::string> chaves;
    for (auto& l : LinhasGravadas()) chaves.push_back(l.chaveAgrup);
    EXPECT_EQ(chaves, GetParam().chavesGravadas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Duplicados,
    ::testing::Values(
        CasoDuplicado{"ParticipantTwiceSameEstablishment",
                      {{2, "0150", "COD_PART", "C000123"}, {2, "0150", "COD_PART", "C000123"}},
                      {{"0150", 1}},
                      {"C000123_F2"}},
        CasoDuplicado{"ParticipantUnderTwoEstablishments",
                      {{2, "0150", "COD_PART", "C000123"}, {3, "0150", "COD_PART", "C000123"}},
                      {{"0150", 2}},
                      {"C000123_F3", "C000123_F2"}},
        CasoDuplicado{"NatureTwiceSameEstablishment",
                      {{2, "0400", "COD_NAT", "000001"}, {2, "0400", "COD_NAT", "000001"}},
                      {{"0400", 1}},
                      {"000001_F2"}},
        CasoDuplicado{"NatureUnderTwoEstablishments",
                      {{2, "0400", "COD_NAT", "000001"}, {3, "0400", "COD_NAT", "000001"}},
                      {{"0400", 2}},
                      {"000001_F3", "000001_F2"}},
        CasoDuplicado{"AccountKeptOncePerFile",
                      {{2, "0500", "COD_CTA", "3.1.01"}, {3, "0500", "COD_CTA", "3.1.01"}},
                      {{"0500", 1}},
                      {"3.1.01"}},
        CasoDuplicado{"SameKeyOtherCode",
                      {{1, "0400", "COD_NAT", "000001"}, {1, "0450", "COD_INF", "000001"}},
                      {{"0400", 1}, {"0450", 1}},
                      {"000001_F1", "000001_F1"}},
        CasoDuplicado{"KeysDifferingAfterTwentyCharacters",
                      {{1, "0500", "COD_CTA", "1.01.01.01.01.01.0001"},
                       {1, "0500", "COD_CTA", "1.01.01.01.01.01.0002"},
                       {1, "0500", "COD_CTA", "1.01.01.01.01.01.0001"}},
                      {{"0500", 2}},
                      {"1.01.01.01.01.01.000", "1.01.01.01.01.01.000"}},
        CasoDuplicado{
            "EmptyKeyNeverMerged", {{1, "0150", "COD_PART", ""}, {1, "0150", "COD_PART", ""}}, {{"0150", 2}}, {"", ""}},
        CasoDuplicado{"CodesWithoutKeyNeverMerged",
                      {{1, "0205", "COD_ITEM", "A"}, {1, "0205", "COD_ITEM", "A"}},
                      {{"0205", 2}},
                      {"", ""}},
        // Grouped on the value as the line writes it.
        CasoDuplicado{
            "ItemCodesWrittenTheSame",
            {{1, "0200", "COD_ITEM", "DUP2"}, {1, "0200", "COD_ITEM", " DUP2"}, {1, "0200", "COD_ITEM", "DUP2\t"}},
            {{"0200", 1}},
            {"DUP2_F1"}},
        CasoDuplicado{"PipeWrittenAsSlash",
                      {{1, "0500", "COD_CTA", "DUP|1"}, {1, "0500", "COD_CTA", "DUP/1"}},
                      {{"0500", 1}},
                      {"DUP/1"}},
        CasoDuplicado{"UnitsWrittenTheSame",
                      {{2, "0190", "UNID", "UN "}, {2, "0190", "UNID", "UN"}, {3, "0190", "UNID", "UN"}},
                      {{"0190", 2}},
                      {"UN_F3", "UN_F2"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A copy dropped because its key field is written like the first copy's,
// though given otherwise, is reported with both values as given; a plain
// repeat is not.
TEST_F(ArmazemTeste, CollisionHookNamesBothValuesAsGiven) {
    std::vector<std::string> colisoes;
    armazem_.DefinirGanchoColisao([&](std::string_view cod, std::string_view campo, std::string_view escrito,
                                      std::string_view primeiro, std::string_view outro) {
        colisoes.push_back(fmt::format("{} {} [{}] [{}] [{}]", cod, campo, escrito, primeiro, outro));
    });
    Gravar(1, "0200", {{"COD_ITEM", " DUP2"}});
    Gravar(1, "0200", {{"COD_ITEM", " DUP2"}});  // the same as given: nothing to say
    Gravar(1, "0200", {{"COD_ITEM", "DUP2"}});
    Gravar(1, "0200", {{"COD_ITEM", "DUP2\t"}});
    Gravar(2, "0200", {{"COD_ITEM", "DUP2"}});  // another establishment: its own 0200
    Gravar(1, "0150", {{"COD_PART", "C1"}});
    Gravar(1, "0150", {{"COD_PART", "C1   "}});  // a CHAR column's padding: the same value
    EXPECT_THAT(colisoes, ElementsAre("0200 COD_ITEM [DUP2] [ DUP2] [DUP2]", "0200 COD_ITEM [DUP2] [ DUP2] [DUP2\t]"));
    EXPECT_THAT(Aplicar(), ElementsAre("|0150|C1|", "|0200|DUP2|", "|0200|DUP2|"));
}

// The run feeds Block M with the C170 lines the store kept: the store says
// which lines it kept.
TEST_F(ArmazemTeste, TellsWhetherEachLineWasStored) {
    EXPECT_TRUE(armazem_.GravarRegistro(Registro("C100"), 5));
    EXPECT_TRUE(armazem_.GravarRegistro(Registro("C170", {{"NUM_ITEM", "1"}}), 5));
    EXPECT_TRUE(armazem_.GravarRegistro(Registro("C170", {{"NUM_ITEM", "2"}}), 1));
    EXPECT_TRUE(armazem_.GravarRegistro(Registro("0150", {{"COD_PART", "A"}}), 1));
    EXPECT_FALSE(armazem_.GravarRegistro(Registro("0150", {{"COD_PART", "A"}}), 1));  // a copy: dropped
    EXPECT_TRUE(armazem_.GravarRegistro(Registro("0150", {{"COD_PART", "A"}}), 5));   // another establishment
    EXPECT_FALSE(armazem_.GravarRegistro(Registro("", {{"NUM_ITEM", "4"}}), 1));
    // The file puts establishment 0001 first.
    EXPECT_THAT(Aplicar(), ElementsAre("|0150|A|", "|0150|A|", "|C170|2|", "|C100|", "|C170|1|"));
}

// A register kept per establishment cannot be written without one: it would
// land under an establishment nobody chose.
TEST_F(ArmazemTeste, RegisterOfAnEstablishmentNeedsItsEstablishment) {
    for (const char* cod : {"0140", "0145", "0150", "0190", "0200", "0205", "0400", "0450", "C010", "C170", "C501",
                            "D010", "D105", "P010", "P100"}) {
        EXPECT_THROW(armazem_.GravarRegistro(Registro(cod, {{"COD", cod}})), std::logic_error) << cod;
        EXPECT_TRUE(armazem_.GravarRegistro(Registro(cod, {{"COD", cod}}), 1)) << cod;
    }
    for (const char* cod : {"0000", "0500", "C001", "M200", "P200", "1100", "9900"})
        EXPECT_TRUE(armazem_.GravarRegistro(Registro(cod, {{"COD_CTA", cod}}))) << cod;
    EXPECT_EQ(armazem_.QuantidadeLinhas(), 15 + 7);
}

TEST_F(ArmazemTeste, RegisterWithoutCodeAddsNothing) {
    TRegistroEFD semReg;
    AtribuirValor(semReg, "COD_PART", "X");
    armazem_.GravarRegistro(semReg, 1);
    armazem_.GravarRegistro(Registro("", {{"COD_PART", "X"}}), 1);
    EXPECT_EQ(armazem_.QuantidadeLinhas(), 0);
    EXPECT_EQ(armazem_.sequencia(), 0u);
}

TEST_F(ArmazemTeste, FailedWriteNamesTheLineAndWritesNothing) {
    for (int i = 0; i < 60; ++i) Gravar(1, "C170", {{"NUM_ITEM", std::to_string(i)}});
    Gravar(1, "C100", {{"NUM_DOC", "123"}});
    Gravar(1, "0000");
    // COD_REG_SE holds ten characters.
    Gravar(1, "C170XXXXXXX", {{"NUM_ITEM", "ruim"}});
    for (int i = 60; i < 100; ++i) Gravar(1, "C170", {{"NUM_ITEM", std::to_string(i)}});
    try {
        armazem_.AplicarRegistros();
        FAIL() << "no error";
    } catch (const ErroGravacaoRegistro& e) {
        // A code the layout does not know goes with 0000, whose part took
        // the second slice of ORDEM_SE: its second value.
        std::string esperado = fmt::format(
            "Erro ao gravar o Registro:\nChave: {}\nChave Agrup: \nOrdem: {}\nCód. Reg: C170XXXXXXX\n"
            "Conteúdo: |C170XXXXXXX|ruim|\n",
            armazem_.chaveGeracao(), TArmazemRegistros::kOrdensPorFatia + 2);
        std::string texto = e.what();
        EXPECT_EQ(texto.substr(0, esperado.size()), esperado);
        EXPECT_GT(texto.size(), esperado.size()) << "the database's message is missing";
    }
    EXPECT_TRUE(LinhasGravadas().empty());
}

TEST_F(ArmazemTeste, CountsAgreeWithTheTableQueries) {
    Gravar(1, "0000");
    Gravar(1, "0150", {{"COD_PART", "A"}});
    Gravar(1, "0150", {{"COD_PART", "A"}});
    Gravar(2, "0150", {{"COD_PART", "A"}});
    for (int i = 0; i < 5; ++i) Gravar(1 + i % 2, "C170", {{"NUM_ITEM", std::to_string(i)}});
    Gravar(1, "C100");
    Gravar(1, "C190");
    Gravar(1, "9900");
    Gravar(1, "M210");
    Gravar(1, "1010");
    armazem_.AplicarRegistros();

    auto& con = banco_.conexao();
    auto tx = con.begin(true);
    db::Statement qtde(con,
                       "select count(*) as QTDE_REG from SPED_EFD where CHAVE_SE=:CHAVE and COD_REG_SE like :BLOCO");
    for (std::string padrao : {"%", "0%", "C%", "C1%", "C1_0%", "9%", "M%", "1%", "Z%", "%0"}) {
        auto c = qtde.set("CHAVE", armazem_.chaveGeracao()).set("BLOCO", padrao).open(tx);
        ASSERT_TRUE(c.next());
        EXPECT_EQ(armazem_.QuantidadeRegistros(padrao), c.getInt(0)) << padrao;
    }
    db::Statement resumo(con,
                         "select COD_REG_SE, count(*) as QTREG from SPED_EFD where CHAVE_SE=:CHAVE "
                         "group by COD_REG_SE order by COD_REG_SE");
    auto c = resumo.set("CHAVE", armazem_.chaveGeracao()).open(tx);
    std::vector<std::pair<std::string, std::int64_t>> doBanco;
    while (c.next()) doBanco.emplace_back(c.getString(0), c.getInt(1));
    EXPECT_EQ(armazem_.ResumoRegistros(), doBanco);
    EXPECT_EQ(armazem_.QuantidadeLinhas(), 13);
}

TEST_F(ArmazemTeste, ApplyingAgainAfterMoreLinesKeepsTheRunInOrder) {
    Gravar(1, "0000");
    Gravar(1, "C100", {{"N", "1"}});
    armazem_.AplicarRegistros();
    Gravar(1, "0150", {{"COD_PART", "P"}});
    Gravar(1, "C170", {{"N", "2"}});
    armazem_.AplicarRegistros();
    armazem_.AplicarRegistros();
    auto linhas = LinhasGravadas();
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_THAT(Conteudos(), ElementsAre("|0000|", "|0150|P|", "|C100|1|", "|C170|2|"));
    EXPECT_EQ(LinhasNaTabela(), 4);
}

TEST_F(ArmazemTeste, BranchNumberComesFromTheCnpj) {
    cnpjs_[30] = "1234";
    cnpjs_[31] = "";
    cnpjs_[32] = "12345678000099";
    const std::pair<int, int> casos[] = {
        {1, 1}, {5, 5}, {12, 12}, {20, 12}, {3, 1}, {4, 1}, {30, 1}, {31, 1}, {32, 0}, {999, 1},
    };
    for (auto [filial, numero] : casos) EXPECT_EQ(armazem_.NumeroEstabelecimento(filial), numero) << filial;
}

TEST_F(ArmazemTeste, RunSetUpDeletesOldLinesAndRestartsCounters) {
    banco_.executar(
        "insert into SPED_EFD (CHAVE_SE, ORDEM_SE, COD_REG_SE, DATA_GERACAO_SE) values (-1, 1, '0000', "
        "'2020-12-31 23:59:59');\n"
        "insert into SPED_EFD (CHAVE_SE, ORDEM_SE, COD_REG_SE, DATA_GERACAO_SE) values (-1, 2, '0000', "
        "'2021-03-01 00:00:00');\n");
    auto contar = [&] {
        auto tx = banco_.conexao().begin(true);
        return db::scalarInt(banco_.conexao(), tx, "select count(*) from SPED_EFD");
    };
    armazem_.AbrirBufferRegistros(FazerDataHora(FazerDia(2021, 3, 1), 15, 30));
    EXPECT_EQ(contar(), 1);

    std::int64_t chave = armazem_.chaveGeracao();
    EXPECT_EQ(armazem_.ProximoNumero0400(), 1);
    EXPECT_EQ(armazem_.ProximoNumero0400(), 2);
    EXPECT_EQ(armazem_.ProximoNumero0450(), 1);
    Gravar(1, "0000");
    armazem_.AplicarRegistros();
    {
        // DATA_GERACAO_SE is the local time of day, as the ERP keeps its own.
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        auto agora = FazerDataHora(FazerDia(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                            static_cast<unsigned>(local.tm_mday)),
                                   local.tm_hour, local.tm_min, local.tm_sec);
        auto tx = banco_.conexao().begin(true);
        db::Statement sql(banco_.conexao(), "select DATA_GERACAO_SE from SPED_EFD where CHAVE_SE=:CHAVE");
        auto c = sql.set("CHAVE", chave).open(tx);
        ASSERT_TRUE(c.next());
        auto diferenca = c.getTimestamp(0) - agora;
        EXPECT_LT(std::chrono::abs(diferenca), std::chrono::minutes(2));
    }
    armazem_.LimparRegistros();
    EXPECT_EQ(contar(), 0);
    armazem_.NovaChaveGeracao();
    EXPECT_GT(armazem_.chaveGeracao(), chave);
    EXPECT_EQ(armazem_.sequencia(), 0u);
    EXPECT_EQ(armazem_.ProximoNumero0400(), 1);
    EXPECT_EQ(armazem_.ProximoNumero0450(), 1);
    EXPECT_EQ(armazem_.QuantidadeLinhas(), 0);
}

// Other runs may be working on the table (another window, another operator):
// a run deletes only its own lines and lines abandoned long ago.
TEST_F(ArmazemTeste, RunDeletesOnlyItsOwnAndAbandonedLines) {
    const DataHora agora = AgoraLocal();
    auto linha = [&](std::int64_t chave, DataHora quando) {
        test::Inserir(banco_.conexao(), "SPED_EFD",
                      {{"CHAVE_SE", chave},
                       {"ORDEM_SE", std::int64_t{1}},
                       {"COD_REG_SE", std::string("0000")},
                       {"DATA_GERACAO_SE", quando}});
    };
    linha(-1, agora - std::chrono::minutes(1));  // a run going on now
    linha(-2, agora - std::chrono::hours(47));   // a long run, still young enough
    linha(-3, agora - std::chrono::hours(49));   // abandoned by a killed run
    linha(-4, FazerDataHora(FazerDia(2020, 1, 1), 0, 0));
    auto chaves = [&] {
        auto tx = banco_.conexao().begin(true);
        db::Statement sql(banco_.conexao(), "select CHAVE_SE from SPED_EFD order by CHAVE_SE");
        auto c = sql.open(tx);
        std::vector<std::int64_t> r;
        while (c.next()) r.push_back(c.getInt(0));
        return r;
    };

    Gravar(1, "0000");
    armazem_.AplicarRegistros();
    const std::int64_t minha = armazem_.chaveGeracao();
    armazem_.LimparRegistros();
    EXPECT_EQ(chaves(), (std::vector<std::int64_t>{-2, -1}));

    armazem_.NovaChaveGeracao();
    // Even a period starting later than the other runs' lines leaves them.
    armazem_.AbrirBufferRegistros(agora + std::chrono::days(40));
    EXPECT_EQ(chaves(), (std::vector<std::int64_t>{-2, -1}));

    Gravar(1, "0000");
    armazem_.AplicarRegistros();
    EXPECT_GT(armazem_.chaveGeracao(), minha);
    EXPECT_EQ(chaves(), (std::vector<std::int64_t>{-2, -1, armazem_.chaveGeracao()}));
    armazem_.DescartarLinhasGeracao();
    EXPECT_EQ(chaves(), (std::vector<std::int64_t>{-2, -1}));
}

}  // namespace
}  // namespace sped::teste

namespace sped::teste {

// Many lines of parts that take turns (the Block C of three establishments and
// their participants, met while the documents are written): each part takes
// several slices of ORDEM_SE, the slices of the parts interleave, and the file
// still has each part whole, in file order, its lines in the order added.
TEST_F(ArmazemTeste, PartsThatTakeTurnsOverManySlicesKeepFileOrder) {
    const int n = static_cast<int>(TArmazemRegistros::kOrdensPorFatia) * 2 + 100;
    std::vector<std::tuple<int, int, int, std::string>> esperado;  // block, branch, sequence, line
    Gravar(1, "0000");
    esperado.emplace_back(0, 0, 0, "|0000|");
    for (int i = 0; i < n; ++i) {
        const int filial = (i % 3 == 0) ? 5 : (i % 3 == 1 ? 1 : 2);  // branch 5 first: file order is not added order
        const std::string id = std::to_string(i);
        Gravar(filial, "C170", {{"N", id}});
        esperado.emplace_back(2, filial, i, "|C170|" + id + "|");
        if (i % 7 == 0) {
            Gravar(filial, "0150", {{"COD_PART", "P" + id}});
            esperado.emplace_back(1, filial, i, "|0150|P" + id + "|");
        }
    }
    Gravar(1, "9999");
    esperado.emplace_back(3, 0, 0, "|9999|");
    std::stable_sort(esperado.begin(), esperado.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
               std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    });
    std::vector<std::string> linhasEsperadas;
    for (const auto& e : esperado) linhasEsperadas.push_back(std::get<3>(e));
    EXPECT_EQ(Aplicar(), linhasEsperadas);
    EXPECT_GT(armazem_.FaixasArquivo().size(), 6u);  // the parts took turns
}

// The memory the store holds stops growing with the lines: only a batch of
// pending lines, the keys and the ranges stay.
TEST_F(ArmazemTeste, MemoryDoesNotGrowWithTheLines) {
    auto gravar = [&](int de, int ate) {
        for (int i = de; i < ate; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}, {"TEXTO", std::string(200, 'x')}});
    };
    gravar(0, 5000);
    const std::size_t depoisDe5000 = armazem_.MemoriaLinhas();
    gravar(5000, 30000);
    EXPECT_LE(armazem_.MemoriaLinhas(), depoisDe5000 + 4096);
    EXPECT_LT(armazem_.MemoriaLinhas(), std::size_t{2} * TArmazemRegistros::kLinhasPorLote * 300);
    armazem_.AplicarRegistros();
    EXPECT_EQ(LinhasNaTabela(), 30000);
}

// A line refused while a batch goes out in the middle of the run ends the run
// with the line named (at a later add, at the latest when the batches sent
// are waited for), and nothing of the run stays in the table.
TEST_F(ArmazemTeste, LineRefusedBeforeTheEndUndoesTheRun) {
    const int n = static_cast<int>(TArmazemRegistros::kLinhasPorLote) * 2;
    for (int i = 0; i < n; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
    EXPECT_THROW(
        {
            Gravar(1, "C170XXXXXXX", {{"N", "ruim"}});
            for (int i = 0; i < n; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
            armazem_.AguardarGravacao();
        },
        ErroGravacaoRegistro);
    EXPECT_EQ(LinhasNaTabela(), 0);
    // The store takes a new run afterwards.
    armazem_.NovaChaveGeracao();
    for (int i = 0; i < n + 3; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
    armazem_.AplicarRegistros();
    EXPECT_EQ(LinhasNaTabela(), n + 3);
}

// A long run commits as it goes; a line refused after some commits still
// leaves nothing of the run in the table, and a run that succeeds has every
// line once.
TEST_F(ArmazemTeste, CommitsAlongTheWayKeepEveryLineOrNone) {
    const int lote = static_cast<int>(TArmazemRegistros::kLinhasPorLote);
    armazem_.DefinirLinhasPorTransacao(TArmazemRegistros::kLinhasPorLote);
    for (int i = 0; i < 2 * lote; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
    armazem_.AguardarGravacao();
    EXPECT_EQ(LinhasNaTabela(), 2 * lote) << "committed before the end";
    EXPECT_THROW(
        {
            Gravar(1, "C170XXXXXXX", {{"N", "ruim"}});
            for (int i = 0; i < lote; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
            armazem_.AguardarGravacao();
        },
        ErroGravacaoRegistro);
    EXPECT_EQ(LinhasNaTabela(), 0);

    armazem_.NovaChaveGeracao();
    for (int i = 0; i < 2 * lote + 5; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
    armazem_.AplicarRegistros();
    EXPECT_EQ(LinhasNaTabela(), 2 * lote + 5);
}

// Whether the store's writing thread is alive in this process.
bool ThreadDeGravacao() {
    for (const auto& tarefa : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(tarefa.path() / "comm");
        std::string nome;
        if (std::getline(comm, nome) && nome == "sped-gravacao") return true;
    }
    return false;
}

// Batches are written by a thread of the store's own through a second
// attachment; where that attachment cannot be opened, the run writes them
// itself through its connection, with the same results.
TEST_F(ArmazemTeste, WritesThroughTheRunsConnectionWhenNoSecondAttachmentOpens) {
    const int lote = static_cast<int>(TArmazemRegistros::kLinhasPorLote);
    for (int i = 0; i < lote + 1; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
    EXPECT_TRUE(ThreadDeGravacao());
    armazem_.AplicarRegistros();
    EXPECT_EQ(LinhasNaTabela(), lote + 1);
    armazem_.DescartarLinhasGeracao();
    EXPECT_FALSE(ThreadDeGravacao()) << "the thread ends with the run";

    // A server that refuses another attachment.
    armazem_.DefinirConexaoGravacao([](db::Connection&) -> db::Connection { throw db::DbError("conexões demais"); });
    armazem_.NovaChaveGeracao();
    for (int i = 0; i < 2 * lote + 5; ++i) Gravar(1 + i % 2, "C170", {{"N", std::to_string(i)}});
    Gravar(1, "0000");
    EXPECT_FALSE(ThreadDeGravacao());
    armazem_.AplicarRegistros();
    const auto linhas = LinhasGravadas();
    ASSERT_EQ(linhas.size(), static_cast<std::size_t>(2 * lote + 6));
    EXPECT_EQ(linhas.front().conteudo, "|0000|");
    EXPECT_EQ(LinhasNaTabela(), 2 * lote + 6);

    armazem_.NovaChaveGeracao();
    for (int i = 0; i < lote; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
    EXPECT_THROW(
        {
            Gravar(1, "C170XXXXXXX", {{"N", "ruim"}});
            armazem_.AplicarRegistros();
        },
        ErroGravacaoRegistro);
    EXPECT_EQ(LinhasNaTabela(), 0);
}

// Once the file is written the run's rows start leaving the table on the
// writing thread; the run's end waits for that, and a run that never started
// it deletes them itself.
TEST_F(ArmazemTeste, RowsLeaveTheTableOnTheWritingThreadOrAtTheEnd) {
    const int lote = static_cast<int>(TArmazemRegistros::kLinhasPorLote);
    for (bool iniciar : {true, false}) {
        armazem_.NovaChaveGeracao();
        for (int i = 0; i < lote + 7; ++i) Gravar(1, "C170", {{"N", std::to_string(i)}});
        armazem_.AplicarRegistros();
        ASSERT_EQ(LinhasNaTabela(), lote + 7);
        if (iniciar) armazem_.IniciarDescarteLinhas();
        armazem_.DescartarLinhasGeracao();
        EXPECT_EQ(LinhasNaTabela(), 0) << iniciar;
    }
}

}  // namespace sped::teste
