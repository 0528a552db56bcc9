/*
 * Tests ApurarBlocoP, which turns the Block P items gathered in a TAcumuladoresM into the P010,
 * P100 and P200 lines and the totals of one establishment. Each test fills fresh accumulators for
 * March 2024 through AcumularItemBlocoP. It then compares the lines that MontarLinha writes,
 * including how each line is rounded before the totals are added.
 */
#include "blockp1/ApuracaoP.h"

#include <gtest/gtest.h>

#include "framework/ListaErros.h"

namespace sped {
namespace {

// Dereferences the parse result unchecked, so only readable amounts may be passed.
TValor V(const char* t) { return *TValor::Ler(t); }

TAcumuladoresM Acumuladores() {
    // The account code given here is the one written near the end of each P100 line.
    return TAcumuladoresM({"1", "1", FazerDia(2024, 3, 1), FazerDia(2024, 3, 31), "3.1.01.001"});
}

// Revenue comes in ten-thousandths: 2'000'000 is 200,00 and 50 is 0,0050.
void Item(TAcumuladoresM& acc, TListaErros& erros, const char* ativ, const char* aliq, std::int64_t dezMilesimos) {
    TItemBlocoP i;
    i.cfopGeraReceita = true;
    i.ATIV_ECON_CONTPREV_PR = ativ;
    i.ALIQ_CONTPREV = V(aliq);
    i.DOCTO_NS = "10";
    i.ITEM_SA = "1";
    i.PROD_SA = "A";
    i.receita = TValor::DezMilesimos(dezMilesimos);
    acc.AcumularItemBlocoP(erros, i);
}

std::vector<std::string> Linhas(const TApuracaoP& ap) {
    std::vector<std::string> l;
    for (const auto& r : ap.registros) l.push_back(MontarLinha(r));
    return l;
}

TEST(ApurarBlocoP, DuasAtividadesComTotaisDoEstabelecimento) {
    TListaErros erros;
    TAcumuladoresM acc = Acumuladores();
    // Activity 20000002 gets 200,00 + 100,00 = 300,00 at 1 %, giving 3,00. Activity 10000001 gets
    // 100,00 at 2,5 %, giving 2,50. The total in P200 is 5,50.
    Item(acc, erros, "20000002", "1", 2'000'000);
    Item(acc, erros, "10000001", "2,5", 1'000'000);
    Item(acc, erros, "20000002", "1", 1'000'000);
    // The CNPJ is passed with punctuation and written in P010 as digits only. The P100 lines come
    // out in activity-code order, not in the order the items were added.
    const TApuracaoP ap = ApurarBlocoP(acc, "11.222.333/0001-81", "298504");
    const std::vector<std::string> esperado = {
        "|P010|11222333000181|",
        "|P100|01032024|31032024|400,00|10000001|100,00|0,00|100,00|2,5000|2,50|3.1.01.001||",
        "|P100|01032024|31032024|400,00|20000002|300,00|0,00|300,00|1,0000|3,00|3.1.01.001||",
        "|P200|032024|5,50|0,00|0,00|5,50|298504|",
    };
    EXPECT_EQ(Linhas(ap), esperado);
    EXPECT_EQ(ap.receitaEstabelecimento, V("400"));
    EXPECT_EQ(ap.receitaAtividades, V("400"));
    EXPECT_EQ(ap.contribuicao, V("5,50"));
    EXPECT_TRUE(erros.empty());
}

TEST(ApurarBlocoP, SemItensNaoTemRegistros) {
    TListaErros erros;
    TAcumuladoresM acc = Acumuladores();
    // An item with an empty activity code is reported as one error and leaves no lines and a zero
    // contribution.
    Item(acc, erros, "", "1", 1'000'000);
    const TApuracaoP ap = ApurarBlocoP(acc, "11222333000181", "298504");
    EXPECT_TRUE(ap.registros.empty());
    EXPECT_TRUE(ap.contribuicao.Zero());
    EXPECT_EQ(erros.size(), 1u);
}

// Each line is rounded to the written base first; the contribution comes from
// it, and the totals add the written line values.
TEST(ApurarBlocoP, ArredondaCadaLinhaAntesDeSomar) {
    const struct {
        std::int64_t receitaA, receitaB;
        const char *aliq, *contA, *contB, *total, *receitaTotal;
    } casos[] = {
        // 5,00 at 2,5 % = 0,125 -> 0,13 (half away from zero), twice.
        {50'000, 50'000, "2,5", "0,13", "0,13", "0,26", "10,00"},
        // 0,0050 + 0,0050: each written line is 0,01, so the total is 0,02.
        {50, 50, "100", "0,01", "0,01", "0,02", "0,02"},
        // 1,2345 -> 1,23; 3 % of it is 0,0369 -> 0,04.
        {12'345, 12'345, "3", "0,04", "0,04", "0,08", "2,46"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.contA);
        TListaErros erros;
        TAcumuladoresM acc = Acumuladores();
        Item(acc, erros, "1", c.aliq, c.receitaA);
        Item(acc, erros, "2", c.aliq, c.receitaB);
        const auto linhas = Linhas(ApurarBlocoP(acc, "11222333000181", "298504"));
        ASSERT_EQ(linhas.size(), 4u);
        // Returns the text after the n-th '|'. For example, n = 4 gives the fourth field of P100,
        // the establishment revenue, and n = 10 gives its contribution.
        auto campo = [](const std::string& l, int n) {
            std::size_t ini = 0;
            for (int i = 0; i < n; ++i) ini = l.find('|', ini) + 1;
            return l.substr(ini, l.find('|', ini) - ini);
        };
        // For the third case, 1,2345 is written as 1,23, and 3 % of 1,23 = 0,0369 rounds to 0,04.
        EXPECT_EQ(campo(linhas[1], 10), c.contA);
        EXPECT_EQ(campo(linhas[2], 10), c.contB);
        EXPECT_EQ(campo(linhas[1], 4), c.receitaTotal);
        // P200's fields 3 and 6 both carry the total contribution, the sum of the written P100
        // values.
        EXPECT_EQ(campo(linhas[3], 3), c.total);
        EXPECT_EQ(campo(linhas[3], 6), c.total);
    }
}

}  // namespace
}  // namespace sped
