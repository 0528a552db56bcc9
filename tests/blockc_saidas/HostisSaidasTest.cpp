// Outgoing invoices with values no file should carry as they are: an amount
// past what an amount holds, a text longer than any field, the same invoice
// under two internal numbers, negative amounts and rates. None of them ends
// the run or passes unannounced.
#include <algorithm>

#include "SaidasTeste.h"

namespace sped::test {
namespace {

class SaidasHostis : public SaidasTeste {
protected:
    // The PIS contribution lines' total revenue and base.
    std::pair<TValor, TValor> Contribuicao() {
        TValor rec, base;
        for (const auto& [chave, l] : Acum().cdsRegM210) {
            rec += l.VL_REC_BRT;
            base += l.VL_BC_CONT;
        }
        return {rec, base};
    }
};

// One line of 100,000,000 pairs at 1,000.00 each does not fit in an amount:
// that invoice is an error entry naming the table, the columns and the
// invoice, and is left out (no C100, no C170, nothing in Block M); the
// invoices before and after it are written.
TEST_F(SaidasHostis, ValorForaDoLimiteDeixaANotaDeForaComUmErroQueANomeia) {
    Nota(1);
    Item(1, 1);
    Nota(2, {{"CHAVE_NFE_NS", T(ChaveNota(2).c_str())}});
    Item(2, 1, {{"QTDE_SA", N("100000000")}, {"QTDE_REAL_SA", N("100000000")}, {"PRECO_SA", N("1000")}});
    Nota(3, {{"CHAVE_NFE_NS", T(ChaveNota(3).c_str())}});
    Item(3, 1);
    const auto c100 = GerarSaidas("C100");
    ASSERT_EQ(c100.size(), 2u);
    EXPECT_EQ(Campo(c100[0], 8), "1");
    EXPECT_EQ(Campo(c100[1], 8), "3");
    EXPECT_EQ(Linhas("C170").size(), 2u);
    ASSERT_EQ(Erros("C100").size(), 1u);
    EXPECT_EQ(Erros("C100")[0],
              "NF saída num. 2 série 1 filial 1: ITENSNS.QTDE_REAL_SA × PRECO_SA do item 1 (100000000,0000 × "
              "1000,0000) passa do limite de um valor; o documento ficou fora do arquivo.");
    EXPECT_EQ(Contribuicao(), std::make_pair(*TValor::Ler("2000"), *TValor::Ler("2000")));
}

// OBSERVACOES_NS of 70 KB (past what the engine converts to a string) is read
// whole: its C110 pieces, each with its 0450, hold the whole text in order.
TEST_F(SaidasHostis, TextoDeMaisDe64KBELidoInteiro) {
    std::string longo;
    for (int n = 0; longo.size() < 70000; ++n) longo += "Observação " + std::to_string(n) + " ";
    Nota(1, {{"OBSERVACOES_NS", T(longo.c_str())}});
    Item(1, 1);
    const auto c110 = GerarSaidas("C110");
    const auto l0450 = Linhas("0450");
    ASSERT_EQ(c110.size(), l0450.size());
    ASSERT_GT(l0450.size(), 200u);
    std::string juntado;
    for (const auto& l : l0450) {
        const std::string texto = Campo(l, 3);
        EXPECT_LE(texto.size(), 255u);
        juntado += texto + " ";
    }
    EXPECT_EQ(juntado, longo);
}

// The same invoice (participant, model, series, number and key) stored under
// two internal numbers: the first is written, the second reported with both
// numbers, and its revenue and contribution count once.
TEST_F(SaidasHostis, MesmaNotaComDoisNumerosInternosEscritaUmaVez) {
    Nota(1, {{"DOCTO_FISCAL_NS", T("501")}, {"CHAVE_NFE_NS", T(ChaveNota(501).c_str())}});
    Item(1, 1);
    Nota(2, {{"DOCTO_FISCAL_NS", T("501")}, {"CHAVE_NFE_NS", T(ChaveNota(501).c_str())}});
    Item(2, 1);
    Nota(3, {{"DOCTO_FISCAL_NS", T("502")}, {"CHAVE_NFE_NS", T(ChaveNota(502).c_str())}});
    Item(3, 1);
    const auto c100 = GerarSaidas("C100");
    ASSERT_EQ(c100.size(), 2u);
    EXPECT_EQ(Campo(c100[0], 8), "501");
    EXPECT_EQ(Campo(c100[1], 8), "502");
    EXPECT_EQ(Linhas("C170").size(), 2u);
    EXPECT_EQ(Erros("C100"), (std::vector<std::string>{
                                 "NF saída num. 2 série 1 filial 1 é o mesmo documento que NF saída num. 1 série 1 "
                                 "filial 1 (mesmo estabelecimento, participante, modelo, série, número e chave): só o "
                                 "primeiro foi escrito, e seu crédito conta uma vez."}));
    EXPECT_EQ(Contribuicao(), std::make_pair(*TValor::Ler("2000"), *TValor::Ler("2000")));
}

// A negative amount or rate is an error entry naming the invoice (and the
// line) and the field; the invoice is still written, with its problem known.
TEST_F(SaidasHostis, ValoresEAliquotasNegativosSaoErrosQueNomeiamODocumento) {
    Nota(1, {{"VALOR_NS", N("-100")}});
    Item(1, 1, {{"ALIQ_PIS_SA", N("-1.65")}});
    GerarSaidas();
    EXPECT_EQ(Erros("C100"),
              (std::vector<std::string>{"NF saída num. 1 série 1 filial 1: C100 VL_DOC negativo (-100,00)."}));
    const auto c170 = Erros("C170");
    EXPECT_NE(std::find(c170.begin(), c170.end(),
                        "NF saída num. 1 série 1 filial 1, item 1: C170 ALIQ_PIS negativo (-1,65)."),
              c170.end());
}

// A line whose PIS/COFINS situation is not in the official table is an error
// entry naming the invoice and the line; its tax, which no register of Block
// M takes, is announced rather than silently left out of M210/M610.
TEST_F(SaidasHostis, CstForaDaTabelaEValorQueNenhumRegistroDoBlocoMTomaSaoRelatados) {
    Nota(1);
    Item(1, 1);
    Item(1, 2, {{"CST_PIS_SA", T("77")}, {"CST_COFINS_SA", T("77")}});
    GerarSaidas();
    const auto c170 = Erros("C170");
    for (const std::string esperado : {
             "NF saída num. 1 série 1 filial 1, item 2: C170 CST_PIS \"77\" não está na tabela 4.3.3",
             "NF saída num. 1 série 1 filial 1, item 2: C170 CST_COFINS \"77\" não está na tabela 4.3.4",
             "NF saída num. 1 série 1 filial 1, item 2: CST_PIS \"77\" com PIS de 16,50 e alíquota 1,65: nenhum "
             "registro do bloco M toma esse valor (M210 toma os CST 01 a 05, M400 as receitas sem alíquota); ele "
             "fica fora da apuração.",
             "NF saída num. 1 série 1 filial 1, item 2: CST_COFINS \"77\" com COFINS de 76,00 e alíquota 7,60: "
             "nenhum registro do bloco M toma esse valor (M610 toma os CST 01 a 05, M800 as receitas sem alíquota); "
             "ele fica fora da apuração.",
         })
        EXPECT_TRUE(std::any_of(c170.begin(), c170.end(), [&](const auto& m) { return m.starts_with(esperado); }))
            << esperado;
    // Only the line with a code of the table reaches the contribution lines.
    EXPECT_EQ(Contribuicao(), std::make_pair(*TValor::Ler("1000"), *TValor::Ler("1000")));
}

// The invoice's own codes too: model, ICMS situation, payment and freight
// indicators outside their tables, each named with the table and the
// invoice.
TEST_F(SaidasHostis, CodigosDaNotaForaDaTabelaSaoRelatados) {
    Nota(1, {{"MODELO_DOC_NS", T("99")}, {"INDPAG_XML_NS", T("5")}, {"TPFRETE_NS", T("8")}});
    Item(1, 1, {{"CST_SA", T("999")}});
    GerarSaidas();
    const auto c100 = Erros("C100");
    for (const std::string esperado : {"NF saída num. 1 série 1 filial 1: C100 COD_MOD \"99\" não está na",
                                       "NF saída num. 1 série 1 filial 1: C100 IND_PGTO \"5\" não está na",
                                       "NF saída num. 1 série 1 filial 1: C100 IND_FRT \"8\" não está na"})
        EXPECT_TRUE(std::any_of(c100.begin(), c100.end(), [&](const auto& m) { return m.starts_with(esperado); }))
            << esperado;
    const auto c170 = Erros("C170");
    EXPECT_TRUE(std::any_of(c170.begin(), c170.end(), [](const auto& m) {
        return m.starts_with(
            "NF saída num. 1 série 1 filial 1, item 1: C170 CST_ICMS \"999\" não está na tabela 4.3.1");
    }));
}

}  // namespace
}  // namespace sped::test
