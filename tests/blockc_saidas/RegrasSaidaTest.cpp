// The rules of an outgoing invoice and its lines, from the reader's structs
// and the parameters alone: this program links no database.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Parametros.h"
#include "blockc/RegrasSaida.h"

namespace sped {
namespace {

// Parses the literal and dereferences the result unchecked, so every literal passed here must be
// one that TValor::Ler accepts. The literals use a dot as the decimal mark, while Formatar writes
// a comma.
TValor V(const char* t) { return *TValor::Ler(t); }
// Formats at two places with a decimal comma, so V("1.6") reads back as "1,60". Every money
// expectation below is written in that form.
std::string F2(TValor v) { return v.Formatar(2); }

// The base parameters: a punctuated branch CNPJ and March 2024 as the period, with both ends
// counted. Tests copy this and change only the field under test, such as DATA_INI for the series
// rule.
TParametros Parametros() {
    TParametros p;
    p.CNPJ_FIL = "11.222.333/0001-81";
    p.DATA_INI = FazerDia(2024, 3, 1);
    p.DATA_FIM = FazerDia(2024, 3, 31);
    return p;
}

// The baseline invoice: an own outgoing model 55 invoice with status 100 and purpose 1, emitted
// inside the period. Unchanged, it gives IND_OPER "1", IND_EMIT "0" and COD_SIT "00".
TNotaSaida Nota() {
    TNotaSaida n;
    n.FILIAL_NS = 1;
    n.DOCTO_NS = 101;
    n.SERIE_NS = "1";
    n.SERFISC_NS = "1";
    n.EMISSAO_NS = FazerDia(2024, 3, 10);
    n.TPNOTA_NS = "S";
    n.MODELO_DOC_NS = "55";
    n.FINALIDADE_NFE_NS = "1";
    n.CODSTATUS_NFE_NS = "100";
    n.CHAVE_NFE_NS = "35240311222333000181550010000001011000001010";
    n.VALOR_NS = V("100");
    return n;
}

// The baseline line: 2 × 50 = 100, which equals PRREAL and the PIS/COFINS base. With rates 1,65
// and 7,6 it yields PIS 1,65 and COFINS 7,60; the ICMS of 18 matters only inside the exclusion
// window or for register 1011.
TItemSaida Item() {
    TItemSaida i;
    i.ITEM_SA = 1;
    i.CFOP_SA = "5102";
    i.QTDE = V("2");
    i.PRECO = V("50");
    i.PRREAL = V("100");
    i.BASE_PIS_COFINS = V("100");
    i.VRICM_SA = V("18");
    i.ALIQ_PIS_SA = V("1.65");
    i.ALIQ_COFINS_SA = V("7.6");
    i.CST_PIS_SA = "01";
    i.CST_COFINS_SA = "01";
    i.DATA_SA = FazerDia(2024, 3, 10);
    return i;
}

// The indicators and the situation by the kind of invoice, and what a
// cancelled, denied or skipped number keeps.
TEST(RegrasSaida, IndicadoresESituacaoPorTipoDeNota) {
    // The first four fields are inputs copied onto the invoice; the rest are the expected C100
    // indicators and flags.
    struct Caso {
        const char *tpnota, *situacao, *status, *finalidade;
        const char *indOper, *indEmit, *codSit;
        bool semValores, propria;
    };
    // "E" turns IND_OPER to "0". "A" is third-party: IND_EMIT "1", COD_SIT "08" and propria false.
    // "C" gives "02", or "05" when SITUACAO is "I". "N" and status 302 both give "04", and purpose
    // 2 gives "06". Only "02", "05" and "04" set semValores.
    const Caso casos[] = {
        {"S", "", "100", "1", "1", "0", "00", false, true},  {"E", "", "100", "1", "0", "0", "00", false, true},
        {"A", "", "100", "1", "1", "1", "08", false, false}, {"C", "", "101", "1", "1", "0", "02", true, true},
        {"C", "I", "102", "1", "1", "0", "05", true, true},  {"N", "", "110", "1", "1", "0", "04", true, true},
        {"S", "", "302", "1", "1", "0", "04", true, true},   {"S", "", "100", "2", "1", "0", "06", false, true},
    };
    for (const Caso& c : casos) {
        TNotaSaida n = Nota();
        n.TPNOTA_NS = c.tpnota;
        n.SITUACAO_NS = c.situacao;
        n.CODSTATUS_NFE_NS = c.status;
        n.FINALIDADE_NFE_NS = c.finalidade;
        // No lines and no installation, so these indicators come from the invoice and the
        // parameters alone.
        const TValoresC100Saida v = ValoresC100Saida(n, {}, Parametros(), "");
        const std::string caso = std::string(c.tpnota) + "/" + c.situacao + "/" + c.status + "/" + c.finalidade;
        EXPECT_EQ(v.IND_OPER, c.indOper) << caso;
        EXPECT_EQ(v.IND_EMIT, c.indEmit) << caso;
        EXPECT_EQ(v.COD_SIT, c.codSit) << caso;
        EXPECT_EQ(v.semValores, c.semValores) << caso;
        EXPECT_EQ(v.propria, c.propria) << caso;
    }
}

// Own NF-e and NFC-e take three digits; the others as the parameter or the
// installation says; a longer series is kept.
TEST(RegrasSaida, SerieNumeroEChave) {
    struct Caso {
        const char *tpnota, *modelo, *serfisc, *instalacao;
        bool parametro;
        Dia inicio;
        const char* serie;
    };
    const Dia marco = FazerDia(2024, 3, 1), antes = FazerDia(2017, 10, 1);
    // Own models 55 and 65 are left-padded to three digits ("1" to "001", "12" to "012"), and
    // "1234" stays as it is. A third-party or model 57 series is padded only through the parameter
    // or the FENIRO installation, and FENIRO needs a period that starts late enough (March 2024
    // pads, October 2017 does not). Model 01 is never padded.
    const Caso casos[] = {
        {"S", "55", "1", "", false, marco, "001"},       {"S", "65", "12", "", false, marco, "012"},
        {"S", "55", "1234", "", false, marco, "1234"},   {"A", "55", "1", "", false, marco, "1"},
        {"A", "55", "1", "", true, marco, "001"},        {"S", "57", "1", "", false, marco, "1"},
        {"S", "57", "1", "", true, marco, "001"},        {"S", "01", "1", "", true, marco, "1"},
        {"S", "57", "1", "FENIRO", false, marco, "001"}, {"S", "57", "1", "FENIRO", false, antes, "1"},
    };
    for (const Caso& c : casos) {
        TNotaSaida n = Nota();
        n.TPNOTA_NS = c.tpnota;
        n.MODELO_DOC_NS = c.modelo;
        n.SERFISC_NS = c.serfisc;
        TParametros p = Parametros();
        // Each case rebuilds the parameters, so one case's flag or period start never reaches the
        // next.
        p.SERIE_DOCTO_3_DIGITOS = c.parametro;
        p.DATA_INI = c.inicio;
        EXPECT_EQ(ValoresC100Saida(n, {}, p, c.instalacao).SER, c.serie)
            << c.tpnota << "/" << c.modelo << "/" << c.serfisc << "/" << c.instalacao;
    }

    // The fiscal number, else the internal one.
    TNotaSaida n = Nota();
    // DOCTO_FISCAL_NS is empty in the baseline, so the internal number 101 is written.
    EXPECT_EQ(ValoresC100Saida(n, {}, Parametros(), "").NUM_DOC, "101");
    n.DOCTO_FISCAL_NS = "9001";
    EXPECT_EQ(ValoresC100Saida(n, {}, Parametros(), "").NUM_DOC, "9001");

    // A cancelled (or skipped) invoice from before 2011 loses its key; a
    // denied one and any later one keep it.
    struct CasoChave {
        const char *tpnota, *situacao;
        Dia emissao;
        bool mantem;
    };
    // Only a plain cancellation ("C" without "I") emitted on 2010-12-31 or earlier drops the key;
    // the boundary is between 31 December 2010 and 1 January 2011.
    const CasoChave chaves[] = {
        {"C", "", FazerDia(2010, 12, 31), false}, {"C", "", FazerDia(2011, 1, 1), true},
        {"N", "", FazerDia(2010, 12, 31), true},  {"S", "", FazerDia(2010, 12, 31), true},
        {"C", "I", FazerDia(2010, 6, 1), true},  // "05": skipped, not "02"/"03"
    };
    for (const CasoChave& c : chaves) {
        TNotaSaida m = Nota();
        m.TPNOTA_NS = c.tpnota;
        m.SITUACAO_NS = c.situacao;
        m.EMISSAO_NS = c.emissao;
        // A kept key is the invoice's stored key as it stands; a dropped one is the empty string.
        EXPECT_EQ(ValoresC100Saida(m, {}, Parametros(), "").CHV_NFE, c.mantem ? m.CHAVE_NFE_NS : "")
            << c.tpnota << "/" << c.situacao;
    }
}

TEST(RegrasSaida, DataDeSaidaPagamentoEFrete) {
    struct Caso {
        const char* tpnota;
        std::optional<Dia> saida;
        std::optional<Dia> esperado;
    };
    const Dia emissao = FazerDia(2024, 3, 10);
    // An entry always reports its emission date, even when a departure date is present. An exit
    // reports DTSAIDA only between DATA_INI and DATA_FIM, both ends included: 31 March is kept, 1
    // April is dropped, and a date before the period is dropped too. No date gives none.
    const Caso casos[] = {
        {"E", FazerDia(2024, 3, 12), emissao},  // an entry takes its emission
        {"S", FazerDia(2024, 3, 12), FazerDia(2024, 3, 12)},
        {"S", FazerDia(2024, 3, 31), FazerDia(2024, 3, 31)},
        {"S", FazerDia(2024, 4, 1), std::nullopt},  // after the period
        {"S", FazerDia(1999, 12, 31), std::nullopt},
        {"S", std::nullopt, std::nullopt},
    };
    for (const Caso& c : casos) {
        TNotaSaida n = Nota();
        n.TPNOTA_NS = c.tpnota;
        n.DTSAIDA_NS = c.saida;
        EXPECT_EQ(ValoresC100Saida(n, {}, Parametros(), "").DT_E_S, c.esperado) << c.tpnota;
    }

    struct CasoPagto {
        const char *prazo, *xml;
        std::int64_t parcelas;
        const char* esperado;
    };
    // "A VISTA" gives "0", any instalment count above zero gives "1", and "CONTRA APRES." gives
    // "1". A blank term without instalments gives "2". The XML indicator "1" overrides "A VISTA".
    // The baseline emission date puts every case on the later side of the date rule, where "2"
    // rather than "9" is possible.
    const CasoPagto pagtos[] = {
        {"A VISTA", "", 0, "0"}, {"30 DIAS", "", 2, "1"},  {"CONTRA APRES.", "", 0, "1"},
        {"", "", 0, "2"},        {"A VISTA", "1", 0, "1"},
    };
    for (const CasoPagto& c : pagtos) {
        TNotaSaida n = Nota();
        n.PRAZO_NS = c.prazo;
        n.INDPAG_XML_NS = c.xml;
        n.NUMPARC_NS = c.parcelas;
        EXPECT_EQ(ValoresC100Saida(n, {}, Parametros(), "").IND_PAGTO, c.esperado) << c.prazo << "/" << c.xml;
    }
    // Freight types shift down by one (1→0, 2→1, 5→4), 9 stays 9, and an empty type stays empty.
    for (const auto& [tp, frt] : {std::pair{"1", "0"}, {"2", "1"}, {"5", "4"}, {"9", "9"}, {"", ""}}) {
        TNotaSaida n = Nota();
        n.TPFRETE_NS = tp;
        EXPECT_EQ(ValoresC100Saida(n, {}, Parametros(), "").IND_FRT, frt) << tp;
    }
}

// The discounts and the PIS/COFINS sums of the invoice, with the ICMS window.
TEST(RegrasSaida, ValoresDaNota) {
    TNotaSaida n = Nota();
    n.VRDESCTO_NS = V("5");
    n.VRDESCTOSUFRAMA_NS = V("1.10");
    n.VRDESCTOPIS_NS = V("0.20");
    n.VRDESCTOCOFINS_NS = V("0.30");
    struct Caso {
        const char *instalacao, *desconto;
    };
    // With the TREVANI installation, the name compared after trimming spaces, the invoice discount
    // absorbs the other three: 5 + 1,10 + 0,20 + 0,30 = 6,60. VL_ABAT_NT is 1,10 + 0,20 + 0,30 =
    // 1,60 for every installation.
    for (const Caso& c :
         {Caso{"", "5,00"}, Caso{"TREVANI", "6,60"}, Caso{" TREVANI ", "6,60"}, Caso{"OUTRA", "5,00"}}) {
        const TValoresC100Saida v = ValoresC100Saida(n, {}, Parametros(), c.instalacao);
        EXPECT_EQ(F2(v.VL_DESC), c.desconto) << c.instalacao;
        EXPECT_EQ(F2(v.VL_ABAT_NT), "1,60");
    }

    // Two lines, one of them without quantity (it writes no C170 but counts).
    TItemSaida a = Item(), b = Item();
    // A zero quantity keeps line b out of C170, yet its base of 33,33 still adds to the invoice's
    // PIS and COFINS below.
    b.QTDE = V("0");
    b.BASE_PIS_COFINS = V("33.33");
    b.VRICM_SA = V("3.33");
    struct CasoJanela {
        std::optional<DataHora> ini, fim;
        const char *pis, *cofins;
    };
    const CasoJanela janelas[] = {
        // 100 × 1,65% = 1,65 and 33,33 × 1,65% = 0,549945 → 0,55; COFINS 7,60 + 2,53
        {std::nullopt, std::nullopt, "2,20", "10,13"},
        // Inside the window the ICMS leaves the base: 82 and 30 → 1,35 + 0,50; 6,23 + 2,28
        {FazerDataHora(FazerDia(2024, 3, 1)), FazerDataHora(FazerDia(2024, 3, 10)), "1,85", "8,51"},
        // A window that ends the day before leaves it in.
        {FazerDataHora(FazerDia(2024, 3, 1)), FazerDataHora(FazerDia(2024, 3, 9)), "2,20", "10,13"},
        // One end missing: no window.
        {FazerDataHora(FazerDia(2024, 3, 1)), std::nullopt, "2,20", "10,13"},
    };
    // The sums come from the lines' own bases and rates, each line rounded before adding, and not
    // from VALOR_NS. Only the window ends change between cases.
    for (const CasoJanela& c : janelas) {
        TParametros p = Parametros();
        p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = c.ini;
        p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = c.fim;
        const TValoresC100Saida v = ValoresC100Saida(n, {a, b}, p, "");
        EXPECT_EQ(F2(v.VL_PIS), c.pis);
        EXPECT_EQ(F2(v.VL_COFINS), c.cofins);
    }
    // With no lines, both sums are zero instead of being missing.
    const TValoresC100Saida vazia = ValoresC100Saida(n, {}, Parametros(), "");
    EXPECT_EQ(F2(vazia.VL_PIS), "0,00");
    EXPECT_EQ(F2(vazia.VL_COFINS), "0,00");
}

TEST(RegrasSaida, ItemDoC170) {
    struct Caso {
        const char *qtde, *qtdeReal, *preco, *aliqIcms, *bicm;
        const char *qtd, *vlItem, *vlBcIcms;
    };
    const Caso casos[] = {
        {"2", "0", "50", "18", "100", "2,00000", "100,00", "100,00"},
        // The real quantity wins when above zero.
        {"2", "3", "50", "18", "150", "3,00000", "150,00", "150,00"},
        // Quantity × price at ten-thousandths, the tie to the even digit, then two places half away from zero.
        {"3", "0", "0.33335", "0", "1", "3,00000", "1,00", "0,00"},
        {"1.5", "0", "0.005", "0", "0", "1,50000", "0,01", "0,00"},
        // No ICMS rate: no ICMS base, whatever the column holds.
        {"1", "0", "10", "0", "10", "1,00000", "10,00", "0,00"},
    };
    // In the third case, 3 × 0,33335 = 1,00005 becomes 1,0000 at ten-thousandths (tie to even),
    // hence 1,00. In the fourth, 1,5 × 0,005 = 0,0075 is exact at ten-thousandths and rounds half
    // away to 0,01.
    for (const Caso& c : casos) {
        TItemSaida i = Item();
        i.QTDE = V(c.qtde);
        i.QTDE_REAL = V(c.qtdeReal);
        i.PRECO = V(c.preco);
        i.ALIQICM_SA = V(c.aliqIcms);
        i.BICM_SA = V(c.bicm);
        const TValoresC170Saida v = ValoresC170Saida(i, Parametros());
        EXPECT_EQ(v.QTD.Formatar(5), c.qtd) << c.qtde << " × " << c.preco;
        EXPECT_EQ(F2(v.VL_ITEM), c.vlItem) << c.qtde << " × " << c.preco;
        EXPECT_EQ(F2(v.VL_BC_ICMS), c.vlBcIcms) << c.qtde << " × " << c.preco;
    }

    // All four discounts add up in VL_DESC: 1,11 + 2 + 0,005 + 0,00005 = 3,11505.
    TItemSaida i = Item();
    i.VRDESCTO = V("1.11");
    i.VRDESCTO_SUFRAMA = V("2");
    i.VRDESCTO_SUF_PIS = V("0.005");
    i.VRDESCTO_SUF_COFINS = V("0.00005");
    i.CST_IPI_SA = "053";
    i.CST_PIS_SA = "101";
    i.CST_COFINS_SA = "6";
    const TValoresC170Saida v = ValoresC170Saida(i, Parametros());
    EXPECT_EQ(F2(v.VL_DESC), "3,12");  // 3,11505: 3,1150 at ten-thousandths (tie to even), 3,12 at two places
    // CST codes keep their last two digits when longer ("053" becomes "53", "101" becomes "01"); a
    // single digit is left as it is.
    EXPECT_EQ(v.CST_IPI, "53");
    EXPECT_EQ(v.CST_PIS, "01");
    EXPECT_EQ(v.CST_COFINS, "6");
    // The contributions are computed on the baseline base of 100: 100 × 1,65 % = 1,65 and 100 ×
    // 7,6 % = 7,60.
    EXPECT_EQ(F2(v.contribuicoes.VL_BC_PIS), "100,00");
    EXPECT_EQ(F2(v.contribuicoes.VL_PIS), "1,65");
    EXPECT_EQ(F2(v.contribuicoes.VL_COFINS), "7,60");

    // A zero rate leaves its base at zero.
    i.ALIQ_PIS_SA = V("0");
    // Only the PIS rate was zeroed, so the COFINS base stays at 100.
    EXPECT_EQ(F2(ValoresC170Saida(i, Parametros()).contribuicoes.VL_BC_PIS), "0,00");
    EXPECT_EQ(F2(ValoresC170Saida(i, Parametros()).contribuicoes.VL_BC_COFINS), "100,00");
}

TEST(RegrasSaida, QuandoOItemGeraC170E1011) {
    struct Caso {
        const char *qtde, *qtdeReal, *parametro;
        bool gera;
    };
    // A quantity or real quantity above zero writes C170. Zero or negative quantities write it
    // only when the parameter is "S"; "N" behaves like an empty parameter.
    for (const Caso& c : {Caso{"1", "0", "", true}, Caso{"0", "0", "", false}, Caso{"0", "2", "", true},
                          Caso{"-1", "0", "", false}, Caso{"0", "0", "S", true}, Caso{"0", "0", "N", false}}) {
        TItemSaida i = Item();
        i.QTDE = V(c.qtde);
        i.QTDE_REAL = V(c.qtdeReal);
        TParametros p = Parametros();
        p.GERAR_C170_SAI_QTDE_ZERO = c.parametro;
        EXPECT_EQ(GeraC170Saida(i, p), c.gera) << c.qtde << "/" << c.qtdeReal << "/" << c.parametro;
    }

    struct Caso1011 {
        const char *ligado, *lista, *cfop, *icms, *pis, *cofins;
        bool vai;
    };
    // Register 1011 needs the switch at "S", the line's CFOP in the semicolon-separated list (an
    // empty CFOP never matches), ICMS above zero, and at least one PIS or COFINS rate above zero.
    const Caso1011 casos[] = {
        {"S", "5102;6102", "5102", "18", "1.65", "7.6", true}, {"N", "5102;6102", "5102", "18", "1.65", "7.6", false},
        {"S", "6102", "5102", "18", "1.65", "7.6", false},     {"S", "5102", "", "18", "1.65", "7.6", false},
        {"S", "5102", "5102", "0", "1.65", "7.6", false},      {"S", "5102", "5102", "18", "0", "7.6", true},
        {"S", "5102", "5102", "18", "0", "0", false},
    };
    for (const Caso1011& c : casos) {
        TItemSaida i = Item();
        i.CFOP_SA = c.cfop;
        i.VRICM_SA = V(c.icms);
        i.ALIQ_PIS_SA = V(c.pis);
        i.ALIQ_COFINS_SA = V(c.cofins);
        TParametros p = Parametros();
        p.REG_1011_SEM_ICMS_BC_PISCOFINS = c.ligado;
        p.REG_1011_CFOP_SAIDA = c.lista;
        EXPECT_EQ(VaiParaReg1011Saida(i, p), c.vai) << c.ligado << "/" << c.lista << "/" << c.cfop;
    }
}

// The revenue every line of an accepted invoice feeds, with or without C170.
TEST(RegrasSaida, ReceitaDoItem) {
    struct Caso {
        const char *aliqPis, *aliqCofins, *blocoP;
        bool feeds, semPis, semCofins;
    };
    // A line with both rates above zero feeds revenue only when GERAR_REG_P is "S". A zero rate
    // always feeds it and flags that contribution as absent, even with "N". The revenue is PRREAL,
    // 100.
    const Caso casos[] = {
        {"1.65", "7.6", "", false, false, false}, {"1.65", "7.6", "S", true, false, false},
        {"0", "7.6", "", true, true, false},      {"1.65", "0", "", true, false, true},
        {"0", "0", "N", true, true, true},
    };
    for (const Caso& c : casos) {
        TItemSaida i = Item();
        i.ALIQ_PIS_SA = V(c.aliqPis);
        i.ALIQ_COFINS_SA = V(c.aliqCofins);
        TParametros p = Parametros();
        p.GERAR_REG_P = c.blocoP;
        TNotaSaida n = Nota();
        // One line on the invoice, which makes the one-line complementary rule possible; it does
        // not apply here, because the baseline purpose is 1.
        n.quantidadeItens = 1;
        const auto r = ReceitaItemSaida(n, i, p);
        ASSERT_EQ(r.has_value(), c.feeds) << c.aliqPis << "/" << c.aliqCofins << "/" << c.blocoP;
        if (!r) continue;
        EXPECT_EQ(r->semPis, c.semPis);
        EXPECT_EQ(r->semCofins, c.semCofins);
        EXPECT_EQ(F2(r->receita), "100,00");
    }

    // A complementary invoice with one priceless line takes the invoice's
    // merchandise value; with two lines it does not.
    TItemSaida i = Item();
    // A zero PIS rate makes this line feed revenue whatever block P says. Without a net value or
    // price, only the freight of 2,50 remains as its own figure.
    i.ALIQ_PIS_SA = V("0");
    i.PRREAL = V("0");
    i.PRECO = V("0");
    i.VRFRETE = V("2.5");
    TNotaSaida n = Nota();
    n.FINALIDADE_NFE_NS = "2";
    n.VRMERC_NS = V("40");
    struct CasoCompl {
        std::size_t itens;
        const char* finalidade;
        const char* receita;
    };
    // Purpose 2 with a single line adds the merchandise: 40 + 2,50 = 42,50. Two lines, or purpose
    // 1, leave the freight alone. The same invoice is reused, and each case sets both fields it
    // depends on.
    for (const CasoCompl& c : {CasoCompl{1, "2", "42,50"}, CasoCompl{2, "2", "2,50"}, CasoCompl{1, "1", "2,50"}}) {
        n.quantidadeItens = c.itens;
        n.FINALIDADE_NFE_NS = c.finalidade;
        const auto r = ReceitaItemSaida(n, i, Parametros());
        ASSERT_TRUE(r);
        EXPECT_EQ(F2(r->receita), c.receita) << c.itens << "/" << c.finalidade;
    }
}

}  // namespace
}  // namespace sped
