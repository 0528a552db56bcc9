// The rules shared by the invoice steps, on values alone.
#include <gtest/gtest.h>

#include "app/Caches.h"
#include "app/Parametros.h"
#include "blockc/RegrasDocumento.h"
#include "framework/Formatacao.h"

namespace sped {
namespace {

TValor V(const char* t) { return *TValor::Ler(t); }

TEST(RegrasDocumento, SituacaoDoDocumentoPrimeiraLinhaQueServe) {
    struct Caso {
        TDadosSituacao nota;
        const char* esperado;
    };
    const Caso casos[] = {
        {{"C", "I", "102", "1", "", V("100")}, "05"},
        {{"C", "N", "101", "1", "", V("100")}, "02"},
        {{"N", "", "100", "1", "", V("100")}, "04"},
        {{"S", "", "302", "1", "", V("100")}, "04"},
        {{"S", "", "205", "2", "", V("100")}, "04"},
        {{"S", "", "100", "2", "11222333000181", V("0")}, "06"},
        {{"S", "", "100", "1", "11222333000181", V("0")}, "08"},
        // The recipient's CNPJ is compared as stored: punctuated, it is another text.
        {{"S", "", "100", "1", "11.222.333/0001-81", V("0")}, "00"},
        {{"S", "", "100", "1", "11222333000181", V("10")}, "00"},
        {{"A", "", "100", "1", "", V("10")}, "08"},
        {{"S", "", "100", "1", "", V("10")}, "00"},
        {{"E", "", "100", "1", "", V("10")}, "00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SituacaoDocumento(c.nota, "11.222.333/0001-81"), c.esperado)
            << c.nota.TPNOTA << "/" << c.nota.SITUACAO << "/" << c.nota.CODSTATUS_NFE;
}

TEST(RegrasDocumento, SerieComTresDigitosPorModeloParametroEInstalacao) {
    TParametros p;
    p.DATA_INI = FazerDia(2018, 6, 1);
    EXPECT_FALSE(SerieComTresDigitos("55", false, p, ""));
    EXPECT_TRUE(SerieComTresDigitos("55", false, p, "MERAN_TOSKO"));
    EXPECT_TRUE(SerieComTresDigitos("65", false, p, "OLMEDRA"));
    EXPECT_FALSE(SerieComTresDigitos("01", false, p, "OLMEDRA"));
    EXPECT_FALSE(SerieComTresDigitos("56", false, p, "OLMEDRA"));
    EXPECT_FALSE(SerieComTresDigitos("", false, p, "OLMEDRA"));
    p.DATA_INI = FazerDia(2018, 5, 1);
    EXPECT_FALSE(SerieComTresDigitos("55", false, p, "MERAN_TOSKO"));
    EXPECT_TRUE(SerieComTresDigitos("57", false, p, "FENIRO"));
    p.DATA_INI = FazerDia(2017, 10, 1);
    EXPECT_FALSE(SerieComTresDigitos("57", false, p, "FENIRO"));
    EXPECT_TRUE(SerieComTresDigitos("67", false, p, "VIRSO"));
    p.SERIE_DOCTO_3_DIGITOS = true;
    EXPECT_TRUE(SerieComTresDigitos("55", false, p, ""));
    EXPECT_FALSE(SerieComTresDigitos("01", false, p, ""));
}

// The NF-e and NFC-e the company issues itself take three digits whatever the
// parameter and the period; what others issue keeps the rule above.
TEST(RegrasDocumento, SerieComTresDigitosNaNotaEletronicaPropria) {
    TParametros p;
    p.DATA_INI = FazerDia(2012, 6, 1);
    EXPECT_TRUE(SerieComTresDigitos("55", true, p, ""));
    EXPECT_TRUE(SerieComTresDigitos("65", true, p, ""));
    EXPECT_FALSE(SerieComTresDigitos("55", false, p, ""));
    EXPECT_FALSE(SerieComTresDigitos("57", true, p, ""));
    EXPECT_FALSE(SerieComTresDigitos("01", true, p, ""));
}

TEST(RegrasDocumento, IndicadoresDePagamentoEFrete) {
    const Dia depois = FazerDia(2012, 7, 1), antes = FazerDia(2012, 6, 1);
    EXPECT_EQ(IndicadorPagamento("A VISTA", "1", 0, depois), "1");  // the electronic invoice's own wins
    EXPECT_EQ(IndicadorPagamento("PGTO A VISTA", "", 3, depois), "0");
    EXPECT_EQ(IndicadorPagamento("CONTRA APRESENTACAO", "", 0, depois), "1");
    EXPECT_EQ(IndicadorPagamento("30 DD", "", 1, depois), "1");
    EXPECT_EQ(IndicadorPagamento("30 DD", "", 0, depois), "2");
    EXPECT_EQ(IndicadorPagamento("30 DD", "", 0, antes), "9");
    EXPECT_EQ(IndicadorPagamento("a vista", "", 0, depois), "2");  // the test is case-sensitive

    const std::pair<const char*, const char*> fretes[] = {{"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"},
                                                          {"5", "4"}, {"9", "9"}, {"0", "0"}, {"", ""}};
    for (const auto& [tp, ind] : fretes) EXPECT_EQ(IndicadorFrete(tp), ind) << tp;
}

TEST(RegrasDocumento, CfopGeraReceitaEContaDoCfop) {
    TCaches caches;
    auto cfop = [&](const char* cod, const char* receita, const char* conta) {
        TCFOP& c = caches.cdsCFOP[{1, cod}];
        c.FILIAL_CF = 1;
        c.CFOP_CF = cod;
        c.OPERACAO_GERA_RECEITA_CF = receita;
        c.CODCONTAB_SPED_CF = conta;
        caches.cfopPorCodigo[cod] = &c;
    };
    cfop("5949", "S", "");
    cfop("5202", "N", "3.9.01");
    cfop("5101", "", "3.1.01");
    EXPECT_TRUE(CfopGeraReceita(caches, "5949"));   // the table says so
    EXPECT_FALSE(CfopGeraReceita(caches, "5202"));  // the table says no
    EXPECT_TRUE(CfopGeraReceita(caches, "5101"));   // empty: by the second digit
    EXPECT_FALSE(CfopGeraReceita(caches, "6910"));  // not in the table: x9xx gives no revenue
    EXPECT_TRUE(CfopGeraReceita(caches, "7101"));
    EXPECT_TRUE(CfopGeraReceita(caches, ""));

    TParametros p;
    std::string conta = "1.1.01";
    ContaDoCfop(caches, p, "5202", conta);
    EXPECT_EQ(conta, "3.9.01");
    conta = "1.1.01";
    ContaDoCfop(caches, p, "5949", conta);  // the CFOP has no account: kept
    EXPECT_EQ(conta, "1.1.01");
    ContaDoCfop(caches, p, "6999", conta);  // unknown CFOP: kept
    EXPECT_EQ(conta, "1.1.01");
    p.CONSIDERAR_COD_CONT_CADASTRO = true;
    ContaDoCfop(caches, p, "5202", conta);  // the item's own account is kept
    EXPECT_EQ(conta, "1.1.01");
    conta = " ";
    ContaDoCfop(caches, p, "5202", conta);  // a blank one is not
    EXPECT_EQ(conta, "3.9.01");
}

TEST(RegrasDocumento, CstDoisDigitos) {
    const std::pair<const char*, const char*> casos[] = {
        {"101", "01"}, {"1", "1"}, {"01", "01"}, {"", ""}, {"0500", "00"}};
    for (const auto& [cst, esperado] : casos) EXPECT_EQ(CstDoisDigitos(cst), esperado) << cst;
}

TEST(RegrasDocumento, JanelaDeExclusaoDoIcmsIncluiAsDuasPontas) {
    TParametros p;
    EXPECT_FALSE(NaJanelaExclusaoIcms(p, FazerDia(2024, 3, 10)));
    p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 5));
    EXPECT_FALSE(NaJanelaExclusaoIcms(p, FazerDia(2024, 3, 10)));  // one end empty: off
    p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 20), 0, 0, 0);
    EXPECT_FALSE(NaJanelaExclusaoIcms(p, FazerDia(2024, 3, 4)));
    EXPECT_TRUE(NaJanelaExclusaoIcms(p, FazerDia(2024, 3, 5)));
    EXPECT_TRUE(NaJanelaExclusaoIcms(p, FazerDia(2024, 3, 20)));
    EXPECT_FALSE(NaJanelaExclusaoIcms(p, FazerDia(2024, 3, 21)));
    // A moment counts by its day, and so do ends stored with an hour: 10:00
    // on the last day (whose end reads 00:00) is inside, 08:00 on the first
    // day (whose start reads 15:00) too.
    p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 5), 15, 0, 0);
    const struct {
        DataHora momento;
        bool dentro;
    } momentos[] = {
        {FazerDataHora(FazerDia(2024, 3, 20), 10, 0, 0), true},
        {FazerDataHora(FazerDia(2024, 3, 20), 23, 59, 59), true},
        {FazerDataHora(FazerDia(2024, 3, 5), 8, 0, 0), true},
        {FazerDataHora(FazerDia(2024, 3, 21), 0, 0, 0), false},
        {FazerDataHora(FazerDia(2024, 3, 4), 23, 59, 59), false},
    };
    for (const auto& m : momentos) EXPECT_EQ(NaJanelaExclusaoIcms(p, m.momento), m.dentro) << FormatarData(m.momento);
}

TEST(RegrasDocumento, BaseEValorDaContribuicao) {
    // 820 × 1,65 / 100 = 13,53; 820,30 × 1,65 / 100 = 13,53495 -> 13,53; 0,30 × 1,65 / 100 = 0,00495 -> 0,00
    struct Caso {
        bool janela;
        const char *base, *icms, *aliq, *baseEsperada, *valorEsperado;
    };
    const Caso casos[] = {
        {true, "1000", "180", "1.65", "820,00", "13,53"},
        // Outside the window the whole value is the base, and the amount is
        // still computed on it (not taken as stored).
        {false, "1000", "180", "1.65", "1000,00", "16,50"},
        {false, "4142.32", "745.62", "1.65", "4142,32", "68,35"},
        {true, "1000", "180", "0", "820,00", "0,00"},  // no rate: nothing
        {true, "1000.30", "180", "1.65", "820,30", "13,53"},
        {true, "151.5", "0", "1", "151,50", "1,52"},     // 1,515: half away from zero
        {true, "-151.5", "0", "1", "-151,50", "-1,52"},  // and below zero too
    };
    for (const auto& c : casos) {
        const TValor base = BaseSemIcms(c.janela, V(c.icms), V(c.base));
        EXPECT_EQ(base.Formatar(2), c.baseEsperada) << c.base;
        EXPECT_EQ(ValorContribuicao(base, V(c.aliq)).Formatar(2), c.valorEsperado) << c.base << " " << c.aliq;
    }
}

// What a C170 writes: each base at two places only when its rate is above
// zero, each amount computed on the written base, so that VL = VL_BC × ALIQ
// / 100 holds on the line whatever the ERP stored.
TEST(RegrasDocumento, ContribuicoesDoItemSobreABaseEscrita) {
    struct Caso {
        const char *base, *aliqPis, *aliqCofins;
        const char *bcPis, *pis, *bcCofins, *cofins;
    };
    const Caso casos[] = {
        {"4142.32", "1.65", "7.6", "4142,32", "68,35", "4142,32", "314,82"},
        // A base with more places is written at two, and the amount is that
        // written base's: 100,005 -> 100,01; 100,01 × 1,65 % = 1,650165 -> 1,65.
        {"100.005", "1.65", "7.6", "100,01", "1,65", "100,01", "7,60"},
        {"1538.46", "0.65", "3", "1538,46", "10,00", "1538,46", "46,15"},
        {"200", "0", "7.6", "0,00", "0,00", "200,00", "15,20"},
        {"200", "0", "0", "0,00", "0,00", "0,00", "0,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.base);
        const TContribuicoesItem r = ContribuicoesItem(V(c.base), V(c.aliqPis), V(c.aliqCofins));
        EXPECT_EQ(r.VL_BC_PIS.Formatar(2), c.bcPis);
        EXPECT_EQ(r.VL_PIS.Formatar(2), c.pis);
        EXPECT_EQ(r.VL_BC_COFINS.Formatar(2), c.bcCofins);
        EXPECT_EQ(r.VL_COFINS.Formatar(2), c.cofins);
    }
}

// One cent either way is the validator's tolerance; more is reported.
TEST(RegrasDocumento, DivergenciaDeMaisDeUmCentavo) {
    const struct {
        const char *armazenado, *calculado;
        bool diverge;
    } casos[] = {{"68,35", "68,35", false}, {"68,36", "68,35", false}, {"68,34", "68,35", false},
                 {"68,37", "68,35", true},  {"60,00", "68,35", true},  {"68,351", "68,34", true},
                 {"0", "0,01", false},      {"-0,02", "0", true}};
    for (const auto& c : casos)
        EXPECT_EQ(DivergeDoCalculado(V(c.armazenado), V(c.calculado)), c.diverge)
            << c.armazenado << " / " << c.calculado;
}

TEST(RegrasDocumento, DezMilesimosArredondaParaOParMaisProximo) {
    EXPECT_EQ(ParaDezMilesimos(V("1.5")).unidades(), 15000);
    EXPECT_EQ(ParaDezMilesimos(V("0.00015")).unidades(), 2);
    EXPECT_EQ(ParaDezMilesimos(V("0.00025")).unidades(), 2);
    EXPECT_EQ(ParaDezMilesimos(V("0.000251")).unidades(), 3);
    EXPECT_EQ(ParaDezMilesimos(V("-0.00015")).unidades(), -2);
    EXPECT_EQ(ParaDezMilesimos(V("-0.00016")).unidades(), -2);
    EXPECT_EQ(ParaDezMilesimos(V("2.00004999")).unidades(), 20000);
}

TFigurasItem Figuras(const char* qtde, const char* qtdeReal, const char* preco, const char* prreal) {
    TFigurasItem f;
    f.QTDE = V(qtde);
    f.QTDE_REAL = V(qtdeReal);
    f.PRECO = V(preco);
    f.PRREAL = V(prreal);
    return f;
}

TEST(RegrasDocumento, QuantidadeValorEDescontoDoItem) {
    TFigurasItem f = Figuras("3", "1.5", "33.3333", "0");
    EXPECT_EQ(QuantidadeItem(f).Formatar(5), "1,50000");
    EXPECT_EQ(ValorItem(f).unidades(), 500000);  // 1,5 × 33,3333 = 49,99995 -> 50,0000 (tie to even)
    f.QTDE_REAL = V("0");
    EXPECT_EQ(QuantidadeItem(f).Formatar(5), "3,00000");
    f.VRDESCTO = V("1.10");
    f.VRDESCTO_SUFRAMA = V("2");
    f.VRDESCTO_SUF_PIS = V("0.33");
    f.VRDESCTO_SUF_COFINS = V("1.52");
    EXPECT_EQ(Valor2(DescontoItem(f)), "4,95");
}

TEST(RegrasDocumento, ValorDaReceitaDoItem) {
    // With a net value: net − IPI + ST, less the SUFRAMA discounts when the
    // gross (qty × price + IPI − discount) matches the net within 0,10.
    TFigurasItem f = Figuras("10", "0", "100", "1050");
    f.VRIPI = V("50");
    f.VALOR_ICMS_SUBST = V("30");
    f.VRDESCTO_SUFRAMA = V("70");
    f.VRDESCTO_SUF_PIS = V("6.5");
    f.VRDESCTO_SUF_COFINS = V("30");
    EXPECT_EQ(Valor2(ValorReceitaItem(f, false, {})), "923,50");  // 1050 − 50 + 30 − 106,50
    f.PRREAL = V("1049.95");                                      // still within 0,10 of 1050
    EXPECT_EQ(Valor2(ValorReceitaItem(f, false, {})), "923,45");
    f.PRREAL = V("943.50");  // the discounts are already out of the net value
    EXPECT_EQ(Valor2(ValorReceitaItem(f, false, {})), "923,50");

    // Without a net value: qty × price, or the complementary invoice's
    // merchandise, or the price, plus freight, insurance, expenses and IPI.
    TFigurasItem g = Figuras("2", "0", "100", "0");
    g.VRFRETE = V("10");
    g.VRSEGURO = V("1");
    g.VRDESPESA = V("2");
    g.VRIPI = V("5");
    g.VRDESCTO_SUF_PIS = V("3");
    EXPECT_EQ(Valor2(ValorReceitaItem(g, false, V("999"))), "215,00");
    TFigurasItem h = Figuras("0", "0", "0", "0");
    h.VRIPI = V("5");
    EXPECT_EQ(Valor2(ValorReceitaItem(h, true, V("300"))), "305,00");  // one-line complementary invoice
    EXPECT_EQ(Valor2(ValorReceitaItem(h, false, V("300"))), "5,00");   // two lines: its own figures only
    h.PRECO = V("40");
    EXPECT_EQ(Valor2(ValorReceitaItem(h, false, V("300"))), "45,00");  // no quantity: the price
}

}  // namespace
}  // namespace sped
