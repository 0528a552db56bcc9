/*
 * Tests the accumulator of block M and P lines. Each test builds a fresh TAcumuladoresM from a
 * TParametrosAcumulacao (incidence, contributor type, period and account), feeds it C170
 * registers, credits, revenue without contribution, P items or sales returns, then reads its keyed
 * maps (cdsRegM210/M610, M100/M105/M500, M400_M800/M410_M810, P100, M220/M620) and the error list.
 * Lines that share a key are merged into one, and the maps iterate in key order, so the expected
 * vectors are listed in key order rather than in call order. Decimal texts use a comma and go
 * through V before being compared.
 */
#include "blockm/Acumuladores.h"

#include <gtest/gtest.h>

#include "ValoresTeste.h"
#include "blockm/ApuracaoM.h"
#include "framework/ListaErros.h"

namespace sped {
namespace {

// Defaults to incidence "1" and type "1" over March 2024; the last field, "3.01.01", is the
// account the P100 test expects in COD_CTA.
TParametrosAcumulacao Params(const char* incid = "1", const char* tipo = "1") {
    return {incid, tipo, FazerDia(2024, 3, 1), FazerDia(2024, 3, 31), "3.01.01"};
}

// Builds a bare C170 whose PIS and COFINS bases both equal vlItem, so in every test the base, the
// item value and VL_REC_BRT are the same number (100,00 by default).
TRegistroEFD C170(const char* cstPis, const char* aliqPis, const char* vlPis, const char* cstCofins,
                  const char* aliqCofins, const char* vlCofins, const char* vlItem = "100,00") {
    TRegistroEFD r;
    AtribuirValor(r, "REG", "C170");
    AtribuirValor(r, "VL_ITEM", vlItem);
    AtribuirValor(r, "CST_PIS", cstPis);
    AtribuirValor(r, "VL_BC_PIS", vlItem);
    AtribuirValor(r, "ALIQ_PIS", aliqPis);
    AtribuirValor(r, "VL_PIS", vlPis);
    AtribuirValor(r, "CST_COFINS", cstCofins);
    AtribuirValor(r, "VL_BC_COFINS", vlItem);
    AtribuirValor(r, "ALIQ_COFINS", aliqCofins);
    AtribuirValor(r, "VL_COFINS", vlCofins);
    return r;
}

TEST(CodContPadrao, PorIncidenciaETipo) {
    const struct {
        const char *incid, *tipo, *esperado;
    } casos[] = {{"1", "1", "01"}, {"1", "2", "02"}, {"2", "1", "51"}, {"3", "2", "52"}};
    // Four incidence/type pairs and their default code: 1/1 gives 01, 1/2 gives 02, 2/1 gives 51
    // and 3/2 gives 52.
    for (const auto& c : casos) EXPECT_EQ(TAcumuladoresM(Params(c.incid, c.tipo)).CodContPadrao(), c.esperado);
}

// Rates to COD_CONT per regime: only a run of both regimes tells the
// non-cumulative rates (PIS 1,65 / COFINS 7,60) from the cumulative ones
// (0,65 / 3,00); other rates keep the default code.
TEST(CodCont, PorRegimeEAliquota) {
    // Each case is incidence, type, tax ('P' for PIS, 'C' for COFINS), rate text and expected
    // code. The rate is checked only against its own tax: in a run of both regimes PIS at 7,6
    // still gets 51. "1,6500" counts the same as "1,65". With incidence 1 or 2 the rate is ignored
    // and the default code holds.
    const struct {
        const char *incid, *tipo;
        char tributo;
        const char *aliq, *esperado;
    } casos[] = {
        {"3", "1", 'P', "1,65", "01"}, {"3", "1", 'C', "7,6", "01"},    {"3", "1", 'P', "0,65", "51"},
        {"3", "1", 'C', "3", "51"},    {"3", "2", 'P', "1,6500", "02"}, {"3", "2", 'C', "3,0000", "52"},
        {"3", "1", 'P', "7,6", "51"},  {"3", "1", 'C', "1,65", "51"},   {"3", "1", 'P', "2,1", "51"},
        {"3", "1", 'C', "0", "51"},    {"1", "1", 'P', "0,65", "01"},   {"1", "1", 'C', "3", "01"},
        {"1", "2", 'P', "1,65", "02"}, {"2", "1", 'P', "1,65", "51"},   {"2", "1", 'C', "7,6", "51"},
        {"2", "2", 'P', "0,65", "52"},
    };
    for (const auto& c : casos) {
        // Joins the case fields so a failure names its case, e.g. "31P1,65".
        SCOPED_TRACE(std::string(c.incid) + c.tipo + c.tributo + c.aliq);
        EXPECT_EQ(TAcumuladoresM(Params(c.incid, c.tipo)).CodCont(c.tributo, V(c.aliq)), c.esperado);
    }
}

// Each credit situation to its COD_CRED: the group by the situation, then
// the kind of rate, or 08 for imported goods.
TEST(CodCred, PorSituacaoTipoEImportacao) {
    // The expected codes group the situations: 50, 53, 54, 56 and 60, 63, 64, 66 give 1xx; 51, 55,
    // 61 and 65 give 2xx; 52 and 62 give 3xx. The matching is on exact text, so "5", "050" and
    // "5A" get nothing.
    const struct {
        const char* cst;
        const char *tipo1, *tipo2, *importacao;
    } casos[] = {
        {"50", "101", "102", "108"},
        {"51", "201", "202", "208"},
        {"52", "301", "302", "308"},
        {"53", "101", "102", "108"},
        {"54", "101", "102", "108"},
        {"55", "201", "202", "208"},
        {"56", "101", "102", "108"},
        {"60", "101", "102", "108"},
        {"61", "201", "202", "208"},
        {"62", "301", "302", "308"},
        {"63", "101", "102", "108"},
        {"64", "101", "102", "108"},
        {"65", "201", "202", "208"},
        {"66", "101", "102", "108"},
        // No credit: outside 50 to 66, the situations that do not exist, odd texts.
        {"49", "", "", ""},
        {"57", "", "", ""},
        {"58", "", "", ""},
        {"59", "", "", ""},
        {"67", "", "", ""},
        {"70", "", "", ""},
        {"98", "", "", ""},
        {"", "", "", ""},
        {"5", "", "", ""},
        {"050", "", "", ""},
        {"5A", "", "", ""},
    };
    // The two accumulators differ only in the last digit they produce (01 against 02); imported
    // goods give 08 from either.
    const TAcumuladoresM tipo1(Params("1", "1")), tipo2(Params("3", "2"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cst);
        EXPECT_EQ(tipo1.CodCred(c.cst, false), c.tipo1);
        EXPECT_EQ(tipo2.CodCred(c.cst, false), c.tipo2);
        EXPECT_EQ(tipo1.CodCred(c.cst, true), c.importacao);
        EXPECT_EQ(tipo2.CodCred(c.cst, true), c.importacao);
    }
}

// The first two C170s carry the PIS rate as "1,6500" and as "1,65" and are merged into one line:
// base 100 + 200 = 300 and contribution 4,95. That is 300 × 1,65 %, and also 1,65 + 3,30. The
// third C170 opens a 0,65 line, which in regime 1 still gets code 01.
TEST(AcumularContribuicaoC170, LinhasPorCodigoEAliquota) {
    TAcumuladoresM acc(Params("1", "1"));
    acc.AcumularContribuicaoC170(C170("01", "1,6500", "1,65", "01", "7,6000", "7,60"));
    acc.AcumularContribuicaoC170(C170("01", "1,65", "3,30", "01", "7,6000", "15,20", "200,00"));
    acc.AcumularContribuicaoC170(C170("02", "0,6500", "0,65", "02", "3,0000", "3,00"));
    ASSERT_EQ(acc.cdsRegM210.size(), 2u);
    // Index order: the lower rate first; texts that read alike fall into one line.
    auto it = acc.cdsRegM210.begin();
    EXPECT_EQ(it->second.COD_CONT, "01");
    EXPECT_EQ(it->second.ALIQ, V("0,65"));
    EXPECT_EQ(ContribuicaoApurada(it->second), V("0,65"));
    ++it;
    EXPECT_EQ(it->second.ALIQ, V("1,65"));
    EXPECT_EQ(it->second.VL_REC_BRT, V("300"));
    EXPECT_EQ(it->second.VL_BC_CONT, V("300"));
    EXPECT_EQ(ContribuicaoApurada(it->second), V("4,95"));
    ASSERT_EQ(acc.cdsRegM610.size(), 2u);
    // The last M610 line is the 7,60 one, since 3,00 sorts first: 300 × 7,6 % = 22,80 = 7,60 +
    // 15,20.
    EXPECT_EQ(ContribuicaoApurada(acc.cdsRegM610.rbegin()->second), V("22,80"));
    EXPECT_TRUE(acc.BlocoMComMovimento());
}

// PIS and COFINS are filtered on their own. CSTs 01, 03, 04 and 05 are accumulated; 06, 07, 49 and
// 50 are not. A PIS value of zero, a negative one or the unreadable "x" adds no M210, while the
// same register's COFINS still adds an M610.
TEST(AcumularContribuicaoC170, SoCstTributadoEValorPositivoPorContribuicao) {
    const struct {
        const char *cstPis, *vlPis, *cstCofins, *vlCofins;
        std::size_t m210, m610;
    } casos[] = {
        {"06", "1,65", "01", "7,60", 0, 1},  {"01", "0,00", "01", "7,60", 0, 1}, {"05", "1,65", "49", "7,60", 1, 0},
        {"01", "-1,65", "04", "7,60", 0, 1}, {"01", "x", "03", "7,60", 0, 1},    {"50", "1,65", "07", "7,60", 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cstPis) + "/" + c.vlPis + " " + c.cstCofins);
        // Incidence 3 makes the COFINS code depend on the rate; 7,6 maps to 01, which the loop
        // below checks.
        TAcumuladoresM acc(Params("3", "1"));
        acc.AcumularContribuicaoC170(C170(c.cstPis, "1,6500", c.vlPis, c.cstCofins, "7,6000", c.vlCofins));
        EXPECT_EQ(acc.cdsRegM210.size(), c.m210);
        EXPECT_EQ(acc.cdsRegM610.size(), c.m610);
        // Both regimes: COFINS at 7,60 is the non-cumulative contribution.
        for (const auto& [k, l] : acc.cdsRegM610) EXPECT_EQ(l.COD_CONT, "01");
    }
}

// Field names are matched ignoring case, wherever they stand in the register.
TEST(AcumularContribuicaoC170, NomesSemDiferencaDeCaixaEmQualquerOrdem) {
    // The fields are given in mixed case and in reverse order, and the register has no REG field
    // at all.
    TAcumuladoresM acc(Params("1", "1"));
    TRegistroEFD r;
    for (const auto& [nome, valor] : std::vector<std::pair<const char*, const char*>>{{"vl_cofins", "7,60"},
                                                                                      {"Aliq_Cofins", "7,6"},
                                                                                      {"cst_cofins", "01"},
                                                                                      {"VL_BC_COFINS", "100"},
                                                                                      {"vl_pis", "1,65"},
                                                                                      {"aliq_pis", "1,65"},
                                                                                      {"Cst_Pis", "01"},
                                                                                      {"vl_bc_pis", "100"},
                                                                                      {"vl_item", "100"}})
        AtribuirValor(r, nome, valor);
    acc.AcumularContribuicaoC170(r);
    ASSERT_EQ(acc.cdsRegM210.size(), 1u);
    // Both totals come out as 100, the value given to vl_item and to vl_bc_pis alike.
    EXPECT_EQ(acc.cdsRegM210.begin()->second.VL_REC_BRT, V("100"));
    EXPECT_EQ(acc.cdsRegM210.begin()->second.VL_BC_CONT, V("100"));
    EXPECT_EQ(ContribuicaoApurada(acc.cdsRegM210.begin()->second), V("1,65"));
    ASSERT_EQ(acc.cdsRegM610.size(), 1u);
    EXPECT_EQ(acc.cdsRegM610.begin()->second.ALIQ, V("7,6"));
    EXPECT_EQ(ContribuicaoApurada(acc.cdsRegM610.begin()->second), V("7,60"));
}

TEST(AcumularCredito, FaixaDeCstCodigoEAliquota) {
    TAcumuladoresM acc(Params("1", "2"));
    // Seven texts outside the credit situations, each sent for both taxes: nothing is stored and
    // the block stays empty.
    for (const char* cst : {"49", "57", "67", "70", "98", "", "5"})
        for (char t : {'P', 'C'}) acc.AcumularCredito(t, "01", cst, V("1,65"), V("100"));
    EXPECT_TRUE(acc.cdsRegM100.empty());
    EXPECT_TRUE(acc.cdsRegM500.empty());
    EXPECT_FALSE(acc.BlocoMComMovimento());

    // The M100 key is code and rate. CST 50 at 1,65 (100) and CST 56 at 1,6500 (200) merge into
    // 102/1,65 = 300. CSTs 66 (10) and 50 (20) at 0,65 merge into 102/0,65 = 30. CST 51 gives 202.
    // The import flag on the last call gives 108.
    acc.AcumularCredito('P', "01", "50", V("1,65"), V("100"));
    acc.AcumularCredito('P', "01", "56", V("1,6500"), V("200"));
    acc.AcumularCredito('P', "03", "66", V("0,65"), V("10"));
    acc.AcumularCredito('P', "01", "50", V("0,65"), V("20"));
    acc.AcumularCredito('P', "02", "51", V("1,65"), V("40"));
    acc.AcumularCredito('P', "02", "50", V("2,1"), V("50"), true);
    ASSERT_EQ(acc.cdsRegM100.size(), 4u);
    std::vector<std::string> m100;
    for (const auto& [k, l] : acc.cdsRegM100)
        m100.push_back(l.COD_CRED + "/" + l.ALIQ.Formatar(2) + "=" + l.VL_BC.Formatar(2));
    EXPECT_EQ(m100,
              (std::vector<std::string>{"102/0,65=30,00", "102/1,65=300,00", "108/2,10=50,00", "202/1,65=40,00"}));
    // Each M105 under its own M100: (code, rate, nature, tax situation).
    std::vector<std::string> chaves;
    // M105 splits each M100 by nature and CST: the 300 under 102/1,65 becomes 100 for CST 50 and
    // 200 for CST 56.
    for (const auto& [k, l] : acc.cdsRegM105)
        chaves.push_back(std::get<0>(k) + "/" + std::get<1>(k).Formatar(2) + "/" + l.NAT_BC_CRED + "/" + l.CST + "=" +
                         l.VL_BC_TOT.Formatar(2));
    EXPECT_EQ(chaves,
              (std::vector<std::string>{"102/0,65/01/50=20,00", "102/0,65/03/66=10,00", "102/1,65/01/50=100,00",
                                        "102/1,65/01/56=200,00", "108/2,10/02/50=50,00", "202/1,65/02/51=40,00"}));
    // PIS and COFINS are kept apart.
    EXPECT_TRUE(acc.cdsRegM500.empty());
    // A COFINS credit goes only to M500; the PIS count of four is unchanged.
    acc.AcumularCredito('C', "01", "50", V("7,6"), V("100"));
    ASSERT_EQ(acc.cdsRegM500.size(), 1u);
    EXPECT_EQ(acc.cdsRegM100.size(), 4u);
    EXPECT_TRUE(acc.BlocoMComMovimento());
}

// A COFINS credit alone makes the block non-empty.
TEST(AcumularCredito, SoCofinsDaMovimento) {
    TAcumuladoresM acc(Params("1", "1"));
    acc.AcumularCredito('C', "04", "50", V("7,6"), V("100"));
    EXPECT_TRUE(acc.cdsRegM100.empty());
    EXPECT_TRUE(acc.BlocoMComMovimento());
}

TEST(AcumularReceitaSemContribuicao, TotaisPorCstEDetalhePorNatureza) {
    TListaErros erros;
    TAcumuladoresM acc(Params());
    // The arguments are note, tax, CST, nature, description and value. M400/M800 lines are keyed
    // by (tax, CST): P/06 sums 10,5 + 20,25 = 30,75 and holds the second call's description. P/07
    // and C/06 each get a line of their own.
    acc.AcumularReceitaSemContribuicao(erros, "101", 'P', "06", "101", "Primeiro", V("10,5"));
    acc.AcumularReceitaSemContribuicao(erros, "101", 'P', "06", "102", "Segundo", V("20,25"));
    acc.AcumularReceitaSemContribuicao(erros, "102", 'P', "07", "999", "Isento", V("5"));
    acc.AcumularReceitaSemContribuicao(erros, "102", 'C', "06", "101", "Cofins", V("1"));
    EXPECT_TRUE(erros.empty());
    ASSERT_EQ(acc.cdsRegM400_M800.size(), 3u);
    const auto& m400 = acc.cdsRegM400_M800.at({'P', "06"});
    EXPECT_EQ(m400.VL_TOT_REC, V("30,75"));
    EXPECT_EQ(m400.DESC_COMPL, "Segundo");
    // The detail key adds the nature and a fourth part, which is empty in every call here.
    EXPECT_EQ(acc.cdsRegM410_M810.at({'P', "06", "101", ""}).VL_REC, V("10,5"));
    EXPECT_EQ(acc.cdsRegM410_M810.at({'C', "06", "101", ""}).DESC_COMPL, "Cofins");
    EXPECT_TRUE(acc.BlocoMComMovimento());
}

// " 06" and "06" are written as the same CST: one M400 (M800) line and one
// M410 (M810) per nature, and the operator hears that the ERP has both.
TEST(AcumularReceitaSemContribuicao, CstsQueOArquivoEscreveIguaisSaoUmaLinhaERelatados) {
    TListaErros erros;
    TAcumuladoresM acc(Params());
    // " 06", "06\t" and "06 " are folded into "06", and " 101" into "101". So P/06/101 sums 10 + 5
    // + 1 + 0 = 16, and the zero call opens no line.
    acc.AcumularReceitaSemContribuicao(erros, "101", 'P', "06", "101", "A", V("10"));
    acc.AcumularReceitaSemContribuicao(erros, "102", 'P', " 06", "101", "B", V("5"));
    acc.AcumularReceitaSemContribuicao(erros, "103", 'P', "06\t", " 101", "C", V("1"));
    acc.AcumularReceitaSemContribuicao(erros, "104", 'C', " 06", "101", "D", V("2"));
    // A CHAR column's padding is the same value, as the database compares it.
    acc.AcumularReceitaSemContribuicao(erros, "105", 'P', "06 ", "101", "E", V("0"));
    ASSERT_EQ(acc.cdsRegM400_M800.size(), 2u);
    EXPECT_EQ(acc.cdsRegM400_M800.at({'P', "06"}).VL_TOT_REC, V("16"));
    EXPECT_EQ(acc.cdsRegM400_M800.at({'C', "06"}).VL_TOT_REC, V("2"));
    ASSERT_EQ(acc.cdsRegM410_M810.size(), 2u);
    EXPECT_EQ(acc.cdsRegM410_M810.at({'P', "06", "101", ""}).VL_REC, V("16"));
    std::vector<std::pair<std::string, std::string>> vistos;
    for (const auto& e : erros.erros()) vistos.emplace_back(e.reg, e.mens);
    // One M400 message for each differing spelling that reaches a key already held. The trailing
    // space gives none, and neither does the COFINS " 06", which is the first spelling under its
    // key.
    EXPECT_EQ(vistos, (std::vector<std::pair<std::string, std::string>>{
                          {"M400", MensagemColisao("M400", "CST_PIS", "06", "06", " 06")},
                          {"M400", MensagemColisao("M400", "CST_PIS", "06", "06", "06\t")},
                      }));
}

TEST(AcumularReceitaSemContribuicao, SemNaturezaDaUmErroPorNotaENadaSoma) {
    TListaErros erros;
    TAcumuladoresM acc(Params());
    // Without a nature the same note repeated three times raises a single error. Nothing is summed
    // and the block stays without movement.
    for (int i = 0; i < 3; ++i) acc.AcumularReceitaSemContribuicao(erros, "123", 'P', "06", "", "", V("10"));
    acc.AcumularReceitaSemContribuicao(erros, "124", 'C', "06", "", "", V("10"));
    EXPECT_TRUE(acc.cdsRegM400_M800.empty());
    EXPECT_FALSE(acc.BlocoMComMovimento());
    // One error for PIS note 123, under M410, and one for COFINS note 124, under M810.
    ASSERT_EQ(erros.size(), 2u);
    const auto& e = *erros.erros().begin();
    EXPECT_EQ(e.reg, "M410");
    EXPECT_EQ(e.mens,
              "Cód. Nat. Receita não informado para NF \"123\".\rÉ necessário informar esse cód para itens sem "
              "incidencia de PIS/COFINS.\rUtilize a opção \"Manutenção de Notas Fiscais\" para informar o código da "
              "natureza da receita.");
    EXPECT_EQ(erros.erros().rbegin()->reg, "M810");
}

// Revenue is given in ten-thousandths: 1'000'000 is 100,0000.
TItemBlocoP Item(const char* ativ, const char* aliq, std::int64_t dezMilesimos, bool gera = true) {
    TItemBlocoP i;
    i.cfopGeraReceita = gera;
    i.ATIV_ECON_CONTPREV_PR = ativ;
    i.ALIQ_CONTPREV = V(aliq);
    i.DOCTO_NS = "55";
    i.ITEM_SA = "2";
    i.PROD_SA = "P-9";
    i.receita = TValor::DezMilesimos(dezMilesimos);
    return i;
}

TEST(AcumularItemBlocoP, PorAtividadeComMensagens) {
    TListaErros erros;
    TAcumuladoresM acc(Params());
    // Activity 10000001 sums 600'005 + 399'995 = 1'000'000, that is 100, and sorts before
    // 20000002. An item whose CFOP gives no revenue is skipped without an error. An empty activity
    // and a zero rate each give one P100 error, listed in the order the error list iterates.
    acc.AcumularItemBlocoP(erros, Item("20000002", "1", 1'000'000));
    acc.AcumularItemBlocoP(erros, Item("10000001", "2,5", 600'005));
    acc.AcumularItemBlocoP(erros, Item("10000001", "2,5", 399'995));
    acc.AcumularItemBlocoP(erros, Item("99999999", "1", 5'000'000, false));  // no revenue: silent
    acc.AcumularItemBlocoP(erros, Item("", "1", 5'000'000));
    acc.AcumularItemBlocoP(erros, Item("30000003", "0", 5'000'000));
    ASSERT_EQ(acc.cdsRegP100.size(), 2u);
    const TRegP100& p = acc.cdsRegP100.begin()->second;
    EXPECT_EQ(p.COD_ATIV_ECON, "10000001");
    EXPECT_EQ(p.VL_REC_ATIV_ESTAB, V("100"));
    EXPECT_EQ(p.ALIQ_CONT, V("2,5"));
    EXPECT_EQ(p.COD_CTA, "3.01.01");
    EXPECT_EQ(p.DT_INI, FazerDia(2024, 3, 1));
    EXPECT_EQ(p.DT_FIM, FazerDia(2024, 3, 31));
    ASSERT_EQ(erros.size(), 2u);
    std::vector<std::string> mens;
    for (const auto& e : erros.erros()) {
        EXPECT_EQ(e.reg, "P100");
        mens.push_back(e.mens);
    }
    EXPECT_EQ(mens, (std::vector<std::string>{"Alíq. Cont. Prev. para NF 55 item 2 inválida. Cód. Ativ. 30000003.",
                                              "Cod. Ativ. Econ. NF 55 item 2 inválido. Produto P-9."}));
}

// In a run of both regimes a return is adjusted under the line of its rate's
// code.
TEST(AcumularDevolucao, CodigoPelaAliquotaComOsDoisRegimes) {
    // With both regimes the code comes from the rate: PIS 1,65 gives 01, 0,65 gives 51, and COFINS
    // 7,6 gives 01.
    TAcumuladoresM acc(Params("3", "1"));
    const DataHora dia = FazerDataHora(FazerDia(2024, 3, 10));
    // The arguments are tax, document, partner code, date, rate and value.
    acc.AcumularDevolucao('P', "1", 7, dia, V("1,65"), V("1,00"));
    acc.AcumularDevolucao('P', "2", 7, dia, V("0,65"), V("1,00"));
    acc.AcumularDevolucao('C', "1", 7, dia, V("7,6"), V("4,00"));
    std::vector<std::string> linhas;
    for (const auto& [k, l] : acc.cdsRegM210) linhas.push_back(l.COD_CONT + "/" + l.ALIQ.Formatar(2));
    for (const auto& [k, l] : acc.cdsRegM610) linhas.push_back(l.COD_CONT + "/" + l.ALIQ.Formatar(2));
    EXPECT_EQ(linhas, (std::vector<std::string>{"01/1,65", "51/0,65", "01/7,60"}));
    EXPECT_EQ(std::get<0>(acc.cdsRegM220.begin()->first), "01");
}

TEST(AcumularDevolucao, AjusteSobSuaLinhaReduzSoValoresPositivos) {
    TAcumuladoresM acc(Params("1", "1"));
    const DataHora dia10 = FazerDataHora(FazerDia(2024, 3, 10));
    const DataHora dia5 = FazerDataHora(FazerDia(2024, 3, 5));
    // Both PIS returns of note 1234 at 1,65 (texts differ) merge into one M220 of 1,00 + 0,50 =
    // 1,50. It keeps the date of the first call, which here is also the earlier one.
    acc.AcumularDevolucao('P', "1234", 7, dia5, V("1,65"), V("1,00"));
    acc.AcumularDevolucao('P', "1234", 7, dia10, V("1,6500"), V("0,50"));
    // A return of zero still opens its own 0,65 line and adjustment, both holding 0.
    acc.AcumularDevolucao('P', "1234", 8, dia10, V("0,65"), V("0"));
    acc.AcumularDevolucao('C', "1234", 7, dia10, V("7,6"), V("4,56"));
    ASSERT_EQ(acc.cdsRegM220.size(), 2u);
    // Index order: the 0,65 line's adjustment first.
    EXPECT_EQ(std::get<1>(acc.cdsRegM220.begin()->first), V("0,65"));
    EXPECT_EQ(acc.cdsRegM220.begin()->second.VL_AJ, V("0"));
    const auto& aj = acc.cdsRegM220.rbegin()->second;
    EXPECT_EQ(std::get<0>(acc.cdsRegM220.rbegin()->first), "01");
    EXPECT_EQ(aj.IND_AJ, "0");
    EXPECT_EQ(aj.COD_AJ, "06");
    EXPECT_EQ(aj.NUM_DOC, "1234");
    EXPECT_EQ(aj.COD_FORNEC, 7);
    EXPECT_EQ(aj.DESCR_AJ, "DEVOLUCAO DE VENDAS");
    EXPECT_EQ(aj.DT_REF, dia5);
    EXPECT_EQ(aj.VL_AJ, V("1,50"));
    // The zero row keeps a line of its own, with nothing reduced.
    ASSERT_EQ(acc.cdsRegM210.size(), 2u);
    EXPECT_EQ(acc.cdsRegM210.begin()->second.VL_AJUS_REDUC, V("0"));
    EXPECT_EQ(acc.cdsRegM210.rbegin()->second.VL_AJUS_REDUC, V("1,50"));
    EXPECT_EQ(acc.cdsRegM210.rbegin()->second.COD_CONT, "01");
    ASSERT_EQ(acc.cdsRegM610.size(), 1u);
    // The COFINS return goes to M620 under the 7,6 M610 line and does not touch the PIS maps.
    EXPECT_EQ(acc.cdsRegM620.begin()->second.VL_AJ, V("4,56"));
    EXPECT_TRUE(acc.BlocoMComMovimento());
}

}  // namespace
}  // namespace sped
