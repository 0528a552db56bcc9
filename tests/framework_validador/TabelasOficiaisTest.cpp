/*
 * Checks the official code tables and the lists of values allowed per field. It covers the
 * situation each code gets for a register, field and period, the named tables and their sizes, and
 * the names and expected-value texts used in messages. It also checks that every list belongs to a
 * layout field and fits that field's size, and that malformed table documents are refused.
 * Situacao gives one outcome per code, and the main test checks for every case that Permitido is
 * true exactly when that outcome is Permitido or ComAviso.
 */
#include "framework/TabelasOficiais.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "framework/LeiauteEfd.h"

namespace sped {
namespace {

using SC = TSituacaoCodigo;

// One code to classify: register, field, value, the year and month of the period, and the
// situation expected.
struct TCasoCodigo {
    const char* reg;
    const char* campo;
    const char* valor;
    int ano;
    unsigned mes;
    SC esperada;
};

// Values are matched as written: "1" and " 06" are out of the table for CST_PIS even though "01"
// is in it.
const TCasoCodigo kCasosCodigo[] = {
    // Situations of PIS/COFINS (tables 4.3.3/4.3.4).
    {"C170", "CST_PIS", "01", 2024, 3, SC::Permitido},
    {"C170", "CST_PIS", "77", 2024, 3, SC::ForaDaTabela},
    {"C170", "CST_PIS", "1", 2024, 3, SC::ForaDaTabela},
    {"C170", "CST_PIS", " 06", 2024, 3, SC::ForaDaTabela},
    {"C170", "CST_COFINS", "99", 2024, 3, SC::Permitido},
    {"C170", "CST_COFINS", "48", 2024, 3, SC::ForaDaTabela},
    {"1011", "CST_PIS_SUSP", "09", 2024, 3, SC::Permitido},
    // ICMS situation (4.3.1): origin and taxation, or the Simples Nacional code.
    {"C170", "CST_ICMS", "000", 2024, 3, SC::Permitido},
    {"C170", "CST_ICMS", "890", 2024, 3, SC::Permitido},
    {"C170", "CST_ICMS", "101", 2024, 3, SC::Permitido},
    {"C170", "CST_ICMS", "00", 2024, 3, SC::ForaDaTabela},
    {"C170", "CST_ICMS", "999", 2024, 3, SC::ForaDaTabela},
    {"C170", "CST_ICMS", "011", 2024, 3, SC::ForaDaTabela},
    // Lists of a field's own.
    {"C100", "COD_MOD", "55", 2024, 3, SC::Permitido},
    {"C100", "COD_MOD", "1B", 2024, 3, SC::Permitido},
    {"C100", "COD_MOD", "99", 2024, 3, SC::ForaDaTabela},
    {"C100", "IND_FRT", "7", 2024, 3, SC::ForaDaTabela},
    {"C100", "COD_SIT", "08", 2024, 3, SC::Permitido},
    {"C100", "COD_SIT", "09", 2024, 3, SC::ForaDaTabela},
    {"C500", "COD_SIT", "04", 2024, 3, SC::ForaDaTabela},
    {"D100", "IND_OPER", "1", 2024, 3, SC::ForaDaTabela},
    {"M105", "NAT_BC_CRED", "XX", 2024, 3, SC::ForaDaTabela},
    {"M105", "NAT_BC_CRED", "18", 2024, 3, SC::Permitido},
    {"M105", "NAT_BC_CRED", "19", 2024, 3, SC::ForaDaTabela},
    {"C501", "NAT_BC_CRED", "03", 2024, 3, SC::ForaDaTabela},
    {"D501", "NAT_BC_CRED", "03", 2024, 3, SC::Permitido},
    {"M100", "COD_CRED", "109", 2024, 3, SC::Permitido},
    {"M100", "COD_CRED", "209", 2024, 3, SC::ForaDaTabela},
    {"M500", "COD_CRED", "308", 2024, 3, SC::Permitido},
    {"M210", "COD_CONT", "51", 2024, 3, SC::Permitido},
    {"M210", "COD_CONT", "05", 2024, 3, SC::ForaDaTabela},
    {"0200", "COD_GEN", "97", 2024, 3, SC::Permitido},
    {"0200", "COD_GEN", "98", 2024, 3, SC::ForaDaTabela},
    {"0200", "COD_GEN", "5", 2024, 3, SC::ForaDaTabela},
    {"P200", "COD_REC", "298501", 2024, 3, SC::Permitido},
    {"P200", "COD_REC", "298502", 2024, 3, SC::ForaDaTabela},
    // Codes limited to some periods.
    {"C100", "IND_PGTO", "5", 2024, 3, SC::ForaDaTabela},
    {"C100", "IND_PGTO", "2", 2024, 3, SC::Permitido},
    {"C100", "IND_PGTO", "2", 2012, 6, SC::ForaDoPeriodo},
    {"C100", "IND_PGTO", "9", 2012, 6, SC::Permitido},
    {"C100", "IND_PGTO", "9", 2012, 7, SC::ForaDoPeriodo},
    {"0000", "IND_NAT_PJ", "03", 2013, 12, SC::ForaDoPeriodo},
    {"0000", "IND_NAT_PJ", "03", 2014, 1, SC::Permitido},
    {"C120", "COD_DOC_IMP", "2", 2018, 12, SC::ForaDoPeriodo},
    {"C120", "COD_DOC_IMP", "2", 2019, 1, SC::Permitido},
    {"1010", "IND_NAT_ACAO", "12", 2019, 12, SC::ForaDoPeriodo},
    {"1010", "IND_NAT_ACAO", "12", 2020, 1, SC::Permitido},
    // Taken with a warning.
    {"M400", "CST_PIS", "05", 2024, 3, SC::ComAviso},
    {"M800", "CST_COFINS", "06", 2024, 3, SC::Permitido},
    // Fields without a list take anything.
    {"C170", "CFOP", "9999", 2024, 3, SC::Permitido},
    {"X999", "CST_PIS", "77", 2024, 3, SC::Permitido},
};

TEST(TabelasOficiais, SituacaoDeCadaCodigo) {
    const auto& t = TTabelasOficiais::Padrao();
    for (const auto& c : kCasosCodigo) {
        // Each case's period is the first day of its month.
        const Dia periodo = FazerDia(c.ano, c.mes, 1);
        EXPECT_EQ(t.Situacao(c.reg, c.campo, c.valor, periodo), c.esperada)
            << c.reg << " " << c.campo << " \"" << c.valor << "\" " << c.mes << "/" << c.ano;
        // Both out-of-table and out-of-period codes are refused, while a code taken with a warning
        // is still allowed.
        EXPECT_EQ(t.Permitido(c.reg, c.campo, c.valor, periodo),
                  c.esperada == SC::Permitido || c.esperada == SC::ComAviso)
            << c.reg << " " << c.campo << " \"" << c.valor << "\"";
    }
}

TEST(TabelasOficiais, TabelasNomeadas) {
    const auto& t = TTabelasOficiais::Padrao();
    const TTabelaOficial* pis = t.Tabela("4.3.3");
    const TTabelaOficial* cofins = t.Tabela("4.3.4");
    ASSERT_TRUE(pis && cofins);
    // Tables 4.3.3 and 4.3.4 hold the same 33 codes in the same order under different names.
    EXPECT_EQ(pis->codigos.size(), 33u);
    ASSERT_EQ(cofins->codigos.size(), pis->codigos.size());
    for (std::size_t i = 0; i < pis->codigos.size(); ++i) EXPECT_EQ(cofins->codigos[i].first, pis->codigos[i].first);
    EXPECT_NE(cofins->nome, pis->nome);
    // Table 4.3.1 must hold 9 × 15 + 10 = 145 codes.
    EXPECT_EQ(t.Tabela("4.3.1")->codigos.size(), 9u * 15u + 10u);
    EXPECT_EQ(t.Tabela("4.2.1")->codigos.size(), 98u);
    EXPECT_EQ(t.Tabela("4.3.6")->Descricao("108"), "Receita tributada no mercado interno: importação");
    EXPECT_EQ(t.Tabela("4.3.6")->Descricao("109"), "Receita tributada no mercado interno: atividade imobiliária");
    EXPECT_TRUE(t.Tabela("4.3.7")->Contem("13"));
    EXPECT_FALSE(t.Tabela("4.3.7")->Contem("00"));
    // An unknown table name yields nullptr rather than throwing.
    EXPECT_EQ(t.Tabela("4.9.9"), nullptr);
}

TEST(TabelasOficiais, NomeEEsperadoParaAsMensagens) {
    const auto& t = TTabelasOficiais::Padrao();
    // NomeTabela names the official table, gives the literal "valores do campo" for a field's own
    // list, and gives an empty string for a field with no list.
    EXPECT_EQ(t.NomeTabela("C170", "CST_PIS"), "tabela 4.3.3 (Código da Situação Tributária referente ao PIS/Pasep)");
    EXPECT_EQ(t.NomeTabela("C100", "IND_FRT"), "valores do campo");
    EXPECT_EQ(t.NomeTabela("C170", "CFOP"), "");
    const TDominioCampo* pgto = t.Dominio("C100", "IND_PGTO");
    ASSERT_NE(pgto, nullptr);
    // Esperado lists the codes valid in the given month: in 03/2024 "2" is in and "9" out, in
    // 04/2011 the reverse.
    EXPECT_EQ(pgto->Esperado(FazerDia(2024, 3, 1)), "0, 1, 2");
    EXPECT_EQ(pgto->Esperado(FazerDia(2011, 4, 1)), "0, 1, 9");
    EXPECT_EQ(t.Dominio("M100", "IND_DESC_CRED")->Esperado(FazerDia(2024, 3, 1)), "0, 1");
    // For CST_PIS the expected text is only the table's name, while for COD_CONT the name is
    // followed by its codes.
    EXPECT_EQ(t.Dominio("C170", "CST_PIS")->Esperado(FazerDia(2024, 3, 1)), t.NomeTabela("C170", "CST_PIS"));
    EXPECT_EQ(t.Dominio("M210", "COD_CONT")->Esperado(FazerDia(2024, 3, 1)),
              "tabela 4.3.5 (Código de contribuição social apurada): 01, 02, 03, 04, 31, 32, 51, 52, 53, 54, 71, 72, "
              "99");
    // A code taken with a warning carries the warning text, and for M400 CST_PIS "05" that text
    // mentions M210.
    EXPECT_NE(t.Dominio("M400", "CST_PIS")->Procurar("05")->aviso.find("M210"), std::string::npos);
}

// A typing slip in the data (a field the register does not have) would make a
// list that nothing ever asks for.
TEST(TabelasOficiais, CadaListaEDeUmCampoDoLeiaute) {
    const auto& leiaute = TLeiauteEfd::Padrao();
    const auto& t = TTabelasOficiais::Padrao();
    // At least 61 lists must be loaded, so a nearly empty set fails here.
    ASSERT_GT(t.Dominios().size(), 60u);
    for (const auto& d : t.Dominios()) {
        const int i = leiaute.Indice(d.registro);
        ASSERT_GE(i, 0) << d.registro;
        const auto& reg = leiaute.Registro(i);
        // A field counts if it is in the base list or in any version's list.
        bool existe =
            std::any_of(reg.campos.begin(), reg.campos.end(), [&](const auto& c) { return c.nome == d.campo; });
        for (const auto& v : reg.versoes)
            existe = existe ||
                     std::any_of(v.campos.begin(), v.campos.end(), [&](const auto& c) { return c.nome == d.campo; });
        EXPECT_TRUE(existe) << d.registro << " " << d.campo;
        // And every code fits the field's declared size.
        for (const auto& c : reg.campos) {
            if (c.nome != d.campo) continue;
            for (const auto& v : d.valores) {
                EXPECT_TRUE(c.exato ? static_cast<int>(v.valor.size()) == c.tamanho
                                    : static_cast<int>(v.valor.size()) <= c.tamanho)
                    << d.registro << " " << d.campo << " \"" << v.valor << "\"";
            }
        }
    }
}

TEST(TabelasOficiais, TextoQueNaoDescreveTabelas) {
    // Broken JSON, a document with only "tabelas", a field naming a table the document lacks, and
    // a "desde" with month 13 must all throw.
    EXPECT_THROW(TTabelasOficiais::Ler("{"), std::runtime_error);
    EXPECT_THROW(TTabelasOficiais::Ler(R"({"tabelas": {}})"), std::runtime_error);
    EXPECT_THROW(TTabelasOficiais::Ler(R"({"tabelas": {}, "campos": {"C170": {"CST_PIS": {"tabela": "4.3.3"}}}})"),
                 std::runtime_error);
    EXPECT_THROW(
        TTabelasOficiais::Ler(
            R"({"tabelas": {}, "campos": {"C100": {"IND_PGTO": {"valores": [{"valor": "2", "desde": "13/2012"}]}}}})"),
        std::runtime_error);
    // "igual_a" makes table 2 reuse the codes of table 1, so field X of R001 takes "a" and refuses
    // "b".
    const auto t = TTabelasOficiais::Ler(
        R"({"tabelas": {"1": {"nome": "Um", "codigos": {"a": "A"}}, "2": {"nome": "Dois", "igual_a": "1"}},
            "campos": {"R001": {"X": {"tabela": "2"}}}})");
    EXPECT_TRUE(t.Permitido("R001", "X", "a", FazerDia(2024, 1, 1)));
    EXPECT_FALSE(t.Permitido("R001", "X", "b", FazerDia(2024, 1, 1)));
}

}  // namespace
}  // namespace sped
