#include <gtest/gtest.h>

#include "blockm/Acumuladores.h"
#include "blockm/ApuracaoM.h"
#include "framework/ListaErros.h"

namespace sped {
namespace {

TValor V(const char* t) { return *TValor::Ler(t); }

TParametrosAcumulacao Params(const char* incid, const char* tipo = "1") {
    return {incid, tipo, FazerDia(2024, 3, 1), FazerDia(2024, 3, 31), ""};
}

const TOpcoesBlocoM kOpcoes{"691201", "585601", false};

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
    TAcumuladoresM acc(Params("1"));
    acc.AcumularCredito("01", "70", V("1,65"), V("100"), V("1,65"));
    acc.AcumularReceitaSemContribuicao(erros, "1", 'P', "06", "", "", V("10"));
    EXPECT_FALSE(acc.BlocoMComMovimento());
    EXPECT_TRUE(Linhas(acc).empty());
}

// Untaxed revenue alone: zero totals, one zero contribution line per
// contribution, no M205, the revenue registers after their chains. The zero
// line follows the layout of the period.
TEST(BlocoM, SoReceitaSemContribuicaoNosDoisLeiautes) {
    TListaErros erros;
    TAcumuladoresM acc(Params("1"));
    acc.AcumularReceitaSemContribuicao(erros, "1", 'P', "06", "101", "Alíquota zero", V("10,005"));
    acc.AcumularReceitaSemContribuicao(erros, "1", 'P', "06", "102", "Outra", V("20,004"));
    acc.AcumularReceitaSemContribuicao(erros, "2", 'P', "07", "999", "Isenta", V("5"));
    acc.AcumularReceitaSemContribuicao(erros, "1", 'C', "06", "101", "Alíquota zero", V("10"));
    const std::string zeros = "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";
    // The total is the sum of its written details: 10,01 + 20,00.
    const std::vector<std::string> depois2019 = {
        "|M200|" + zeros,
        "|M210|01|0,00|0,00|0,00|0,00|0,00|0,0000|0,000||0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M400|06|30,01||Outra|",
        "|M410|101|10,01||Alíquota zero|",
        "|M410|102|20,00||Outra|",
        "|M400|07|5,00||Isenta|",
        "|M410|999|5,00||Isenta|",
        "|M600|" + zeros,
        "|M610|01|0,00|0,00|0,00|0,00|0,00|0,0000|0,000||0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M800|06|10,00||Alíquota zero|",
        "|M810|101|10,00||Alíquota zero|",
    };
    EXPECT_EQ(Linhas(acc), depois2019);

    std::vector<std::string> ate2018 = depois2019;
    ate2018[1] = "|M210|01|0,00|0,00|0,0000|0,000||0,00|0,00|0,00|0,00|0,00|0,00|";
    ate2018[8] = "|M610|01|0,00|0,00|0,0000|0,000||0,00|0,00|0,00|0,00|0,00|0,00|";
    EXPECT_EQ(Linhas(acc, {"691201", "585601", true}), ate2018);
}

// M410/M810 are kept per nature of the revenue and account, each with the
// account of the lines it sums; M400/M800 carry the principal account of
// their details: the largest revenue, on a tie the first in code order.
TEST(BlocoM, ReceitaSemContribuicaoPorContaEContaPrincipal) {
    TListaErros erros;
    TAcumuladoresM acc(Params("1"));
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
// credits of 30,00 (rate 0,65) and 90,00 (rate 1,65). The first credit is
// deducted whole; the second deducts the 70,00 left and keeps 20,00.
TEST(BlocoM, CreditoEsgotaAContribuicao) {
    TAcumuladoresM acc(Params("1"));
    C170(acc, "1,6500", "100,00", "7,6000", "460,61", "6060,61");
    acc.AcumularCredito("02", "51", V("1,65"), V("5454,55"), V("90"));
    acc.AcumularCredito("01", "50", V("0,65"), V("4000"), V("26"));
    acc.AcumularCredito("01", "50", V("0,65"), V("615,38"), V("4"));
    const std::vector<std::string> esperado = {
        "|M100|101|0|4615,38|0,65|0,00|0,00|30,00|0,00|0,00|0,00|30,00|0|30,00|0,00|",
        "|M105|01|50|4615,38|0,00|4615,38|4615,38|0,00|0,00||",
        "|M100|101|0|5454,55|1,65|0,00|0,00|90,00|0,00|0,00|0,00|90,00|1|70,00|20,00|",
        "|M105|02|51|5454,55|0,00|5454,55|5454,55|0,00|0,00||",
        "|M200|100,00|100,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M210|01|6060,61|6060,61|0,00|0,00|6060,61|1,6500|0,000||100,00|0,00|0,00|0,00|0,00|100,00|",
        "|M600|460,61|0,00|0,00|460,61|0,00|0,00|460,61|0,00|0,00|0,00|0,00|460,61|",
        "|M605|08|585601|460,61|",
        "|M610|01|6060,61|6060,61|0,00|0,00|6060,61|7,6000|0,000||460,61|0,00|0,00|0,00|0,00|460,61|",
    };
    EXPECT_EQ(Linhas(acc), esperado);
}

TEST(BlocoM, CreditoMenorQueAContribuicaoEDeduzidoInteiro) {
    TAcumuladoresM acc(Params("1"));
    C170(acc, "1,6500", "200,00", "7,6000", "921,21", "12121,21");
    acc.AcumularCredito("01", "50", V("0,65"), V("4615,38"), V("30"));
    acc.AcumularCredito("02", "51", V("1,65"), V("5454,55"), V("90"));
    const auto linhas = Linhas(acc);
    ASSERT_GE(linhas.size(), 6u);
    EXPECT_EQ(linhas[0], "|M100|101|0|4615,38|0,65|0,00|0,00|30,00|0,00|0,00|0,00|30,00|0|30,00|0,00|");
    EXPECT_EQ(linhas[2], "|M100|101|0|5454,55|1,65|0,00|0,00|90,00|0,00|0,00|0,00|90,00|0|90,00|0,00|");
    EXPECT_EQ(linhas[4], "|M200|200,00|120,00|0,00|80,00|0,00|0,00|80,00|0,00|0,00|0,00|0,00|80,00|");
    EXPECT_EQ(linhas[5], "|M205|08|691201|80,00|");
}

// Which regimes declare credits, and what is left to deduct from.
TEST(BlocoM, CreditosPorRegime) {
    const struct {
        const char *incid, *tipo;
        bool m100;
        const char* m100Esperado;
        const char* m205;
    } casos[] = {
        // Non-cumulative: deducted from the 01 contribution.
        {"1", "1", true, "|M100|101|0|100,00|1,65|0,00|0,00|1,65|0,00|0,00|0,00|1,65|0|1,65|0,00|",
         "|M205|08|691201|8,35|"},
        // Both regimes: a 51 contribution is cumulative, nothing is deducted.
        {"3", "2", true, "|M100|102|0|100,00|1,65|0,00|0,00|1,65|0,00|0,00|0,00|1,65|1|0,00|1,65|",
         "|M205|12|691201|10,00|"},
        // Cumulative only: no credit registers, the block still has movement.
        {"2", "1", false, "", "|M205|12|691201|10,00|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.incid);
        TAcumuladoresM acc(Params(c.incid, c.tipo));
        acc.AcumularCredito("01", "50", V("1,65"), V("100"), V("1,65"));
        C170(acc, "0,65", "10,00", "3", "46,15", "1538,46");
        const auto linhas = Linhas(acc);
        ASSERT_FALSE(linhas.empty());
        if (c.m100) {
            EXPECT_EQ(linhas[0], c.m100Esperado);
            EXPECT_EQ(linhas[1].substr(0, 6), "|M105|");
        } else {
            EXPECT_EQ(linhas[0].substr(0, 6), "|M200|");
        }
        EXPECT_NE(std::find(linhas.begin(), linhas.end(), c.m205), linhas.end());
    }
}

TEST(BlocoM, LinhasPorAliquotaNaOrdemDoIndiceComSeusAjustes) {
    TAcumuladoresM acc(Params("1"));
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
        "|M210|01|1000,00|1000,00|0,00|0,00|1000,00|0,6500|0,000||6,50|0,00|10,00|0,00|0,00|0,00|",
        "|M220|0|10,00|06|78|DEVOLUCAO DE VENDAS|12032024|",
        "|M210|01|1000,00|1000,00|0,00|0,00|1000,00|1,6500|0,000||16,50|0,00|1,65|0,00|0,00|14,85|",
        "|M220|0|1,65|06|77|DEVOLUCAO DE VENDAS|12032024|",
    };
    ASSERT_GE(linhas.size(), pis.size());
    EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 6), pis);
    const std::vector<std::string> cofins = {
        "|M600|98,40|0,00|0,00|98,40|0,00|0,00|98,40|0,00|0,00|0,00|0,00|98,40|",
        "|M605|08|585601|98,40|",
        "|M610|01|1000,00|1000,00|0,00|0,00|1000,00|3,0000|0,000||30,00|0,00|0,00|0,00|0,00|30,00|",
        "|M610|01|1000,00|1000,00|0,00|0,00|1000,00|7,6000|0,000||76,00|0,00|7,60|0,00|0,00|68,40|",
        "|M620|0|7,60|06|77|DEVOLUCAO DE VENDAS|12032024|",
    };
    EXPECT_EQ(std::vector<std::string>(linhas.begin() + 6, linhas.end()), cofins);
}

TEST(BlocoM, SoDevolucoesSemValorPositivoDaoAjusteSobLinhaZerada) {
    TAcumuladoresM acc(Params("1"));
    acc.AcumularDevolucao('P', "90", 5, FazerDataHora(FazerDia(2024, 3, 2)), V("1,65"), V("0"));
    const auto linhas = Linhas(acc);
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[1], "|M210|01|0,00|0,00|0,00|0,00|0,00|1,6500|0,000||0,00|0,00|0,00|0,00|0,00|0,00|");
    EXPECT_EQ(linhas[2], "|M220|0|0,00|06|90|DEVOLUCAO DE VENDAS|02032024|");
    EXPECT_EQ(linhas[3].substr(0, 6), "|M600|");
    EXPECT_EQ(linhas[4], "|M610|01|0,00|0,00|0,00|0,00|0,00|0,0000|0,000||0,00|0,00|0,00|0,00|0,00|0,00|");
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
        linhas[{c.cod, V("1")}] = {c.cod, V("1"), V("100"), V("100"), V("1"), {}};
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
        TAcumuladoresM acc(Params("1"));
        for (int i = 0; i < n; ++i) {
            // Rates 1,0001 to 1,0040; contributions with a half cent, and
            // half-cent reductions on some lines.
            const TValor aliq = TValor::Unidades(10000 + i + 1, 4);
            const std::string vl = TValor::Unidades(1005 + 10 * i, 3).Formatar(3);
            TRegistroEFD r;
            AtribuirValor(r, "CST_PIS", "01");
            AtribuirValor(r, "ALIQ_PIS", aliq.Formatar(4));
            AtribuirValor(r, "VL_PIS", vl);
            AtribuirValor(r, "CST_COFINS", "01");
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
