// C170 of the outgoing lines and what the lines feed: Block M (through the
// store), the revenues without contribution, Block P and register 1011.
#include "SaidasTeste.h"
#include "blockm/ApuracaoM.h"

namespace sped::test {
namespace {

// Fixture for the outgoing lines. Its only addition sets the ICMS window through the run's
// parameters, so a test can place a line's date inside or outside it.
class ItensSaida : public SaidasTeste {
protected:
    // Stores both ends of the window in which a line's ICMS comes off its PIS/COFINS base, as
    // date-times. Call it before GerarSaidas so the lines inserted by the test are judged against
    // it.
    void Janela(Dia ini, Dia fim) {
        Dm().cdsParams.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(ini);
        Dm().cdsParams.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(fim);
    }
};

// One line with every optional column set, compared with the exact C170. VL_DESC 4,00 is
// VRDESCTO_SA 3 plus VRDESCTO_SUFRAMA_SA 1. PIS 16,50 and COFINS 76,00 are 1000,00 × 1,65 % and ×
// 7,60 %. The line is inserted before its invoice and is still found.
TEST_F(ItensSaida, C170ComTodosOsCampos) {
    Item(1, 1,
         {{"INFAD_SA", T("Pedido 55")},
          {"QTDE_REAL_SA", N("1.5")},
          {"PRECO_SA", N("666.6667")},
          {"VRDESCTO_SA", N("3")},
          {"VRDESCTO_SUFRAMA_SA", N("1")},
          {"CST_IPI_SA", T("050")},
          {"BASECALCIPI_SA", N("1000")},
          {"ALIQIPI_SA", N("5")},
          {"VRIPI_SA", N("50")},
          {"BASE_ICMS_SUBST_SA", N("200")},
          {"ALIQ_ICMS_SUBST_SA", N("18")},
          {"VALOR_ICMS_SUBST_SA", N("36")},
          {"CST_PIS_SA", T("101")},
          {"CST_COFINS_SA", T("1")}});
    Nota(1);
    // 1,5 × 666,6667 = 1000,00005 -> 1000,0000 (tie to even) -> 1000,00.
    EXPECT_EQ(GerarSaidas("C170"),
              (std::vector<std::string>{"|C170|1|1234|Pedido 55|1,50000|PC|1000,00|4,00|0|000|5101|000001|1000,00|"
                                        "18,00|180,00|200,00|18,00|36,00|0|50|999|1000,00|5,00|50,00|01|1000,00|1,65|||"
                                        "16,50|1|1000,00|7,60|||76,00|3.1.01|"}));
    // The single line yields exactly one 0400 and one 0190.
    EXPECT_EQ(Linhas("0400").size(), 1u);
    EXPECT_EQ(Linhas("0190").size(), 1u);
    // The line raises nothing but what its one-character COFINS situation is
    // (the fixture's establishment and chart of accounts are incomplete on
    // purpose, and say so under 0140 and 0500): "1" is not in the official
    // table, and no register of Block M takes its COFINS.
    const std::vector<std::string> esperados = {
        "NF saída num. 1 série 1 filial 1, item 1: C170 CST_COFINS \"1\" não está na tabela 4.3.4 (Código da Situação "
        "Tributária referente à Cofins).",
        "NF saída num. 1 série 1 filial 1, item 1: CST_COFINS \"1\" com COFINS de 76,00 e alíquota 7,60: nenhum "
        "registro do bloco M toma esse valor (M610 toma os CST 01 a 05, M800 as receitas sem alíquota); ele fica fora "
        "da apuração."};
    // The comparison is exact, so an extra C170 message or a change in their order fails here.
    EXPECT_EQ(Erros("C170"), esperados);
    // Any error under a register other than 0140, 0500 and C170 fails the test, so the line may
    // raise nothing else.
    for (const auto& e : Dm().cdsErros.erros())
        if (e.reg != "0140" && e.reg != "0500" && e.reg != "C170") ADD_FAILURE() << e.reg << ": " << e.mens;
}

// Three invoices of one line each check the PIS and COFINS base and value inside and outside the
// ICMS window. Each line has CST 06 and its own nature row.
TEST_F(ItensSaida, MontantesComESemAJanelaDoIcms) {
    // Expected text of C170 fields 26, 30, 32 and 36 for a line dated dataItem with the given PIS
    // rate.
    struct Caso {
        Dia dataItem;
        const char *aliqPis, *vlBcPis, *vlPis, *vlBcCofins, *vlCofins;
    };
    // Base 1000, ICMS 180: inside the window 820 × 1,65 % = 13,53 and 820 × 7,6 % = 62,32.
    const std::vector<Caso> casos = {
        {FazerDia(2024, 3, 10), "1.65", "820,00", "13,53", "820,00", "62,32"},
        {FazerDia(2024, 3, 9), "1.65", "1000,00", "16,50", "1000,00", "76,00"},  // the line's date decides
        {FazerDia(2024, 3, 10), "0", "0,00", "0,00", "820,00", "62,32"},         // no PIS rate: no PIS
    };
    // The window covers 10 to 31 March 2024, so the second case, dated the 9th, falls one day
    // before it.
    Janela(FazerDia(2024, 3, 10), FazerDia(2024, 3, 31));
    // Invoice numbers run 1 to 3 in case order, which is also the order of the C170 compared
    // below.
    std::int64_t docto = 0;
    for (const auto& c : casos) {
        ++docto;
        Nota(docto);
        Item(docto, 1,
             {{"DATA_SA", FazerDataHora(c.dataItem)}, {"ALIQ_PIS_SA", N(c.aliqPis)}, {"CST_PIS_SA", T("06")}});
        // A PIS nature row for CST 06 on each invoice.
        Inserir(banco_.conexao(), "ITENSNS_PISCOFINS",
                {{"FILIAL_PC", I(1)},
                 {"DOCTO_PC", I(docto)},
                 {"SERIE_PC", T("1")},
                 {"CST_PC", T("06")},
                 {"PIS_COFINS_PC", T("P")},
                 {"COD_NAT_RECEITA_PC", T("130")},
                 {"DESC_NAT_RECEITA_PC", T("Aliquota zero")}});
    }
    const auto c170 = GerarSaidas("C170");
    ASSERT_EQ(c170.size(), casos.size());
    // Fields 26, 30, 32 and 36 are VL_BC_PIS, VL_PIS, VL_BC_COFINS and VL_COFINS. In the third
    // case PIS is zero throughout, while COFINS is still 820 × 7,6 % = 62,32.
    for (std::size_t k = 0; k < casos.size(); ++k) {
        SCOPED_TRACE(c170[k]);
        EXPECT_EQ(Campo(c170[k], 26), casos[k].vlBcPis);
        EXPECT_EQ(Campo(c170[k], 30), casos[k].vlPis);
        EXPECT_EQ(Campo(c170[k], 32), casos[k].vlBcCofins);
        EXPECT_EQ(Campo(c170[k], 36), casos[k].vlCofins);
    }
}

// Runs twice, with the zero-quantity parameter N and then S. Only S writes the C170, but in both
// runs the line's 250 reaches M400/M800 and M410/M810, and its invoice keeps its C100.
TEST_F(ItensSaida, QuantidadeZeroSoEscreveC170QuandoPedidoMasAlimentaAsReceitas) {
    // The CFOP row gives no account, so without its C170 the line's M410/M810 key has an empty
    // account.
    Cfop("5101", NULO);
    for (const char* param : {"N", "S"}) {
        SCOPED_TRACE(param);
        // Each pass starts from empty invoice, line and nature tables, so the second pass sees one
        // line, not two.
        banco_.executar("delete from NOTASAI; delete from ITENSNS; delete from ITENSNS_PISCOFINS;");
        Nota(1);
        Item(1, 1,
             {{"QTDE_SA", N("0")},
              {"QTDE_REAL_SA", N("0")},
              {"PRECO_SA", N("0")},
              {"PRREAL_SA", N("250")},
              {"ALIQ_PIS_SA", N("0")},
              {"ALIQ_COFINS_SA", N("0")},
              {"VALOR_PIS_SA", N("0")},
              {"VALOR_COFINS_SA", N("0")},
              {"CST_PIS_SA", T("06")},
              {"CST_COFINS_SA", T("06")}});
        // One nature row per tribute, P and C, both CST 06, so M400/M800 holds exactly two keys.
        for (const char* tributo : {"P", "C"})
            Inserir(banco_.conexao(), "ITENSNS_PISCOFINS",
                    {{"FILIAL_PC", I(1)},
                     {"DOCTO_PC", I(1)},
                     {"SERIE_PC", T("1")},
                     {"CST_PC", T("06")},
                     {"PIS_COFINS_PC", T(tributo)},
                     {"COD_NAT_RECEITA_PC", T("130")},
                     {"DESC_NAT_RECEITA_PC", T("Aliquota zero")}});
        // The parameter under test, set before this pass's generation.
        Dm().cdsParams.GERAR_C170_SAI_QTDE_ZERO = param;
        const auto c170 = GerarSaidas("C170");
        EXPECT_EQ(c170.size(), std::string(param) == "S" ? 1u : 0u);
        ASSERT_EQ(Acum().cdsRegM400_M800.size(), 2u);
        // The revenue is PRREAL_SA 250, though quantity and price are both zero.
        EXPECT_EQ((Acum().cdsRegM400_M800.at({'P', "06"}).VL_TOT_REC), TValor::Inteiro(250));
        // With its C170 the line carries the C170's account (the product's);
        // without, its operation's, which the CFOP table does not give here.
        const std::string conta = std::string(param) == "S" ? "3.1.01" : "";
        EXPECT_EQ((Acum().cdsRegM410_M810.at({'C', "06", "130", conta}).VL_REC), TValor::Inteiro(250));
        EXPECT_EQ(Linhas("C100").size(), 1u);
    }
}

// Three lines with CST 06 and no PIS rate. Invoices 1 and 2 get natures 130 and 201; invoice 3
// gets none. M400 sums 100 + 30,5 = 130,5, leaving invoice 3's 7 out. M410 holds one key per
// nature, and the single M410 error quotes "3".
TEST_F(ItensSaida, DuasNaturezasDaMesmaCstSomamNoM400ESeparamNoM410) {
    Nota(1);
    Item(1, 1, {{"ALIQ_PIS_SA", N("0")}, {"CST_PIS_SA", T("06")}, {"PRREAL_SA", N("100")}});
    Nota(2);
    Item(2, 1, {{"ALIQ_PIS_SA", N("0")}, {"CST_PIS_SA", T("06")}, {"PRREAL_SA", N("30.5")}});
    Nota(3);
    Item(3, 1, {{"ALIQ_PIS_SA", N("0")}, {"CST_PIS_SA", T("06")}, {"PRREAL_SA", N("7")}});  // no nature
    // Natures only for invoices 1 and 2; invoice 3 is left without one.
    for (const auto& [docto, nat] : std::vector<std::pair<int, const char*>>{{1, "130"}, {2, "201"}})
        Inserir(banco_.conexao(), "ITENSNS_PISCOFINS",
                {{"FILIAL_PC", I(1)},
                 {"DOCTO_PC", I(docto)},
                 {"SERIE_PC", T("1")},
                 {"CST_PC", T("06")},
                 {"PIS_COFINS_PC", T("P")},
                 {"COD_NAT_RECEITA_PC", T(nat)},
                 {"DESC_NAT_RECEITA_PC", T("Natureza")}});
    GerarSaidas();
    ASSERT_EQ(Acum().cdsRegM400_M800.size(), 1u);
    EXPECT_EQ((Acum().cdsRegM400_M800.at({'P', "06"}).VL_TOT_REC), *TValor::Ler("130.5"));
    ASSERT_EQ(Acum().cdsRegM410_M810.size(), 2u);
    EXPECT_EQ((Acum().cdsRegM410_M810.at({'P', "06", "201", "3.1.01"}).VL_REC), *TValor::Ler("30.5"));
    const auto erros = Erros("M410");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("\"3\""), std::string::npos) << erros[0];
}

// A line whose series has trailing blanks belongs to its invoice, as the
// engine joins them: it is written, and nothing after it is lost.
TEST_F(ItensSaida, SerieComBrancosFinaisNaoSeparaAsLinhasDaNota) {
    Nota(1);
    // Series "1  " against the invoice's "1": the line still joins invoice 1.
    Item(1, 1, {{"SERIE_SA", T("1  ")}});
    Nota(2);
    Item(2, 1);
    const auto c170 = GerarSaidas("C170");
    // Both lines are written: the padded series neither drops the line nor cuts the invoice after
    // it.
    EXPECT_EQ(c170.size(), 2u);
    EXPECT_EQ(Linhas("C100").size(), 2u);
}

// The ERP keeps the COFINS nature of a line under the line's PIS situation
// code, and codes compare without their trailing blanks.
TEST_F(ItensSaida, NaturezaDaCofinsPelaCstDoPisSemBrancosFinais) {
    // Lines with no PIS/COFINS rate or value under CST 06, so their revenue goes to M410/M810 by
    // nature.
    const Colunas semContribuicao = {{"ALIQ_PIS_SA", N("0")},  {"ALIQ_COFINS_SA", N("0")},
                                     {"VALOR_PIS_SA", N("0")}, {"VALOR_COFINS_SA", N("0")},
                                     {"CST_PIS_SA", T("06")},  {"CST_COFINS_SA", T("06")}};
    Nota(1);
    // c is reused: invoice 2's line has the same columns with PRREAL_SA changed to 30.
    Colunas c = semContribuicao;
    c["PRREAL_SA"] = N("100");
    Item(1, 1, c);
    Nota(2);
    c["PRREAL_SA"] = N("30");
    Item(2, 1, c);
    struct Natureza {
        int docto;
        const char* cst;
        const char* tributo;
        const char* nat;
    };
    // Invoice 1's PIS nature is stored under "06 " and still matches the line. Invoice 2's COFINS
    // nature is stored under CST 05, not the line's PIS code 06, so invoice 2 has no COFINS
    // nature.
    for (const Natureza& n : {Natureza{1, "06 ", "P", "130"}, Natureza{1, "06", "C", "140"},
                              Natureza{2, "06", "P", "201"}, Natureza{2, "05", "C", "999"}})
        Inserir(banco_.conexao(), "ITENSNS_PISCOFINS",
                {{"FILIAL_PC", I(1)},
                 {"DOCTO_PC", I(n.docto)},
                 {"SERIE_PC", T("1")},
                 {"CST_PC", T(n.cst)},
                 {"PIS_COFINS_PC", T(n.tributo)},
                 {"COD_NAT_RECEITA_PC", T(n.nat)},
                 {"DESC_NAT_RECEITA_PC", T("Natureza")}});
    GerarSaidas();
    // Keys are (tribute, CST, nature, account) tuples. The map's ordering puts C before P, which
    // fixes the order of vistas.
    const auto& m = Acum().cdsRegM410_M810;
    std::vector<std::string> vistas;
    for (const auto& [chave, d] : m)
        vistas.push_back(std::string(1, std::get<0>(chave)) + " " + std::get<2>(chave) + " " + d.VL_REC.Formatar(2));
    // Invoice 2's 30 appears only under P; there is no C 999 entry.
    EXPECT_EQ(vistas, (std::vector<std::string>{"C 140 100,00", "P 130 100,00", "P 201 30,00"}));
    const auto erros = Erros("M810");
    ASSERT_EQ(erros.size(), 1u);
    // That missing COFINS nature is the single M810 error, and it quotes "2".
    EXPECT_NE(erros[0].find("\"2\""), std::string::npos) << erros[0];
}

// Invoice 1's two lines carry 1000 and 500 of base. Base 1500 gives PIS 1500 × 1,65 % = 24,75 and
// COFINS 1500 × 7,6 % = 114. Any C170 counted twice would break these sums.
TEST_F(ItensSaida, CadaC170GuardadoChegaAoBlocoMUmaVez) {
    Nota(1);
    Item(1, 1);
    Item(1, 2, {{"PRREAL_SA", N("500")}, {"VALOR_PIS_SA", N("8.25")}, {"VALOR_COFINS_SA", N("38")}});
    Nota(2, {{"TPNOTA_NS", T("C")}});  // cancelled: no C170
    Item(2, 1);
    // Two C170 stored, and the sums below count each of them once.
    EXPECT_EQ(GerarSaidas("C170").size(), 2u);
    ASSERT_EQ(Acum().cdsRegM210.size(), 1u);
    // With one M210 key, begin() is that key's line.
    const TLinhaContribuicao& m210 = Acum().cdsRegM210.begin()->second;
    EXPECT_EQ(m210.VL_REC_BRT, TValor::Inteiro(2000));
    EXPECT_EQ(m210.VL_BC_CONT, TValor::Inteiro(1500));
    EXPECT_EQ(ContribuicaoApurada(m210), *TValor::Ler("24.75"));
    EXPECT_EQ(ContribuicaoApurada(Acum().cdsRegM610.begin()->second), TValor::Inteiro(114));
}

// Outside the window the line writes base × rate too, and when the ERP stored
// its contribution on another base the report names the invoice, the item
// and both values (one cent either way is tolerated).
TEST_F(ItensSaida, ValorArmazenadoDivergenteDaBaseVezesAliquota) {
    Nota(1);
    Item(1, 1, {{"PRREAL_SA", N("4142.32")}, {"VALOR_PIS_SA", N("60")}, {"VALOR_COFINS_SA", N("314.81")}});
    Item(1, 2, {{"VALOR_PIS_SA", N("16.51")}, {"VALOR_COFINS_SA", N("75.99")}});
    const auto c170 = GerarSaidas("C170");
    ASSERT_EQ(c170.size(), 2u);
    EXPECT_EQ(Campo(c170[0], 26), "4142,32");
    EXPECT_EQ(Campo(c170[0], 30), "68,35");
    EXPECT_EQ(Campo(c170[0], 36), "314,82");
    EXPECT_EQ(Campo(c170[1], 30), "16,50");
    // Only item 1's PIS is reported; the three cent-off values raise nothing.
    EXPECT_EQ(Erros("C170"), std::vector<std::string>{"PIS do item 1 da NF saída num. 1: valor no ERP 60,00, "
                                                      "calculado 68,35 (base 4142,32 x 1,65 %)."});
}

// Every product gets activity 10100101 at 1,5 %. The same data is generated twice: first without
// GERAR_REG_P, leaving P100 empty, then with S. The second run gives one P100 whose 2000 takes
// both lines, including the zero-quantity line with no C170.
TEST_F(ItensSaida, BlocoPSoQuandoPedido) {
    Inserir(banco_.conexao(), "ATIV_ECON_CONTPREV", {{"CODIGO_AE", T("10100101")}, {"ALIQ_AE", N("1.5")}});
    banco_.executar("update PRODUTO set ATIV_ECON_CONTPREV_PR = '10100101';");
    Nota(1);
    Item(1, 1);
    Item(1, 2, {{"QTDE_SA", N("0")}, {"QTDE_REAL_SA", N("0")}});  // no C170, still in Block P
    // CODCONT_PREV is set for both runs, so only GERAR_REG_P differs between them.
    Dm().cdsParams.CODCONT_PREV = "3.1.01";
    GerarSaidas();
    EXPECT_TRUE(Acum().cdsRegP100.empty());
    Dm().cdsParams.GERAR_REG_P = "S";
    GerarSaidas();
    ASSERT_EQ(Acum().cdsRegP100.size(), 1u);
    EXPECT_EQ(Acum().cdsRegP100.begin()->second.VL_REC_ATIV_ESTAB, TValor::Inteiro(2000));
}

// The activity of an item line is its raw material's when it names one, its
// product's otherwise (compared as the engine compares codes, trailing blanks
// aside); an unregistered raw material gives none.
TEST_F(ItensSaida, AtividadeDoBlocoPVemDaMateriaPrimaOuDoProduto) {
    // Two activities: 10100101 at 1,5 % on every product, and 20200202 at 2,5 % on raw material
    // 77.
    Inserir(banco_.conexao(), "ATIV_ECON_CONTPREV", {{"CODIGO_AE", T("10100101")}, {"ALIQ_AE", N("1.5")}});
    Inserir(banco_.conexao(), "ATIV_ECON_CONTPREV", {{"CODIGO_AE", T("20200202")}, {"ALIQ_AE", N("2.5")}});
    banco_.executar("update PRODUTO set ATIV_ECON_CONTPREV_PR = '10100101';");
    Inserir(banco_.conexao(), "MPRIMA",
            {{"COD_MP", I(77)}, {"DESC_MP", T("COURO")}, {"ATIV_ECON_CONTPREV_MP", T("20200202")}});
    Nota(1);
    Item(1, 1);                                                           // the product's
    Item(1, 2, {{"COD_MPRIMA_SA", I(77)}, {"PRREAL_SA", N("300")}});      // the raw material's
    Item(1, 3, {{"COD_PROD_SA", T("1234  ")}, {"PRREAL_SA", N("200")}});  // trailing blanks
    Item(1, 4, {{"COD_MPRIMA_SA", I(99)}, {"PRREAL_SA", N("50")}});       // not registered
    Dm().cdsParams.CODCONT_PREV = "3.1.01";
    Dm().cdsParams.GERAR_REG_P = "S";
    GerarSaidas();
    const auto& p100 = Acum().cdsRegP100;
    // The product's activity takes 1000 + 200 = 1200, because item 3's "1234  " matches product
    // 1234. The raw material's takes 300. Item 4's 50, with unregistered raw material 99, is in
    // neither and is the single P100 error.
    ASSERT_EQ(p100.size(), 2u);
    EXPECT_EQ(p100.at("10100101").VL_REC_ATIV_ESTAB, TValor::Inteiro(1200));
    EXPECT_EQ(p100.at("10100101").ALIQ_CONT, V("1.5"));
    EXPECT_EQ(p100.at("20200202").VL_REC_ATIV_ESTAB, TValor::Inteiro(300));
    EXPECT_EQ(p100.at("20200202").ALIQ_CONT, V("2.5"));
    const auto erros = Erros("P100");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("item 4"), std::string::npos) << erros[0];
}

// Register 1011 needs both the chosen CFOPs and REG_1011_SEM_ICMS_BC_PISCOFINS = S; the first run,
// without the latter, writes none. Of the four lines, only the first has a chosen CFOP, ICMS and a
// contribution rate.
TEST_F(ItensSaida, Registro1011SoQuandoPedidoEParaOsCfopsEscolhidos) {
    TdmPrinc& dm = Dm();
    dm.cdsParams.REG_1011_CFOP_SAIDA = "5101,6101";
    Cfop("5101", NULO, T("3.1.09"));
    Nota(1, {{"CHAVE_NFE_NS", T("CHAVE1")}});
    Item(1, 1, {{"PRREAL_SA", N("1100")}});                             // qualifies
    Item(1, 2, {{"CFOP_SA", T("5102")}});                               // not a chosen CFOP
    Item(1, 3, {{"VRICM_SA", N("0")}});                                 // no ICMS
    Item(1, 4, {{"ALIQ_PIS_SA", N("0")}, {"ALIQ_COFINS_SA", N("0")}});  // no contribution
    GerarSaidas();
    EXPECT_TRUE(Run().bloco1.cdsReg1011.empty());
    dm.cdsParams.REG_1011_SEM_ICMS_BC_PISCOFINS = "S";
    GerarSaidas();
    ASSERT_EQ(Run().bloco1.cdsReg1011.size(), 1u);
    const TReg1011& r = Run().bloco1.cdsReg1011[0];
    EXPECT_EQ(r.REG_REF, "C170");
    EXPECT_EQ(r.CHAVE_NFE, "CHAVE1");
    EXPECT_EQ(r.COD_PART, "C000005");
    EXPECT_EQ(r.COD_ITEM, "1234");
    EXPECT_EQ(r.DT_OPER, FazerDataHora(FazerDia(2024, 3, 31)));
    EXPECT_EQ(r.VL_OPER, *TValor::Ler("1000"));
    EXPECT_EQ(r.CST_PIS, "01");
    EXPECT_EQ(r.VL_BC_PIS, *TValor::Ler("1100"));  // BASE_PIS_COFINS: the net value here
    EXPECT_EQ(r.VL_PIS, *TValor::Ler("16.5"));
    // The suspended base is 1100 less the line's ICMS of 180 = 920.
    EXPECT_EQ(r.VL_BC_PIS_SUSP, *TValor::Ler("920"));
    EXPECT_EQ(r.VL_PIS_SUSP, *TValor::Ler("15.18"));  // 920 × 1,65 %
    EXPECT_EQ(r.VL_BC_COFINS, *TValor::Ler("1100"));
    EXPECT_EQ(r.VL_BC_COFINS_SUSP, *TValor::Ler("920"));
    // 920 × 7,6 % = 69,92.
    EXPECT_EQ(r.VL_COFINS_SUSP, *TValor::Ler("69.92"));
    EXPECT_EQ(r.COD_CTA, "3.1.09");  // the CFOP's account, before 0500
    EXPECT_EQ(r.CST_COFINS_SUSP, "01");
    EXPECT_EQ(r.ALIQ_COFINS_SUSP, *TValor::Ler("7.6"));
}

// Product 9999 is not registered, so COD_ITEM gets a code starting with ERRO. CST_SA "00" is an
// invalid ICMS situation.
TEST_F(ItensSaida, ItemSemCadastroECstDeIcmsInvalidoVaoParaOsErros) {
    Nota(1);
    Item(1, 1, {{"PROD_SA", T("9999")}, {"COD_PROD_SA", T("9999")}, {"CST_SA", T("00")}});
    const auto c170 = GerarSaidas("C170");
    ASSERT_EQ(c170.size(), 1u);
    const std::string codItem = Campo(c170[0], 3);
    EXPECT_TRUE(codItem.starts_with("ERRO")) << codItem;
    const auto erros = Erros("C170");
    // The situation's length is reported once, by the item's own check: the
    // official table would only say the same of "00".
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_EQ(erros[0], "CST de ICMS do item 1 da NF saída num. 1 inválido.");
    // The second message repeats the ERRO code written in the C170, so the report and the line can
    // be matched.
    EXPECT_EQ(erros[1], codItem + " - NF saída num. 1, Item 1");
}

// An account missing from the chart is reported naming the invoice that uses
// it, once per invoice, never "(não informado)".
TEST_F(ItensSaida, ContaForaDoPlanoNomeiaANota) {
    // Invoices 7 and 8, each with two lines on the same unlisted account. The result is two
    // reports, one per invoice, in invoice order, not one per line.
    for (int docto : {7, 8}) {
        Nota(docto);
        Item(docto, 1);
        Item(docto, 2);
    }
    GerarSaidas();
    std::vector<std::string> semPlano;
    for (const auto& e : Erros("0500"))
        if (e.find("não está no plano de contas") != std::string::npos) semPlano.push_back(e);
    ASSERT_EQ(semPlano.size(), 2u);
    EXPECT_NE(semPlano[0].find("o documento NF saída num. 7 série 1 filial 1 a usa sem registro 0500."),
              std::string::npos)
        << semPlano[0];
    EXPECT_NE(semPlano[1].find("o documento NF saída num. 8 série 1 filial 1 a usa sem registro 0500."),
              std::string::npos)
        << semPlano[1];
}

// Complementary invoices (FINALIDADE_NFE_NS 2, goods 300) whose lines have no quantity or price
// and 5 of IPI each. With a single line, the revenue is the invoice's goods plus IPI: 300 + 5 =
// 305 under nature 101. With two lines, invoice 2 gets only the lines' IPI: 5 + 5 = 10 under
// nature 102.
TEST_F(ItensSaida, NotaComplementarDeUmaLinhaUsaAMercadoriaDaNota) {
    for (int docto : {1, 2}) {
        Nota(docto, {{"FINALIDADE_NFE_NS", T("2")}, {"VRMERC_NS", N("300")}});
        const Colunas semPreco = {{"QTDE_SA", N("0")},   {"QTDE_REAL_SA", N("0")}, {"PRECO_SA", N("0")},
                                  {"PRREAL_SA", N("0")}, {"ALIQ_PIS_SA", N("0")},  {"CST_PIS_SA", T("06")},
                                  {"VRIPI_SA", N("5")}};
        Item(docto, 1, semPreco);
        if (docto == 2) Item(docto, 2, semPreco);
        Inserir(banco_.conexao(), "ITENSNS_PISCOFINS",
                {{"FILIAL_PC", I(1)},
                 {"DOCTO_PC", I(docto)},
                 {"SERIE_PC", T("1")},
                 {"CST_PC", T("06")},
                 {"PIS_COFINS_PC", T("P")},
                 {"COD_NAT_RECEITA_PC", T(docto == 1 ? "101" : "102")},
                 {"DESC_NAT_RECEITA_PC", T("Complementar")}});
    }
    GerarSaidas();
    EXPECT_EQ((Acum().cdsRegM410_M810.at({'P', "06", "101", ""}).VL_REC), TValor::Inteiro(305));
    EXPECT_EQ((Acum().cdsRegM410_M810.at({'P', "06", "102", ""}).VL_REC), TValor::Inteiro(10));
}

}  // namespace
}  // namespace sped::test
