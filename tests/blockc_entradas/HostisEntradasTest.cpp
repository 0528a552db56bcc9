// Incoming documents with values no file should carry as they are: an amount
// past what an amount holds, texts longer than any field, the same document
// under two internal numbers. None of them ends the run or passes
// unannounced, and no credit is counted twice.
#include <algorithm>

#include "EntradasTeste.h"

namespace sped::test {
namespace {

class EntradasHostis : public EntradasTeste {
protected:
    // The base of every PIS credit (M105), summed.
    TValor BaseCreditos() {
        TValor total;
        for (const auto& [chave, m105] : Acum().cdsRegM105) total += m105.VL_BC_TOT;
        return total;
    }

    static std::string TextoLongo() {
        std::string longo;
        for (int n = 0; longo.size() < 70000; ++n) longo += "Texto " + std::to_string(n) + " ";
        return longo;
    }

    // The 0450 texts, joined with a blank after each.
    std::string TextosDas0450() {
        std::string juntado;
        for (const auto& l : Linhas("0450")) juntado += Campo(l, 3) + " ";
        return juntado;
    }
};

// A line of 100,000,000 kg at 1,000.00 each does not fit in an amount: that
// invoice is an error entry naming the table, the columns and the invoice,
// and is left out with its credit; the others are written.
TEST_F(EntradasHostis, ValorForaDoLimiteDeixaANotaDeForaComUmErroQueANomeia) {
    for (std::int64_t docto : {1, 2, 3}) {
        Nota(docto);
        LinhaMP(docto, 1, 1, docto == 2 ? Colunas{{"QTDE_EMP", N("100000000")}, {"PRECO_EMP", N("1000")}} : Colunas{});
    }
    GerarEntradas();
    ASSERT_EQ(Linhas("C100").size(), 2u);
    EXPECT_EQ(Linhas("C170").size(), 2u);
    EXPECT_EQ(Erros("C100"), (std::vector<std::string>{
                                 "NF entrada num. 2 série 1 fornecedor 10 filial 1: ENTRADAMP.QTDE_EMP × PRECO_EMP do "
                                 "item 1 (100000000,0000 × 1000,0000) passa do limite de um valor; o documento ficou "
                                 "fora do arquivo."}));
    EXPECT_EQ(BaseCreditos(), *TValor::Ler("2000"));
}

// The same invoice under two internal numbers (same supplier, model, series,
// number and key): written once, the second reported with both numbers, its
// credit counted once. A third with another number is written.
TEST_F(EntradasHostis, MesmaNotaComDoisNumerosInternosEscritaECreditadaUmaVez) {
    Nota(1, {{"DOCTO_FISCAL_NE", T("777")}});
    LinhaMP(1, 1, 1);
    Nota(2, {{"DOCTO_FISCAL_NE", T("777")}});
    LinhaMP(2, 1, 1);
    Nota(3, {{"DOCTO_FISCAL_NE", T("778")}});
    LinhaMP(3, 1, 1);
    GerarEntradas();
    const auto c100 = Linhas("C100");
    ASSERT_EQ(c100.size(), 2u);
    EXPECT_EQ(Campo(c100[0], 8), "777");
    EXPECT_EQ(Campo(c100[1], 8), "778");
    EXPECT_EQ(Erros("C100"), (std::vector<std::string>{
                                 "NF entrada num. 2 série 1 fornecedor 10 filial 1 é o mesmo documento que NF entrada "
                                 "num. 1 série 1 fornecedor 10 filial 1 (mesmo estabelecimento, participante, modelo, "
                                 "série, número e chave): só o primeiro foi escrito, e seu crédito conta uma vez."}));
    EXPECT_EQ(BaseCreditos(), *TValor::Ler("2000"));
}

// The same holds for the other documents: a utility bill twice reaches its
// builder once and is reported under C500.
TEST_F(EntradasHostis, ContaDeEnergiaRepetidaVaiUmaVezAoConstrutor) {
    Nota(1, {{"TPDOC_NE", T("ENER")}, {"DOCTO_FISCAL_NE", T("4455")}});
    Nota(2, {{"TPDOC_NE", T("ENER")}, {"DOCTO_FISCAL_NE", T("4455")}});
    std::vector<std::int64_t> chamados;
    TBuildersDocumentos docs;
    docs.utilidade = [&](const TNotaEntrada& n) { chamados.push_back(n.DOCTO_NE); };
    GerarEntradas(docs);
    EXPECT_EQ(chamados, (std::vector<std::int64_t>{1}));
    ASSERT_EQ(Erros("C500").size(), 1u);
    EXPECT_TRUE(
        Erros("C500")[0].starts_with("NF entrada num. 2 série 1 fornecedor 10 filial 1 é o mesmo documento "
                                     "que NF entrada num. 1 série 1 fornecedor 10 filial 1"))
        << Erros("C500")[0];
}

// OBS_NE and TXT_COMPL_IC of 70 KB (past what the engine converts to a
// string) are read whole: the C110 pieces hold the whole text.
TEST_F(EntradasHostis, TextosDeMaisDe64KBSaoLidosInteiros) {
    const std::string longo = TextoLongo();
    Nota(1, {{"OBS_NE", T(longo.c_str())}});
    LinhaMP(1, 1, 1);
    GerarEntradas();
    EXPECT_EQ(TextosDas0450(), longo);
    EXPECT_EQ(Linhas("C110").size(), Linhas("0450").size());

    Nota(2);
    LinhaMP(2, 1, 1);
    Inserir(banco_.conexao(), "INFCOMPL_NF",
            {{"FILIAL_IC", I(1)},
             {"FORNEC_IC", I(10)},
             {"DOCTO_IC", I(2)},
             {"SERIE_IC", T("1")},
             {"COD_INF_IC", T("1")},
             {"TIPO_REG_IC", T("C110")},
             {"TXT_COMPL_IC", T(longo.c_str())}});
    GerarEntradas();
    EXPECT_EQ(TextosDas0450(), longo + longo);
}

// A credit line whose nature of the credit base is not in the official table
// (it reaches M105) is an error entry naming the invoice and the line.
TEST_F(EntradasHostis, NaturezaDoCreditoForaDaTabelaERelatada) {
    Nota(1);
    LinhaMP(1, 1, 1, {{"NAT_BC_CRED_EMP", T("XX")}});
    LinhaMP(1, 2, 1);
    GerarEntradas();
    const auto m105 = Erros("M105");
    ASSERT_EQ(m105.size(), 1u);
    EXPECT_TRUE(m105[0].starts_with(
        "NF entrada num. 1 série 1 fornecedor 10 filial 1, item 1: M105 NAT_BC_CRED \"XX\" não está na tabela 4.3.7"))
        << m105[0];
}

}  // namespace
}  // namespace sped::test
