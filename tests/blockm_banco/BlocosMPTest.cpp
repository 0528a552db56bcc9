#include "EmpresaM.h"
#include "ValoresTeste.h"
#include "block0/Bloco0.h"
#include "blockm/BlocoM.h"
#include "blockp1/Bloco1.h"
#include "blockp1/BlocoP.h"
#include "framework/ListaErros.h"

namespace sped {
namespace {

using BlocosMP = test::EmpresaM;

TEST_F(BlocosMP, BlocoMSemMovimento) {
    TdmPrinc& dm = NovaGeracao();
    GerarBlocoM(dm, Run());
    EXPECT_EQ(Linhas("M"), (std::vector<std::string>{"|M001|1|", "|M990|2|"}));
}

// The C170 lines stored by the documents reach the run's contribution lines
// through the store's hook, which the run wires; the block closes with its
// count.
TEST_F(BlocosMP, C170GravadosAlimentamOBlocoM) {
    TdmPrinc& dm = NovaGeracao();
    NaFilial(1);  // the invoice's establishment
    TAcumuladoresM& acc = Run().blocoM;
    for (const auto& [vlBc, vlPis] : {std::pair{"100,00", "1,65"}, std::pair{"200,00", "3,30"}}) {
        TRegistroEFD c170;
        AtribuirValor(c170, "REG", "C170");
        AtribuirValor(c170, "VL_ITEM", "100,00");
        AtribuirValor(c170, "CST_PIS", "01");
        AtribuirValor(c170, "VL_BC_PIS", vlBc);
        AtribuirValor(c170, "ALIQ_PIS", "1,6500");
        AtribuirValor(c170, "VL_PIS", vlPis);
        AtribuirValor(c170, "CST_COFINS", "06");
        AtribuirValor(c170, "VL_COFINS", "0,00");
        Run().Gravar(c170);
    }
    acc.AcumularCredito('P', "01", "50", V("1,65"), V("60"));
    acc.AcumularCredito('C', "01", "50", V("7,6"), V("60"));
    GerarBlocoM(dm, Run());
    // The COFINS credit finds no COFINS contribution: it stays as a balance.
    const std::vector<std::string> esperado = {
        "|M001|0|",
        "|M100|101|0|60,00|1,65|||0,99|0,00|0,00|0,00|0,99|0|0,99|0,00|",
        "|M105|01|50|60,00|0,00|60,00|60,00|0,00|0,00||",
        "|M200|4,95|0,99|0,00|3,96|0,00|0,00|3,96|0,00|0,00|0,00|0,00|3,96|",
        "|M205|08|691201|3,96|",
        "|M210|01|200,00|300,00|0,00|0,00|300,00|1,6500|||4,95|0,00|0,00|0,00|0,00|4,95|",
        "|M500|101|0|60,00|7,60|||4,56|0,00|0,00|0,00|4,56|1|0,00|4,56|",
        "|M505|01|50|60,00|0,00|60,00|60,00|0,00|0,00||",
        "|M600|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M610|01|0,00|0,00|0,00|0,00|0,00|0,0000|||0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M990|11|",
    };
    EXPECT_EQ(Linhas("M"), esperado);
}

// What a credit leaves after the deduction is carried in Block 1 (1100 for
// PIS, 1500 for COFINS), after the process registers, and makes the block
// non-empty; a credit wholly deducted leaves nothing there.
TEST_F(BlocosMP, SaldoDeCreditoNoBloco1) {
    dm_->cdsParams.GERAR_REG_1010 = "S";
    dm_->cdsParams.NUM_PROCESSO_REG_1010 = "5001234";
    TdmPrinc& dm = NovaGeracao();
    NaFilial(1);  // the invoice's establishment
    TAcumuladoresM& acc = Run().blocoM;
    TRegistroEFD c170;
    AtribuirValor(c170, "REG", "C170");
    AtribuirValor(c170, "VL_ITEM", "100,00");
    AtribuirValor(c170, "CST_PIS", "01");
    AtribuirValor(c170, "VL_BC_PIS", "100,00");
    AtribuirValor(c170, "ALIQ_PIS", "1,6500");
    AtribuirValor(c170, "VL_PIS", "1,65");
    Run().Gravar(c170);
    acc.AcumularCredito('P', "01", "50", V("1,65"), V("60"));
    acc.AcumularCredito('C', "01", "50", V("7,6"), V("60"));
    GerarBlocoM(dm, Run());
    GerarBloco1(dm, Run());
    const std::vector<std::string> esperado = {
        "|1001|0|",
        "|1010|5001234||||||",
        "|1500|032024|01||101|4,56|0,00|4,56|0,00|||4,56|0,00|||0,00|0,00|4,56|",
        "|1990|4|",
    };
    EXPECT_EQ(Linhas("1"), esperado);

    dm.cdsParams.GERAR_REG_1010 = "N";
    NovaGeracao();
    Run().blocoM.AcumularCredito('P', "01", "50", V("1,65"), V("60"));
    GerarBloco1(dm, Run());
    EXPECT_EQ(Linhas("1"), (std::vector<std::string>{
                               "|1001|0|",
                               "|1100|032024|01||101|0,99|0,00|0,99|0,00|||0,99|0,00|||0,00|0,00|0,99|",
                               "|1990|3|",
                           }));
}

TEST_F(BlocosMP, PeriodoAnteriorA2019TemM210DeTrezeCampos) {
    dm_->cdsParams.DATA_INI = FazerDia(2018, 12, 1);
    dm_->cdsParams.DATA_FIM = FazerDia(2018, 12, 31);
    TdmPrinc& dm = NovaGeracao();
    TListaErros erros;
    Run().blocoM.AcumularReceitaSemContribuicao(erros, "1", 'P', "06", "101", "", V("1"));
    GerarBlocoM(dm, Run());
    EXPECT_EQ(Linhas("M210"), (std::vector<std::string>{"|M210|01|0,00|0,00|0,0000|||0,00|0,00|0,00|0,00|0,00|0,00|"}));
    EXPECT_EQ(Linhas("M610"), (std::vector<std::string>{"|M610|01|0,00|0,00|0,0000|||0,00|0,00|0,00|0,00|0,00|0,00|"}));
}

TItemBlocoP Item(const char* ativ, const char* aliq, std::int64_t dezMilesimos) {
    TItemBlocoP i;
    i.cfopGeraReceita = true;
    i.ATIV_ECON_CONTPREV_PR = ativ;
    i.ALIQ_CONTPREV = V(aliq);
    i.receita = TValor::DezMilesimos(dezMilesimos);
    return i;
}

// Block P with its 0145, filed with the declared establishment's 0140 even
// when the last document processed was of another establishment.
TEST_F(BlocosMP, BlocoPCom0145NaFilialDeclarada) {
    TdmPrinc& dm = NovaGeracao();
    Estabelecimento(1);
    Estabelecimento(2);  // the last document's establishment, still current
    ASSERT_EQ(Run().filialAtual(), 2);
    TAcumuladoresM& acc = Run().blocoM;
    acc.AcumularItemBlocoP(dm.cdsErros, Item("20000002", "1", 3'000'000));
    acc.AcumularItemBlocoP(dm.cdsErros, Item("10000001", "2,5", 1'000'000));
    GerarBlocoP(dm, Run());
    EXPECT_EQ(Run().filialAtual(), 2);
    EXPECT_TRUE(dm.cdsErros.empty());
    const std::vector<std::string> bloco = {
        "|P001|0|",
        "|P010|11222333000181|",
        "|P100|01032024|31032024|400,00|10000001|100,00|0,00|100,00|2,5000|2,50|2.1.03.005||",
        "|P100|01032024|31032024|400,00|20000002|300,00|0,00|300,00|1,0000|3,00|2.1.03.005||",
        "|P200|032024|5,50|0,00|0,00|5,50|298504|",
        "|P990|6|",
    };
    EXPECT_EQ(Linhas("P"), bloco);
    const auto bloco0 = Linhas("01");
    ASSERT_EQ(bloco0.size(), 3u);
    EXPECT_EQ(bloco0[0].substr(0, 21), "|0140|11222333000181|");
    EXPECT_EQ(bloco0[1], "|0145|1|400,00|400,00|0,00||");
    EXPECT_EQ(bloco0[2].substr(0, 21), "|0140|11222333000262|");
    // The account of the P100 lines is described once, like every account.
    EXPECT_EQ(
        Linhas("0500"),
        (std::vector<std::string>{"|0500|01032024|02|A|4|2.1.03.005|CONTRIBUICAO PREVIDENCIARIA SOBRE A RECEITA|||"}));
}

// An account missing from the chart keeps its code in P100 and is reported,
// naming the activity; no 0500 describes it.
TEST_F(BlocosMP, ContaDoBlocoPForaDoPlanoERelatada) {
    dm_->cdsParams.CODCONT_PREV = "2.1.03.005";
    TdmPrinc& dm = NovaGeracao();
    Estabelecimento(1);
    Run().blocoM.AcumularItemBlocoP(dm.cdsErros, Item("10000001", "2,5", 1'000'000));
    GerarBlocoP(dm, Run());
    EXPECT_EQ(Linhas("P100"),
              (std::vector<std::string>{
                  "|P100|01032024|31032024|100,00|10000001|100,00|0,00|100,00|2,5000|2,50|2.1.03.005||"}));
    EXPECT_TRUE(Linhas("0500").empty());
    ASSERT_EQ(dm.cdsErros.erros().size(), 1u);
    EXPECT_EQ(dm.cdsErros.erros().begin()->reg, "0500");
    EXPECT_EQ(dm.cdsErros.erros().begin()->mens,
              "Conta contábil \"2.1.03.005\" não está no plano de contas (CONTACONTABIL); o documento P100 10000001 a "
              "usa sem registro 0500.");
}

TEST_F(BlocosMP, BlocoPSemItensSoMoldurasESem0145) {
    TdmPrinc& dm = NovaGeracao();
    GerarBlocoP(dm, Run());
    EXPECT_EQ(Linhas("P"), (std::vector<std::string>{"|P001|1|", "|P990|2|"}));
    EXPECT_TRUE(Linhas("0145").empty());
}

}  // namespace
}  // namespace sped
