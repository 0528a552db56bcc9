#include <gtest/gtest.h>

#include "ValoresTeste.h"
#include "blockm/Acumuladores.h"
#include "blockm/ApuracaoM.h"
#include "framework/ListaErros.h"

namespace sped {
namespace {

TParametrosAcumulacao ParamsSemConta(const char* incid, const char* tipo = "1") {
    return {incid, tipo, FazerDia(2024, 3, 1), FazerDia(2024, 3, 31), ""};
}

const TOpcoesBlocoM kOpcoes{"691201", "585601", 6};

void C170(TAcumuladoresM& acc, const char* aliqPis, const char* vlPis, const char* aliqCofins, const char* vlCofins,
          const char* vlItem, const char* cst = "01") {
    TRegistroEFD r;
    AtribuirValor(r, "REG", "C170");
    AtribuirValor(r, "VL_ITEM", vlItem);
    AtribuirValor(r, "CST_PIS", cst);
    AtribuirValor(r, "VL_BC_PIS", vlItem);
    AtribuirValor(r, "ALIQ_PIS", aliqPis);
    AtribuirValor(r, "VL_PIS", vlPis);
    AtribuirValor(r, "CST_COFINS", cst);
    AtribuirValor(r, "VL_BC_COFINS", vlItem);
    AtribuirValor(r, "ALIQ_COFINS", aliqCofins);
    AtribuirValor(r, "VL_COFINS", vlCofins);
    acc.AcumularContribuicaoC170(r);
}

std::vector<std::string> Linhas(const TAcumuladoresM& acc, const TOpcoesBlocoM& opcoes = kOpcoes) {
    std::vector<std::string> linhas;
    for (const auto& r : RegistrosBlocoM(acc, opcoes)) linhas.push_back(MontarLinha(r));
    return linhas;
}

// The value of field `n` (1 = REG) of a line.
std::string Campo(const std::string& linha, int n) {
    std::size_t ini = 0;
    for (int i = 0; i < n; ++i) ini = linha.find('|', ini) + 1;
    return linha.substr(ini, linha.find('|', ini) - ini);
}

TEST(BlocoM, SemMovimentoNaoTemRegistros) {
    TListaErros erros;
    TAcumuladoresM acc(ParamsSemConta("1"));
    acc.AcumularCredito('P', "01", "70", V("1,65"), V("100"));
    acc.AcumularReceitaSemContribuicao(erros, "1", 'P', "06", "", "", V("10"));
    EXPECT_FALSE(acc.BlocoMComMovimento());
    EXPECT_TRUE(Linhas(acc).empty());
}

// Untaxed revenue alone: zero totals, one zero contribution line per
// contribution, no M205, the revenue registers after their chains. The zero
// line follows the layout of the period.
TEST(BlocoM, SoReceitaSemContribuicaoNosDoisLeiautes) {
    TListaErros erros;
    TAcumuladoresM acc(ParamsSemConta("1"));
    acc.AcumularReceitaSemContribuicao(erros, "1", 'P', "06", "101", "Alíquota zero", V("10,005"));
    acc.AcumularReceitaSemContribuicao(erros, "1", 'P', "06", "102", "Outra", V("20,004"));
    acc.AcumularReceitaSemContribuicao(erros, "2", 'P', "07", "999", "Isenta", V("5"));
    acc.AcumularReceitaSemContribuicao(erros, "1", 'C', "06", "101", "Alíquota zero", V("10"));
    const std::string zeros = "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";
    // The total is the sum of its written details: 10,01 + 20,00.
    const std::vector<std::string> depois2019 = {
        "|M200|" + zeros,
        "|M210|01|0,00|0,00|0,00|0,00|0,00|0,0000|||0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M400|06|30,01||Outra|",
        "|M410|101|10,01||Alíquota zero|",
        "|M410|102|20,00||Outra|",
        "|M400|07|5,00||Isenta|",
        "|M410|999|5,00||Isenta|",
        "|M600|" + zeros,
        "|M610|01|0,00|0,00|0,00|0,00|0,00|0,0000|||0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M800|06|10,00||Alíquota zero|",
        "|M810|101|10,00||Alíquota zero|",
    };
    EXPECT_EQ(Linhas(acc), depois2019);

    std::vector<std::string> ate2018 = depois2019;
    ate2018[1] = "|M210|01|0,00|0,00|0,0000|||0,00|0,00|0,00|0,00|0,00|0,00|";
    ate2018[8] = "|M610|01|0,00|0,00|0,0000|||0,00|0,00|0,00|0,00|0,00|0,00|";
    EXPECT_EQ(Linhas(acc, {"691201", "585601", 4}), ate2018);
}

// M410/M810 are kept per nature of the revenue and account, each with the
// account of the lines it sums; M400/M800 carry the principal account of
// their details: the largest revenue, on a tie the first in code order.
TEST(BlocoM, ReceitaSemContribuicaoPorContaEContaPrincipal) {
    TListaErros erros;
    TAcumuladoresM acc(ParamsSemConta("1"));
    for (char pc : {'P', 'C'}) {
        acc.AcumularReceitaSemContribuicao(erros, "1", pc, "06", "101", "A", V("10"), "3.1.02");
        acc.AcumularReceitaSemContribuicao(erros, "2", pc, "06", "101", "A", V("20"), "3.1.01");
        acc.AcumularReceitaSemContribuicao(erros, "3", pc, "06", "101", "A", V("10"), "3.1.01");
        acc.AcumularReceitaSemContribuicao(erros, "4", pc, "06", "102", "B", V("15"), "3.1.02");
        acc.AcumularReceitaSemContribuicao(erros, "5", pc, "07", "999", "X", V("5"), "3.1.09");
        acc.AcumularReceitaSemContribuicao(erros, "6", pc, "07", "999", "X", V("5"), "3.1.08");
    }
    std::vector<std::string> linhas;
    for (const std::string& l : Linhas(acc))
        if (l.starts_with("|M4") || l.starts_with("|M8")) linhas.push_back(l);
    // 3.1.01 sums 30,00 against 25,00 of 3.1.02 under CST 06; under 07 the two
    // accounts tie and 3.1.08 comes first.
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "|M400|06|55,00|3.1.01|B|",
                          "|M410|101|30,00|3.1.01|A|",
                          "|M410|101|10,00|3.1.02|A|",
                          "|M410|102|15,00|3.1.02|B|",
                          "|M400|07|10,00|3.1.08|X|",
                          "|M410|999|5,00|3.1.08|X|",
                          "|M410|999|5,00|3.1.09|X|",
                          "|M800|06|55,00|3.1.01|B|",
                          "|M810|101|30,00|3.1.01|A|",
                          "|M810|101|10,00|3.1.02|A|",
                          "|M810|102|15,00|3.1.02|B|",
                          "|M800|07|10,00|3.1.08|X|",
                          "|M810|999|5,00|3.1.08|X|",
                          "|M810|999|5,00|3.1.09|X|",
                      }));
    EXPECT_TRUE(erros.empty());
}

// The worked example of the deduction: a PIS contribution of 100,00 and
// credits of 30,00 (rate 0,65, CST 50) and 90,00 (rate 1,65, CST 51: code
// 201). The first credit is deducted whole; the second deducts the 70,00
// left and keeps 20,00. The credits are the bases × rate, whatever the
// documents' own amounts.
TEST(BlocoM, CreditoEsgotaAContribuicao) {
    TAcumuladoresM acc(ParamsSemConta("1"));
    C170(acc, "1,6500", "100,00", "7,6000", "460,61", "6060,61");
    acc.AcumularCredito('P', "02", "51", V("1,65"), V("5454,55"));
    acc.AcumularCredito('P', "01", "50", V("0,65"), V("4000"));
    acc.AcumularCredito('P', "01", "50", V("0,65"), V("615,38"));
    const std::vector<std::string> esperado = {
        "|M100|101|0|4615,38|0,65|||30,00|0,00|0,00|0,00|30,00|0|30,00|0,00|",
        "|M105|01|50|4615,38|0,00|4615,38|4615,38|0,00|0,00||",
        "|M100|201|0|5454,55|1,65|||90,00|0,00|0,00|0,00|90,00|1|70,00|20,00|",
        "|M105|02|51|5454,55|0,00|5454,55|5454,55|0,00|0,00||",
        "|M200|100,00|100,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M210|01|6060,61|6060,61|0,00|0,00|6060,61|1,6500|||100,00|0,00|0,00|0,00|0,00|100,00|",
        "|M600|460,61|0,00|0,00|460,61|0,00|0,00|460,61|0,00|0,00|0,00|0,00|460,61|",
        "|M605|08|585601|460,61|",
        "|M610|01|6060,61|6060,61|0,00|0,00|6060,61|7,6000|||460,61|0,00|0,00|0,00|0,00|460,61|",
    };
    EXPECT_EQ(Linhas(acc), esperado);
}

// PIS and COFINS deduct alike, each from its own non-cumulative
// contribution: credits that exhaust it (the rest stays as a balance, and
// nothing is left to pay) and credits smaller than it (deducted whole).
TEST(BlocoM, DeducaoDePisECofins) {
    struct Caso {
        const char* nome;
        const char* base;  // of the sales, at 1,65 / 7,60
        std::vector<std::string> m100, m500;
        std::string m200, m600;
    };
    // Credits: base 3000,00 at 1,65 (49,50) and 7,60 (228,00), and base
    // 1000,00 at 1,65 / 7,60 under CST 51 (code 201: 16,50 / 76,00).
    const Caso casos[] = {
        {"esgotam",
         "2000,00",  // PIS 33,00, COFINS 152,00
         {"|M100|101|0|3000,00|1,65|||49,50|0,00|0,00|0,00|49,50|1|33,00|16,50|",
          "|M100|201|0|1000,00|1,65|||16,50|0,00|0,00|0,00|16,50|1|0,00|16,50|"},
         {"|M500|101|0|3000,00|7,60|||228,00|0,00|0,00|0,00|228,00|1|152,00|76,00|",
          "|M500|201|0|1000,00|7,60|||76,00|0,00|0,00|0,00|76,00|1|0,00|76,00|"},
         "|M200|33,00|33,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
         "|M600|152,00|152,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"},
        {"naoEsgotam",
         "10000,00",  // PIS 165,00, COFINS 760,00
         {"|M100|101|0|3000,00|1,65|||49,50|0,00|0,00|0,00|49,50|0|49,50|0,00|",
          "|M100|201|0|1000,00|1,65|||16,50|0,00|0,00|0,00|16,50|0|16,50|0,00|"},
         {"|M500|101|0|3000,00|7,60|||228,00|0,00|0,00|0,00|228,00|0|228,00|0,00|",
          "|M500|201|0|1000,00|7,60|||76,00|0,00|0,00|0,00|76,00|0|76,00|0,00|"},
         "|M200|165,00|66,00|0,00|99,00|0,00|0,00|99,00|0,00|0,00|0,00|0,00|99,00|",
         "|M600|760,00|304,00|0,00|456,00|0,00|0,00|456,00|0,00|0,00|0,00|0,00|456,00|"},
        {"exatamente",
         "4000,00",  // PIS 66,00 = 49,50 + 16,50; COFINS 304,00 = 228,00 + 76,00
         {"|M100|101|0|3000,00|1,65|||49,50|0,00|0,00|0,00|49,50|0|49,50|0,00|",
          "|M100|201|0|1000,00|1,65|||16,50|0,00|0,00|0,00|16,50|0|16,50|0,00|"},
         {"|M500|101|0|3000,00|7,60|||228,00|0,00|0,00|0,00|228,00|0|228,00|0,00|",
          "|M500|201|0|1000,00|7,60|||76,00|0,00|0,00|0,00|76,00|0|76,00|0,00|"},
         "|M200|66,00|66,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
         "|M600|304,00|304,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TAcumuladoresM acc(ParamsSemConta("1"));
        const TValor base = V(c.base);
        C170(acc, "1,65", Arredondar(base * V("0,0165"), 2).Formatar(2).c_str(), "7,60",
             Arredondar(base * V("0,076"), 2).Formatar(2).c_str(), c.base);
        for (char t : {'P', 'C'}) {
            const TValor aliq = V(t == 'P' ? "1,65" : "7,6");
            acc.AcumularCredito(t, "02", "50", aliq, V("1000"));
            acc.AcumularCredito(t, "03", "50", aliq, V("2000"));
            acc.AcumularCredito(t, "02", "51", aliq, V("1000"));
        }
        const auto linhas = Linhas(acc);
        std::vector<std::string> m100, m500;
        std::string m200, m600;
        for (const auto& l : linhas) {
            if (l.starts_with("|M100|")) m100.push_back(l);
            if (l.starts_with("|M500|")) m500.push_back(l);
            if (l.starts_with("|M200|")) m200 = l;
            if (l.starts_with("|M600|")) m600 = l;
        }
        EXPECT_EQ(m100, c.m100);
        EXPECT_EQ(m500, c.m500);
        EXPECT_EQ(m200, c.m200);
        EXPECT_EQ(m600, c.m600);
    }
}

TEST(BlocoM, CreditoMenorQueAContribuicaoEDeduzidoInteiro) {
    TAcumuladoresM acc(ParamsSemConta("1"));
    C170(acc, "1,6500", "200,00", "7,6000", "921,21", "12121,21");
    acc.AcumularCredito('P', "01", "50", V("0,65"), V("4615,38"));
    acc.AcumularCredito('P', "02", "51", V("1,65"), V("5454,55"));
    const auto linhas = Linhas(acc);
    ASSERT_GE(linhas.size(), 6u);
    EXPECT_EQ(linhas[0], "|M100|101|0|4615,38|0,65|||30,00|0,00|0,00|0,00|30,00|0|30,00|0,00|");
    EXPECT_EQ(linhas[2], "|M100|201|0|5454,55|1,65|||90,00|0,00|0,00|0,00|90,00|0|90,00|0,00|");
    EXPECT_EQ(linhas[4], "|M200|200,00|120,00|0,00|80,00|0,00|0,00|80,00|0,00|0,00|0,00|0,00|80,00|");
    EXPECT_EQ(linhas[5], "|M205|08|691201|80,00|");
}

// The credit is its summed base × rate, rounded once per M100, whatever the
// documents' own amounts add up to: bases of 100,10, 100,10, 100,10 and 0,30
// at 1,65 % give 1,65 + 1,65 + 1,65 + 0,00 = 4,95 rounded one by one, while
// their sum 300,60 gives 4,9599 -> 4,96.
TEST(BlocoM, CreditoArredondadoUmaVezPorLinha) {
    TAcumuladoresM acc(ParamsSemConta("1"));
    for (int i = 0; i < 3; ++i) acc.AcumularCredito('P', "02", "50", V("1,65"), V("100,10"));
    acc.AcumularCredito('P', "02", "50", V("1,65"), V("0,30"));  // 0,00495: nothing alone
    const auto linhas = Linhas(acc);
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas[0], "|M100|101|0|300,60|1,65|||4,96|0,00|0,00|0,00|4,96|1|0,00|4,96|");
}

// Which regimes declare credits, and what is left to deduct from. In a run of
// both regimes the cumulative rate's contribution takes code 51, and the
// non-cumulative one 01, from which the credits are deducted.
TEST(BlocoM, CreditosPorRegime) {
    const struct {
        const char *incid, *tipo;
        bool m100;
        const char* m100Esperado;
        std::vector<std::string> m205;
    } casos[] = {
        // Non-cumulative: deducted from the 01 contribution.
        {"1", "1", true, "|M100|101|0|100,00|1,65|||1,65|0,00|0,00|0,00|1,65|0|1,65|0,00|", {"|M205|08|691201|8,35|"}},
        // Both regimes: the 0,65 sales are cumulative (51), nothing to deduct from.
        {"3", "2", true, "|M100|102|0|100,00|1,65|||1,65|0,00|0,00|0,00|1,65|1|0,00|1,65|", {"|M205|12|691201|10,00|"}},
        // Cumulative only: no credit registers, the block still has movement.
        {"2", "1", false, "", {"|M205|12|691201|10,00|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.incid);
        TAcumuladoresM acc(ParamsSemConta(c.incid, c.tipo));
        acc.AcumularCredito('P', "01", "50", V("1,65"), V("100"));
        C170(acc, "0,65", "10,00", "3", "46,15", "1538,46");
        const auto linhas = Linhas(acc);
        ASSERT_FALSE(linhas.empty());
        if (c.m100) {
            EXPECT_EQ(linhas[0], c.m100Esperado);
            EXPECT_EQ(linhas[1].substr(0, 6), "|M105|");
        } else {
            EXPECT_EQ(linhas[0].substr(0, 6), "|M200|");
        }
        std::vector<std::string> m205;
        for (const auto& l : linhas)
            if (l.starts_with("|M205|")) m205.push_back(l);
        EXPECT_EQ(m205, c.m205);
    }
}

// Both regimes with sales at both rates: the non-cumulative line (01) bears
// the credits, the cumulative one (51) is paid whole, and M205/M605 carry one
// line per field of M200/M600 that has an amount to pay.
TEST(BlocoM, OsDoisRegimesComDuasLinhasEDoisRecolhimentos) {
    TAcumuladoresM acc(ParamsSemConta("3"));
    C170(acc, "1,65", "16,50", "7,6", "76,00", "1000,00");
    C170(acc, "0,65", "6,50", "3", "30,00", "1000,00");
    acc.AcumularCredito('P', "02", "50", V("1,65"), V("600"));  // 9,90
    acc.AcumularCredito('C', "02", "50", V("7,60"), V("600"));  // 45,60
    const std::vector<std::string> esperado = {
        "|M100|101|0|600,00|1,65|||9,90|0,00|0,00|0,00|9,90|0|9,90|0,00|",
        "|M105|02|50|600,00|0,00|600,00|600,00|0,00|0,00||",
        "|M200|16,50|9,90|0,00|6,60|0,00|0,00|6,60|6,50|0,00|0,00|6,50|13,10|",
        "|M205|08|691201|6,60|",
        "|M205|12|691201|6,50|",
        "|M210|01|1000,00|1000,00|0,00|0,00|1000,00|1,6500|||16,50|0,00|0,00|0,00|0,00|16,50|",
        "|M210|51|1000,00|1000,00|0,00|0,00|1000,00|0,6500|||6,50|0,00|0,00|0,00|0,00|6,50|",
        "|M500|101|0|600,00|7,60|||45,60|0,00|0,00|0,00|45,60|0|45,60|0,00|",
        "|M505|02|50|600,00|0,00|600,00|600,00|0,00|0,00||",
        "|M600|76,00|45,60|0,00|30,40|0,00|0,00|30,40|30,00|0,00|0,00|30,00|60,40|",
        "|M605|08|585601|30,40|",
        "|M605|12|585601|30,00|",
        "|M610|01|1000,00|1000,00|0,00|0,00|1000,00|7,6000|||76,00|0,00|0,00|0,00|0,00|76,00|",
        "|M610|51|1000,00|1000,00|0,00|0,00|1000,00|3,0000|||30,00|0,00|0,00|0,00|0,00|30,00|",
    };
    EXPECT_EQ(Linhas(acc), esperado);
}

// M210/M610 have 13 fields up to layout 004 (2018) and 16 from 005 (2019:
// the base adjustments); either way VL_CONT_APUR is the line's base × rate, rounded
// once: 1000,30 × 1,65 % = 16,50495 -> 16,50 and × 7,6 % = 76,0228 -> 76,02,
// whatever the items' own amounts summed to (16,51 and 76,03 here).
TEST(BlocoM, ContribuicaoDaLinhaNosDoisLeiautes) {
    const struct {
        int codVer;
        std::size_t campos;
        std::size_t posApur;  // field number of VL_CONT_APUR (1 = REG)
        std::string m210, m610;
    } casos[] = {
        {4, 13, 8, "|M210|01|1000,30|1000,30|1,6500|||16,50|0,00|0,00|0,00|0,00|16,50|",
         "|M610|01|1000,30|1000,30|7,6000|||76,02|0,00|0,00|0,00|0,00|76,02|"},
        {5, 16, 11, "|M210|01|1000,30|1000,30|0,00|0,00|1000,30|1,6500|||16,50|0,00|0,00|0,00|0,00|16,50|",
         "|M610|01|1000,30|1000,30|0,00|0,00|1000,30|7,6000|||76,02|0,00|0,00|0,00|0,00|76,02|"},
        {6, 16, 11, "|M210|01|1000,30|1000,30|0,00|0,00|1000,30|1,6500|||16,50|0,00|0,00|0,00|0,00|16,50|",
         "|M610|01|1000,30|1000,30|0,00|0,00|1000,30|7,6000|||76,02|0,00|0,00|0,00|0,00|76,02|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campos);
        TAcumuladoresM acc(ParamsSemConta("1"));
        C170(acc, "1,65", "8,26", "7,6", "38,02", "500,30");
        C170(acc, "1,65", "8,25", "7,6", "38,01", "500,00");
        std::string m210, m610;
        for (const auto& l : Linhas(acc, {"691201", "585601", c.codVer})) {
            if (l.starts_with("|M210|")) m210 = l;
            if (l.starts_with("|M610|")) m610 = l;
        }
        EXPECT_EQ(m210, c.m210);
        EXPECT_EQ(m610, c.m610);
        EXPECT_EQ(std::count(m210.begin(), m210.end(), '|'), static_cast<std::ptrdiff_t>(c.campos + 1));
        EXPECT_EQ(Campo(m210, static_cast<int>(c.posApur)), "16,50");
    }
}

// The credit control of Block 1: one 1100 / 1500 per credit code exactly
// when its credits are not wholly deducted, the lines of one code (several
// rates) summed; refund and compensation fields empty for 1xx codes, zero for
// 2xx and 3xx.
TEST(ControleCreditos, PresenteSoComSaldo) {
    struct Caso {
        const char* nome;
        const char* vendas;  // base of the sales at 1,65 / 7,60
        std::vector<std::string> esperado;
    };
    // Credits: code 101 at 1,65 (base 1000: 16,50) and at 0,65 (base 1000:
    // 6,50), code 301 at 1,65 (base 200: 3,30); COFINS 101 at 7,60 (76,00).
    const Caso casos[] = {
        {"semVendas",
         "0",
         {"|1100|032024|01||101|23,00|0,00|23,00|0,00|||23,00|0,00|||0,00|0,00|23,00|",
          "|1100|032024|01||301|3,30|0,00|3,30|0,00|0,00|0,00|3,30|0,00|0,00|0,00|0,00|0,00|3,30|",
          "|1500|032024|01||101|76,00|0,00|76,00|0,00|||76,00|0,00|||0,00|0,00|76,00|"}},
        // PIS 16,50: the 0,65 line (6,50) first, then 10,00 of the 1,65 line.
        {"parte",
         "1000,00",
         {"|1100|032024|01||101|23,00|0,00|23,00|0,00|||23,00|16,50|||0,00|0,00|6,50|",
          "|1100|032024|01||301|3,30|0,00|3,30|0,00|0,00|0,00|3,30|0,00|0,00|0,00|0,00|0,00|3,30|"}},
        {"tudo", "100000,00", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TAcumuladoresM acc(ParamsSemConta("1"));
        if (V(c.vendas) > TValor{}) {
            const TValor base = V(c.vendas);
            C170(acc, "1,65", Arredondar(base * V("0,0165"), 2).Formatar(2).c_str(), "7,6",
                 Arredondar(base * V("0,076"), 2).Formatar(2).c_str(), c.vendas);
        }
        acc.AcumularCredito('P', "02", "50", V("1,65"), V("1000"));
        acc.AcumularCredito('P', "02", "53", V("0,65"), V("1000"));
        acc.AcumularCredito('P', "02", "52", V("1,65"), V("200"));
        acc.AcumularCredito('C', "02", "50", V("7,6"), V("1000"));
        std::vector<std::string> linhas;
        for (const auto& r : RegistrosControleCreditos(acc, FazerDia(2024, 3, 1))) linhas.push_back(MontarLinha(r));
        EXPECT_EQ(linhas, c.esperado);
    }
    // Only the regimes with credits carry them.
    TAcumuladoresM cumulativo(ParamsSemConta("2"));
    cumulativo.AcumularCredito('P', "02", "50", V("1,65"), V("1000"));
    EXPECT_TRUE(RegistrosControleCreditos(cumulativo, FazerDia(2024, 3, 1)).empty());
}

TEST(BlocoM, LinhasPorAliquotaNaOrdemDoIndiceComSeusAjustes) {
    TAcumuladoresM acc(ParamsSemConta("1"));
    C170(acc, "1,6500", "16,50", "7,6000", "76,00", "1000,00");
    C170(acc, "0,6500", "6,50", "3,0000", "30,00", "1000,00");
    const DataHora dia = FazerDataHora(FazerDia(2024, 3, 12));
    acc.AcumularDevolucao('P', "77", 3, dia, V("1,65"), V("1,65"));
    acc.AcumularDevolucao('P', "78", 4, dia, V("0,65"), V("10"));  // more than the line's contribution
    acc.AcumularDevolucao('C', "77", 3, dia, V("7,6"), V("7,60"));
    const auto linhas = Linhas(acc);
    const std::vector<std::string> pis = {
        "|M200|14,85|0,00|0,00|14,85|0,00|0,00|14,85|0,00|0,00|0,00|0,00|14,85|",
        "|M205|08|691201|14,85|",
        "|M210|01|1000,00|1000,00|0,00|0,00|1000,00|0,6500|||6,50|0,00|10,00|0,00|0,00|0,00|",
        "|M220|0|10,00|06|78|DEVOLUCAO DE VENDAS|12032024|",
        "|M210|01|1000,00|1000,00|0,00|0,00|1000,00|1,6500|||16,50|0,00|1,65|0,00|0,00|14,85|",
        "|M220|0|1,65|06|77|DEVOLUCAO DE VENDAS|12032024|",
    };
    ASSERT_GE(linhas.size(), pis.size());
    EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 6), pis);
    const std::vector<std::string> cofins = {
        "|M600|98,40|0,00|0,00|98,40|0,00|0,00|98,40|0,00|0,00|0,00|0,00|98,40|",
        "|M605|08|585601|98,40|",
        "|M610|01|1000,00|1000,00|0,00|0,00|1000,00|3,0000|||30,00|0,00|0,00|0,00|0,00|30,00|",
        "|M610|01|1000,00|1000,00|0,00|0,00|1000,00|7,6000|||76,00|0,00|7,60|0,00|0,00|68,40|",
        "|M620|0|7,60|06|77|DEVOLUCAO DE VENDAS|12032024|",
    };
    EXPECT_EQ(std::vector<std::string>(linhas.begin() + 6, linhas.end()), cofins);
}

TEST(BlocoM, SoDevolucoesSemValorPositivoDaoAjusteSobLinhaZerada) {
    TAcumuladoresM acc(ParamsSemConta("1"));
    acc.AcumularDevolucao('P', "90", 5, FazerDataHora(FazerDia(2024, 3, 2)), V("1,65"), V("0"));
    const auto linhas = Linhas(acc);
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[1], "|M210|01|0,00|0,00|0,00|0,00|0,00|1,6500|||0,00|0,00|0,00|0,00|0,00|0,00|");
    EXPECT_EQ(linhas[2], "|M220|0|0,00|06|90|DEVOLUCAO DE VENDAS|02032024|");
    EXPECT_EQ(linhas[3].substr(0, 6), "|M600|");
    EXPECT_EQ(linhas[4], "|M610|01|0,00|0,00|0,00|0,00|0,00|0,0000|||0,00|0,00|0,00|0,00|0,00|0,00|");
}

TEST(TotalizarContribuicao, CodigosPorLista) {
    const struct {
        const char* cod;
        const char *nc, *cum;
    } casos[] = {{"01", "1,00", "0"}, {"04", "1,00", "0"}, {"32", "1,00", "0"}, {"71", "1,00", "0"},
                 {"31", "0", "1,00"}, {"54", "0", "1,00"}, {"72", "0", "1,00"}, {"70", "0", "0"},
                 {"99", "0", "0"},    {"", "0", "0"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cod);
        std::map<std::tuple<std::string, TValor>, TLinhaContribuicao> linhas;
        linhas[{c.cod, V("1")}] = {c.cod, V("1"), V("100"), V("100"), {}};  // contribution 100 × 1 % = 1,00
        const TTotalContribuicao t = TotalizarContribuicao(linhas);
        EXPECT_EQ(t.VL_TOT_CONT_NC_PER, V(c.nc));
        EXPECT_EQ(t.VL_TOT_CONT_CUM_PER, V(c.cum));
        EXPECT_EQ(t.VL_TOT_CONT_REC, V(c.nc) + V(c.cum));
    }
}

// Whatever the number of lines and however their amounts fall, M200 shows
// the sum of the VL_CONT_PER its M210 lines show (and M600 of its M610).
TEST(BlocoM, TotalIgualASomaDasLinhasEscritas) {
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        TAcumuladoresM acc(ParamsSemConta("1"));
        for (int i = 0; i < n; ++i) {
            // Rates 1,0001 to 1,0040 on bases of 100,50 and up: contributions
            // with parts of a cent, and half-cent reductions on some lines.
            const TValor aliq = TValor::Unidades(10000 + i + 1, 4);
            const std::string vl = TValor::Unidades(1005 + 10 * i, 3).Formatar(3);
            const std::string base = TValor::Unidades(10050 + 1000 * i, 2).Formatar(2);
            TRegistroEFD r;
            AtribuirValor(r, "CST_PIS", "01");
            AtribuirValor(r, "VL_BC_PIS", base);
            AtribuirValor(r, "ALIQ_PIS", aliq.Formatar(4));
            AtribuirValor(r, "VL_PIS", vl);
            AtribuirValor(r, "CST_COFINS", "01");
            AtribuirValor(r, "VL_BC_COFINS", base);
            AtribuirValor(r, "ALIQ_COFINS", aliq.Formatar(4));
            AtribuirValor(r, "VL_COFINS", vl);
            acc.AcumularContribuicaoC170(r);
            if (i % 3 == 0) acc.AcumularDevolucao('P', std::to_string(i), i, {}, aliq, TValor::Unidades(335, 3));
        }
        for (const char* par : {"M2", "M6"}) {
            TValor soma;
            std::string total;
            for (const auto& l : Linhas(acc)) {
                if (l.substr(1, 4) == std::string(par) + "00") total = Campo(l, 2);
                if (l.substr(1, 4) == std::string(par) + "10") soma += V(Campo(l, 16).c_str());
            }
            EXPECT_EQ(total, soma.Formatar(2)) << par;
        }
    }
}

}  // namespace
}  // namespace sped
