// The rules of an incoming goods invoice and its lines, from the reader's
// structs and the parameters alone: this program links no database.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Parametros.h"
#include "blockc/DocumentoEntrada.h"
#include "blockc/RegrasEntrada.h"

namespace sped {
namespace {

TValor V(const char* t) { return *TValor::Ler(t); }
std::string F2(TValor v) { return v.Formatar(2); }

TParametros Parametros(Dia inicio = FazerDia(2024, 3, 1)) {
    TParametros p;
    p.DATA_INI = inicio;
    p.DATA_FIM = FazerDia(2024, 3, 31);
    return p;
}

TNotaEntrada Nota() {
    TNotaEntrada n;
    n.FILIAL_NE = 1;
    n.DOCTO_NE = 100;
    n.SERIE_NE = "1";
    n.FORNEC_NE = 10;
    n.SERFISC_NE = "1";
    n.EMISSAO_NE = DataHora{FazerDia(2024, 3, 5)};
    n.ENTRADA_NE = DataHora{FazerDia(2024, 3, 6)};
    n.CHAVE_NFE_NE = "35240398765432000198550010000001001000001009";
    n.VALOR_NE = V("1000");
    return n;
}

TItemEntrada Item() {
    TItemEntrada i;
    i.ITEM = 1;
    i.MPRIMA = 312;
    i.QTDE_COMERCIAL = V("10");
    i.QTDE_ENTRADA = V("10");
    i.PRECO_UNIT = V("100");
    i.PRREAL = V("1000");
    i.BASE_PIS_COFINS = V("1000");
    i.ALIQ_PIS = V("1.65");
    i.ALIQ_COFINS = V("7.6");
    i.VRICMS = V("180");
    i.CST_PIS = "50";
    i.CST_COFINS = "50";
    i.DATA = FazerDia(2024, 3, 6);
    return i;
}

// COD_SIT: the company's own outgoing invoice decides for an entry it issued;
// otherwise the stored situation, a complementary invoice, or a regular one.
struct CasoSituacao {
    const char* nome;
    const char* emitente;
    std::optional<TNotaPropria> propria;
    const char* sitDoc;
    const char* finalidade;
    const char* esperado;
};

class SituacaoEntrada : public ::testing::TestWithParam<CasoSituacao> {};

TEST_P(SituacaoEntrada, CodSit) {
    const CasoSituacao& c = GetParam();
    TNotaEntrada n = Nota();
    n.EMITENTE_NE = c.emitente;
    n.SIT_DOC_NE = c.sitDoc;
    n.FINALIDADE_NFE_NE = c.finalidade;
    EXPECT_EQ(SituacaoDocumentoEntrada(n, c.propria), c.esperado);
}

const CasoSituacao kSituacoes[] = {
    {"terceiros", "N", std::nullopt, "", "1", "00"},
    {"terceirosComplementar", "N", std::nullopt, "", "2", "06"},
    {"terceirosSituacaoGravada", "N", TNotaPropria{"C", "", ""}, "08", "2", "08"},
    {"propriaCancelada", "S", TNotaPropria{"C", "", "100"}, "", "1", "02"},
    {"propriaNumeroInutilizadoNaoECancelada", "S", TNotaPropria{"C", "I", "100"}, "", "1", "00"},
    {"propriaDenegada", "S", TNotaPropria{"S", "", "302"}, "00", "1", "04"},
    {"propriaAutorizadaFicaComAGravada", "S", TNotaPropria{"S", "", "100"}, "06", "1", "06"},
    {"propriaSemNotaDeSaida", "S", std::nullopt, "", "2", "06"},
};
INSTANTIATE_TEST_SUITE_P(Casos, SituacaoEntrada, ::testing::ValuesIn(kSituacoes),
                         [](const auto& i) { return std::string(i.param.nome); });

// The C100 values: series with three digits for the company's own NF-e, the
// key left blank for a skipped number or an old cancelled one, the payment
// and freight indicators, and the expenses with the ICMS ST from 2016 on.
TEST(ValoresC100Entrada, SerieChaveIndicadoresEOutrasDespesas) {
    const TTotaisItensEntrada t{V("900"), V("10"), V("16.5"), V("76"), V("5"), V("2"), V("50")};
    TNotaEntrada n = Nota();
    n.VRDESCTO_NE = V("3");
    n.VRDESPESA_NE = V("7");
    n.VRICMSSUBST_NE = V("11");
    n.PRAZO_NE = "A VISTA";
    n.TPFRETE_NE = "2";

    TValoresC100Entrada v = ValoresC100Entrada(n, "00", "55", t, Parametros(), "");
    EXPECT_EQ(v.IND_EMIT, "1");
    EXPECT_EQ(v.SER, "1");  // a third party's invoice keeps its series
    EXPECT_EQ(v.NUM_DOC, "000000100");
    EXPECT_EQ(v.CHV_NFE, n.CHAVE_NFE_NE);
    EXPECT_EQ(v.IND_PGTO, "0");
    EXPECT_EQ(v.IND_FRT, "1");
    EXPECT_EQ(F2(v.VL_DESC), "13,00");
    EXPECT_EQ(F2(v.VL_ABAT_NT), "2,00");
    EXPECT_EQ(F2(v.VL_MERC), "900,00");
    EXPECT_EQ(F2(v.VL_OUT_DA), "23,00");  // 7 + 5 + 11
    EXPECT_EQ(F2(v.VL_IPI), "50,00");
    EXPECT_EQ(F2(v.VL_PIS), "16,50");
    EXPECT_EQ(F2(v.VL_COFINS), "76,00");
    EXPECT_FALSE(v.semValores);

    // Before 2016 the ICMS ST is not among the expenses.
    EXPECT_EQ(F2(ValoresC100Entrada(n, "00", "55", t, Parametros(FazerDia(2015, 12, 1)), "").VL_OUT_DA), "12,00");

    n.EMITENTE_NE = "S";
    v = ValoresC100Entrada(n, "05", "55", t, Parametros(), "");
    EXPECT_EQ(v.IND_EMIT, "0");
    EXPECT_EQ(v.SER, "001");
    EXPECT_EQ(v.CHV_NFE, "");
    EXPECT_TRUE(v.semValores);
}

struct CasoChave {
    const char* nome;
    const char* situacao;
    Dia entrada;
    bool chaveMantida;
};

class ChaveC100Entrada : public ::testing::TestWithParam<CasoChave> {};

TEST_P(ChaveC100Entrada, ChaveSoDeFora) {
    const CasoChave& c = GetParam();
    TNotaEntrada n = Nota();
    n.ENTRADA_NE = DataHora{c.entrada};
    const auto v = ValoresC100Entrada(n, c.situacao, "55", {}, Parametros(), "");
    EXPECT_EQ(v.CHV_NFE, c.chaveMantida ? n.CHAVE_NFE_NE : "");
}

const CasoChave kChaves[] = {
    {"regular", "00", FazerDia(2010, 5, 1), true},
    {"canceladaAntesDe2011", "02", FazerDia(2010, 12, 31), false},
    {"canceladaExtemporaneaAntesDe2011", "03", FazerDia(2010, 12, 31), false},
    {"canceladaDe2011", "02", FazerDia(2011, 1, 1), true},
    {"denegada", "04", FazerDia(2010, 5, 1), true},
    {"inutilizada", "05", FazerDia(2024, 3, 6), false},
};
INSTANTIATE_TEST_SUITE_P(Casos, ChaveC100Entrada, ::testing::ValuesIn(kChaves),
                         [](const auto& i) { return std::string(i.param.nome); });

// The totals of the lines: value, discounts by percentage (exact, then to
// ten-thousandths) and by amount, contributions as each C170 writes them,
// expenses, SUFRAMA, and the IPI as expense where the installation says so.
TEST(TotaisItensEntrada, SomamOQueAsLinhasEscrevem) {
    const TRegraTamanho regra{"PRODPAD", false};
    TItemEntrada a = Item();
    a.PERC_DESCTO = V("3.333");
    a.DESPES_EMP = V("1.5");
    a.TOT_DESCTO_SUFRAMA_EMP = V("0.25");
    a.VRIPI = V("20");
    a.TIPO_FISCAL_MP = "04";
    TItemEntrada b = Item();
    b.ITEM = 2;
    b.VR_DESCTO = V("4");
    b.VRIPI = V("30");
    b.TIPO_FISCAL_MP = "01";
    b.QTDE_ENTRADA = V("3");
    b.PRECO_UNIT = V("0.335");  // 1,005: rounded to 1,01 before it is summed

    TTotaisItensEntrada t = TotaisItensEntrada(regra, Parametros(), false, {a, b});
    EXPECT_EQ(F2(t.mercadoria), "1001,01");
    EXPECT_EQ(F2(t.desconto), "37,33");  // 33,33 + 4
    EXPECT_EQ(F2(t.pis), "33,00");
    EXPECT_EQ(F2(t.cofins), "152,00");
    EXPECT_EQ(F2(t.despesas), "1,50");
    EXPECT_EQ(F2(t.suframa), "0,25");
    EXPECT_EQ(F2(t.ipi), "50,00");

    // The IPI of a line of fiscal type other than "01" or "06" becomes an expense.
    t = TotaisItensEntrada(regra, Parametros(), true, {a, b});
    EXPECT_EQ(F2(t.despesas), "21,50");
    EXPECT_EQ(F2(t.ipi), "30,00");
}

// Which lines write a C170.
TEST(GeraC170Entrada, QuantidadeOuDocumentoComplementar) {
    struct Caso {
        const char* quantidade;
        const char* situacao;
        bool gera;
    };
    for (const Caso& c : std::vector<Caso>{{"1", "00", true},
                                           {"0.001", "08", true},
                                           {"0", "00", false},
                                           {"0", "06", true},
                                           {"0", "07", true},
                                           {"-1", "06", false}}) {
        TItemEntrada i = Item();
        i.QTDE_COMERCIAL = V(c.quantidade);
        EXPECT_EQ(GeraC170Entrada(i, c.situacao), c.gera) << c.quantidade << " " << c.situacao;
    }
}

// The C170 values beside the line's own columns.
TEST(ValoresC170Entrada, FigurasDaLinha) {
    const TRegraTamanho regra{"PRODPAD", false};
    TItemEntrada i = Item();
    i.DESCMP_FORNEC = "COURO";
    i.INFADIC = "LOTE 7";
    i.ATUEST = "S";
    i.CST_IPI = "";
    i.CFISIPI_EMP = "9";
    i.CST_PIS = "050";
    i.CST_COFINS = "50";
    i.PRREAL = V("990");
    i.BASEICMS = V("1000");
    TValoresC170Entrada v = ValoresC170Entrada(Nota(), i, regra, Parametros());
    EXPECT_EQ(v.DESCR_COMPL, "COURO LOTE 7");
    EXPECT_EQ(F2(v.VL_ITEM), "1000,00");
    EXPECT_EQ(F2(v.VL_DESC), "10,00");
    EXPECT_EQ(v.IND_MOV, "0");
    EXPECT_EQ(F2(v.VL_BC_ICMS), "0,00");  // no ICMS rate
    EXPECT_EQ(v.CST_IPI, "49");
    EXPECT_EQ(v.CST_PIS, "50");
    EXPECT_EQ(v.CST_COFINS, "50");
    EXPECT_EQ(F2(v.contribuicoes.VL_BC_PIS), "1000,00");
    EXPECT_EQ(F2(v.contribuicoes.VL_PIS), "16,50");
    EXPECT_EQ(F2(v.contribuicoes.VL_COFINS), "76,00");

    i.ALIQICMS = V("18");
    EXPECT_EQ(F2(ValoresC170Entrada(Nota(), i, regra, Parametros()).VL_BC_ICMS), "1000,00");
    // Inside the ICMS exclusion window the base goes without the ICMS.
    TParametros p = Parametros();
    p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = DataHora{FazerDia(2024, 3, 1)};
    p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = DataHora{FazerDia(2024, 3, 31)};
    EXPECT_EQ(F2(ValoresC170Entrada(Nota(), i, regra, p).contribuicoes.VL_BC_PIS), "820,00");
}

// The C110 text when the complementary information gives none.
TEST(TextoC110Entrada, ObservacaoOuNaturezaDaDevolucao) {
    struct Caso {
        const char* obs;
        const char* natOper;
        const char* descNatOper;
        const char* esperado;
    };
    for (const Caso& c : std::vector<Caso>{{"OBS", "1202", "DEVOLUCAO", "OBS"},
                                           {"", "1202", "DEVOLUCAO", "DEVOLUCAO"},
                                           {"", "1102", "COMPRA", ""},
                                           {"", "1", "X", ""}}) {
        TNotaEntrada n = Nota();
        n.OBS_NE = c.obs;
        n.NATOPER_NE = c.natOper;
        n.DESC_NATOPER_NE = c.descNatOper;
        EXPECT_EQ(TextoC110Entrada(n), c.esperado) << c.obs << " " << c.natOper;
    }
}

// The pieces of a complementary text that become C110 registers.
TEST(PedacosInfComplementar, CortadosNoUltimoBrancoDeCada255) {
    const std::string vazio = "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>";
    const std::string a250(250, 'a'), a255(255, 'a'), x300(300, 'x');
    struct Caso {
        std::string texto;
        std::vector<std::string> pedacos;
    };
    for (const Caso& c : std::vector<Caso>{
             {"", {}},
             {"   ", {}},
             {"  OBS DA NOTA  ", {"OBS DA NOTA"}},
             {vazio, {}},
             {"ANTES " + vazio + "DEPOIS", {"ANTES DEPOIS"}},
             {a250 + " " + std::string(10, 'b'), {a250, std::string(10, 'b')}},
             {a255 + " bbbbb", {a255, "bbbbb"}},
             {x300, {std::string(255, 'x'), std::string(45, 'x')}},
             {a250 + "    c", {a250 + "    c"}},
         })
        EXPECT_EQ(PedacosInfComplementar(c.texto), c.pedacos) << c.texto.substr(0, 40);
}

// C120: the type of the import document, and none without its number.
TEST(ValoresC120, TipoDoDocumentoDeImportacao) {
    struct Caso {
        const char* tipo;
        const char* numero;
        std::optional<std::string> codigo;
    };
    for (const Caso& c : std::vector<Caso>{
             {"DI", "123", "0"}, {"DSI", "123", "1"}, {"DA", "123", ""}, {"", "123", ""}, {"DI", "", std::nullopt}}) {
        const auto v = ValoresC120({c.tipo, c.numero, "", V("1"), V("2")});
        ASSERT_EQ(v.has_value(), c.codigo.has_value()) << c.tipo << " " << c.numero;
        if (v) {
            EXPECT_EQ(v->COD_DOC_IMP, *c.codigo) << c.tipo;
        }
    }
}

// The return CFOPs: the parameter's list, else the usual ones.
TEST(CfopDevolucao, ListaDoParametroOuAsUsuais) {
    TParametros p = Parametros();
    EXPECT_TRUE(CfopDevolucao(p, "1202"));
    EXPECT_TRUE(CfopDevolucao(p, "2553"));
    EXPECT_FALSE(CfopDevolucao(p, "1102"));
    EXPECT_FALSE(CfopDevolucao(p, ""));
    p.CFOP_DEVOLUCAO = "1411";
    EXPECT_TRUE(CfopDevolucao(p, "1411"));
    EXPECT_FALSE(CfopDevolucao(p, "1202"));
}

}  // namespace
}  // namespace sped
