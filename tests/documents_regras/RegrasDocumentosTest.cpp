// The rules of the freight, utility and telecom documents, from the document
// as the entry walk reads it, what was found about it and the parameters
// alone: this program links no database.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Parametros.h"
#include "documents/RegrasDocumentos.h"

namespace sped::documentos {
namespace {

// Parses a literal with TValor::Ler and takes its value. This file passes dot-decimal literals
// such as "1.65" and "100.005".
TValor V(const char* t) { return *TValor::Ler(t); }
// Two-place text with a decimal comma, such as "1000,00", which is the form the expected values
// use.
std::string F2(TValor v) { return v.Formatar(2); }

// The period is March 2024, with no ICMS exclusion window set.
TParametros Parametros() {
    TParametros p;
    p.DATA_INI = FazerDia(2024, 3, 1);
    p.DATA_FIM = FazerDia(2024, 3, 31);
    return p;
}

// The entry falls on 5 March at 14:30. With value 1000, ICMS 120 and rates 1.65 and 7.6, the base
// is 1000 outside any window and 880 inside one.
TNotaEntrada Frete() {
    TNotaEntrada ne;
    ne.FILIAL_NE = 1;
    ne.DOCTO_NE = 555;
    ne.SERIE_NE = "1";
    ne.FORNEC_NE = 501;
    ne.ENTRADA_NE = FazerDataHora(FazerDia(2024, 3, 5), 14, 30);
    ne.SERFISC_NE = "1";
    ne.DOCTO_FISCAL_NE = "1234";
    ne.TPFRETE_NE = "2";
    ne.VALOR_NE = V("1000");
    ne.VRICM_NE = V("120");
    ne.ALIQ_PIS_NE = V("1.65");
    ne.ALIQ_COFINS_NE = V("7.6");
    return ne;
}

// Who bears the freight, by the carried sale or purchase; a document carries
// a purchase only when FRETE_ENTSAI_NE is "E", and the other side is never
// looked at.
TEST(NaturezaFrete, PelaNotaTransportada) {
    // A CFOP of only one character must still give 9 rather than be taken for a sale.
    const TVendaTransportada vendaVendedor{"5101", "1"}, vendaComprador{"6101", "2"}, semFreteTipo{"5102", ""},
        devolucao{"5201", "1"}, outrasSaidas{"5949", "1"}, cfopCurto{"5", "1"};
    const TCompraTransportada comPis{V("1.65"), V("0")}, comCofins{V("0"), V("7.60")}, semCredito{V("0"), V("0")},
        negativa{V("-1"), V("-1")};
    struct Caso {
        const char* nome;
        const char* freteEntSai;
        std::optional<TVendaTransportada> venda;
        std::optional<TCompraTransportada> compra;
        const char* esperado;
    };
    // With "S" or empty, only the sale counts, so a found purchase still gives 9. With "E", only
    // the purchase counts, so a found sale still gives 3. Zero or negative PIS and COFINS both
    // give 3.
    const std::vector<Caso> casos = {
        {"venda, frete do vendedor", "S", vendaVendedor, std::nullopt, "0"},
        {"venda, frete do comprador", "S", vendaComprador, std::nullopt, "1"},
        {"venda sem tipo de frete: do comprador", "", semFreteTipo, std::nullopt, "1"},
        {"CFOP que não é de venda", "S", devolucao, std::nullopt, "9"},
        {"outras saídas", "S", outrasSaidas, std::nullopt, "9"},
        {"CFOP de um dígito", "S", cfopCurto, std::nullopt, "9"},
        {"venda não encontrada", "S", std::nullopt, comPis, "9"},
        {"sem indicador: venda", "", std::nullopt, comPis, "9"},
        {"compra com PIS", "E", vendaVendedor, comPis, "2"},
        {"compra com COFINS", "E", std::nullopt, comCofins, "2"},
        {"compra sem crédito", "E", std::nullopt, semCredito, "3"},
        {"compra com valores negativos", "E", std::nullopt, negativa, "3"},
        {"compra não encontrada", "E", vendaVendedor, std::nullopt, "3"},
    };
    for (const Caso& c : casos) EXPECT_EQ(NaturezaFrete(c.freteEntSai, c.venda, c.compra), c.esperado) << c.nome;
}

// The base is the document's value, less its ICMS when the entry's day lies
// in the exclusion window (its hour does not count); each amount is base ×
// rate / 100 rounded half away from zero at two places.
TEST(ContribuicoesDocumento, BaseEValoresPelaJanelaDeExclusao) {
    struct Caso {
        const char* nome;
        std::optional<Dia> inicio, fim;
        const char* valor;
        const char* icms;
        const char* base;
        const char* pis;
        const char* cofins;
    };
    // Inside the window: 1000 − 120 = 880, then 880 × 1,65 % = 14,52 and × 7,60 % = 66,88. An
    // entry on either boundary day is inside. A window without an end excludes nothing. 10 × 1,65
    // % = 0,165 rounds up to 0,17. The value 100.005 becomes a base of 100,01.
    const std::vector<Caso> casos = {
        {"sem janela", std::nullopt, std::nullopt, "1000", "120", "1000,00", "16,50", "76,00"},
        {"entrada no último dia da janela", FazerDia(2024, 3, 1), FazerDia(2024, 3, 5), "1000", "120", "880,00",
         "14,52", "66,88"},
        {"entrada no primeiro dia da janela", FazerDia(2024, 3, 5), FazerDia(2024, 3, 31), "1000", "120", "880,00",
         "14,52", "66,88"},
        {"entrada depois da janela", FazerDia(2024, 3, 1), FazerDia(2024, 3, 4), "1000", "120", "1000,00", "16,50",
         "76,00"},
        {"janela sem fim", FazerDia(2024, 3, 1), std::nullopt, "1000", "120", "1000,00", "16,50", "76,00"},
        {"meio centavo vai para cima", std::nullopt, std::nullopt, "10", "0", "10,00", "0,17", "0,76"},
        {"valor com mais casas vai a duas", std::nullopt, std::nullopt, "100.005", "0", "100,01", "1,65", "7,60"},
    };
    for (const Caso& c : casos) {
        TParametros p = Parametros();
        if (c.inicio) p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(*c.inicio);
        // The end is placed at 08:00, before the 14:30 entry on the same day, and the last-day
        // case is still inside. This shows the hour is ignored.
        if (c.fim) p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(*c.fim, 8);
        TNotaEntrada ne = Frete();
        ne.VALOR_NE = V(c.valor);
        ne.VRICM_NE = V(c.icms);
        const TContribuicoesDocumento r = ContribuicoesDocumento(ne, p);
        EXPECT_EQ(F2(r.base), c.base) << c.nome;
        EXPECT_EQ(F2(r.pis), c.pis) << c.nome;
        EXPECT_EQ(F2(r.cofins), c.cofins) << c.nome;
    }
}

// A document without an entry date is never inside the window.
TEST(ContribuicoesDocumento, SemDataDeEntradaNaoEntraNaJanela) {
    // The window spans 2000 to 2099, and the base still stays 1000,00 once the entry date is
    // reset.
    TParametros p = Parametros();
    p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2000, 1, 1));
    p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2099, 1, 1));
    TNotaEntrada ne = Frete();
    ne.ENTRADA_NE.reset();
    EXPECT_EQ(F2(ContribuicoesDocumento(ne, p).base), "1000,00");
}

// Series, CT-e type, freight indicator, untaxed value and the number the key
// is checked against, by model and installation.
TEST(ValoresD100, PorModeloEInstalacao) {
    struct Caso {
        const char* nome;
        const char* modelo;
        const char* serie;
        bool tresDigitos;  // SERIE_DOCTO_3_DIGITOS
        const char* instalacao;
        const char* doctoFiscal;
        const char* ser;
        const char* tpCte;
        bool confere;
        const char* numeroChave;
    };
    // A blank fiscal number ("  ") switches the key check to the internal 555. With the parameter
    // on, models 57 and 67 are padded to three digits, while 08 and an empty model are not. The
    // VIRSO installation pads model 57 even with the parameter off. Only model 57 gets TP_CTE 0
    // and a key check.
    const std::vector<Caso> casos = {
        {"CT-e", "57", "1", false, "", "1234", "1", "0", true, "1234"},
        {"CT-e sem número fiscal: o interno", "57", "1", false, "", "  ", "1", "0", true, "555"},
        {"CT-e com série de três dígitos", "57", "1", true, "", "1234", "001", "0", true, "1234"},
        {"série já com três dígitos", "57", "12", true, "", "1234", "012", "0", true, "1234"},
        {"série longa fica", "57", "1234", true, "", "1234", "1234", "0", true, "1234"},
        {"CT-e OS", "67", "7", true, "", "", "007", "", false, ""},
        {"instalação com três dígitos desde 09/2017", "57", "5", false, "VIRSO", "1", "005", "0", true, "1"},
        {"conhecimento em papel", "08", "1", true, "", "2001", "1", "", false, ""},
        {"modelo vazio", "", "1", true, "", "2001", "1", "", false, ""},
    };
    for (const Caso& c : casos) {
        TParametros p = Parametros();
        p.SERIE_DOCTO_3_DIGITOS = c.tresDigitos;
        TNotaEntrada ne = Frete();
        ne.SERFISC_NE = c.serie;
        ne.DOCTO_FISCAL_NE = c.doctoFiscal;
        const TValoresD100 v = ValoresD100(ne, c.modelo, p, c.instalacao);
        EXPECT_EQ(v.SER, c.ser) << c.nome;
        EXPECT_EQ(v.TP_CTE, c.tpCte) << c.nome;
        EXPECT_EQ(v.conferirChave, c.confere) << c.nome;
        EXPECT_EQ(v.numeroChave, c.numeroChave) << c.nome;
    }
}

TEST(ValoresD100, IndicadorDeFreteEValorNaoTributado) {
    struct Caso {
        const char* tpFrete;
        const char* indFrt;
    };
    // Freight types 1, 2, 3 and 5 map to 0, 1, 2 and 4, while 9 and empty are kept as they are.
    // VL_NT is the exempt plus the other ICMS, 10,5 + 2,25 = 12,75, whatever the freight type.
    for (const Caso& c : std::vector<Caso>{{"1", "0"}, {"2", "1"}, {"3", "2"}, {"5", "4"}, {"9", "9"}, {"", ""}}) {
        TNotaEntrada ne = Frete();
        ne.TPFRETE_NE = c.tpFrete;
        ne.ISENTOICMS_NE = V("10.5");
        ne.OUTROSICMS_NE = V("2.25");
        const TValoresD100 v = ValoresD100(ne, "57", Parametros(), "");
        EXPECT_EQ(v.IND_FRT, c.indFrt) << c.tpFrete;
        EXPECT_EQ(F2(v.VL_NT), "12,75");
    }
}

TEST(PrimeiraParteNota, CortaNoUltimoBrancoDos255PrimeirosCaracteres) {
    const std::string infCpl = "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>";
    // A 254-character run followed by " bcd" is cut at its blank, at index 254. A 300-character
    // run with no blank is cut hard at 255. "ab " followed by a run is cut at index 2.
    const std::string a254(254, 'a'), a300(300, 'a');
    std::string palavras;
    while (palavras.size() < 300) palavras += "abcdefghi ";
    const struct {
        std::string texto, esperado;
    } casos[] = {
        {"  frete de compra  ", "frete de compra"},
        {std::string(255, 'x'), std::string(255, 'x')},
        {a254 + " bcd", a254},
        {a300, std::string(255, 'a')},
        {"ab " + a300, "ab"},
        {infCpl, ""},
        {" " + infCpl + " pedido 12 " + infCpl, "pedido 12"},
        {"<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\" />",
         "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\" />"},
        {"", ""},
        // Words of ten characters: the blank at 249 is the last among the first 255.
        {palavras, palavras.substr(0, 249)},
    };
    // The empty self-closing infCpl element is removed and the remaining text is trimmed. The
    // variant with a blank before "/>" is kept as it is.
    for (const auto& c : casos) EXPECT_EQ(PrimeiraParteNota(c.texto), c.esperado) << c.texto;
}

// A telecom bill is written when a situation is in the table and does not
// deny the credit.
TEST(SituacaoDaDireitoACredito, PelaTabelaDeSituacoes) {
    // "S" and an empty flag both allow credit. "N" denies it, and so does a situation missing from
    // the table (nullopt).
    EXPECT_TRUE(SituacaoDaDireitoACredito(std::string("S")));
    EXPECT_TRUE(SituacaoDaDireitoACredito(std::string("")));
    EXPECT_FALSE(SituacaoDaDireitoACredito(std::string("N")));
    EXPECT_FALSE(SituacaoDaDireitoACredito(std::nullopt));
}

TEST(CreditoDocumento, PelaSituacaoENatureza) {
    struct Caso {
        bool pis, cofins;
        const char* natureza;
        TCreditoDocumento esperado;
    };
    const std::vector<Caso> casos = {
        {false, false, "04", TCreditoDocumento::nenhum},    {false, false, "", TCreditoDocumento::nenhum},
        {true, false, "04", TCreditoDocumento::apurado},    {false, true, "13", TCreditoDocumento::apurado},
        {true, true, "  ", TCreditoDocumento::semNatureza}, {false, true, "", TCreditoDocumento::semNatureza},
    };
    // When neither tax gives credit the result is nenhum, whatever the nature. When either does, a
    // nature that is blank after trimming ("  " or "") gives semNatureza; otherwise the result is
    // apurado.
    for (const Caso& c : casos)
        EXPECT_EQ(CreditoDocumento(c.pis, c.cofins, c.natureza), c.esperado)
            << c.pis << c.cofins << "'" << c.natureza << "'";
}

}  // namespace
}  // namespace sped::documentos
