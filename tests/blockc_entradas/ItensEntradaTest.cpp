// The lines of incoming goods invoices: both sources, the merge of size rows,
// C170, the credit of every line, returns and their 1011 rows, the ICMS
// window, and the item figures.
#include "EntradasTeste.h"
#include "blockc/LeituraEntrada.h"
#include "blockm/ApuracaoM.h"

namespace sped::test {
namespace {

using ItensEntrada = EntradasTeste;

// The PIS credits of the run as Block M computes them (nothing deducted).
std::vector<TUsoCredito> CreditosPis(const TAcumuladoresM& acc) {
    return DeduzirCreditos(acc.cdsRegM100, acc.cdsRegM105, TValor{});
}

std::vector<std::string> Campos(const std::vector<std::string>& linhas, std::size_t n) {
    std::vector<std::string> v;
    for (const auto& l : linhas) v.push_back(Campo(l, n));
    return v;
}

TEST_F(ItensEntrada, LinhaDeMateriaPrima) {
    Inserir(banco_.conexao(), "MPRIMA_FORNEC",
            {{"FORNEC_MF", I(10)}, {"MPRIMA_MF", I(312)}, {"DESCMP_MF", T("COURO\tBOVINO")}});
    Nota(100);
    LinhaMP(100, 1, 1,
            {{"INFADIC_EMP", T("LOTE 7|A")},
             {"CST_IPI_EMP", NULO},
             {"CFISIPI_EMP", T("9")},
             {"MOV_FISICA_EMP", T("N")},
             {"PRECO_TOTAL_EMP", N("999.99")}});
    GerarEntradas();
    EXPECT_EQ(Linhas("C170"), std::vector<std::string>{
                                  "|C170|001|312|COURO BOVINO LOTE 7/A|10,00000|KG|999,99|0,00|1|000|1101|000001|"
                                  "1000,00|18,00|180,00|0,00|0,00|0,00|0|49||0,00|0,00|0,00|50|1000,00|1,65|||16,50|"
                                  "50|1000,00|7,60|||76,00|1.1.05|"});
    // The line itself raises nothing (the fixture's establishment and chart of
    // accounts are incomplete on purpose, and say so under 0140 and 0500).
    for (const auto& e : Dm().cdsErros.erros())
        if (e.reg != "0140" && e.reg != "0500") ADD_FAILURE() << e.reg << ": " << e.mens;
}

struct CasoTamanho {
    const char* nome;
    const char* forma;
    std::vector<std::string> numeros;
    std::vector<std::string> quantidades;
    std::vector<std::string> bases;  // VL_BC_PIS
};

class TamanhosDeProduto : public EntradasTeste, public ::testing::WithParamInterface<CasoTamanho> {};

TEST_P(TamanhosDeProduto, AgrupadosOuPorTamanho) {
    const CasoTamanho& c = GetParam();
    DefinirForma(c.forma);
    Padroniz("1234", "05", "PRETO");
    Nota(100);
    int seq = 0;
    for (const char* tam : {"P", "M", "G"})
        LinhaMP(100, 1, ++seq,
                {{"MPRIMA_EMP", I(0)},
                 {"PROD_EMP", T("1234")},
                 {"PADRON_EMP", T("05")},
                 {"TAMANHO_EMP", T(tam)},
                 {"UN_COMERCIAL_EMP", T("PR")},
                 {"QTDE_COMERCIAL_EMP", N("2")},
                 {"QTDE_EMP", N("2")},
                 {"PRECO_EMP", N("50")},
                 {"PRREAL_EMP", N("100")},
                 {"BICM_EMP", N("100")},
                 {"VRICM_EMP", N("18")},
                 {"VALOR_PIS_EMP", N("1.65")},
                 {"VALOR_COFINS_EMP", N("7.6")}});
    LinhaMP(100, 2, 1);  // the next item stays on its own
    GerarEntradas();
    const auto c170 = Linhas("C170");
    EXPECT_EQ(Campos(c170, 2), c.numeros);
    EXPECT_EQ(Campos(c170, 5), c.quantidades);
    // The merged line's base is the sum of its rows' bases, like its
    // quantities and contributions (not the first row's 100,00).
    EXPECT_EQ(Campos(c170, 26), c.bases);
    EXPECT_EQ(Campos(c170, 30).front(), c.bases.size() == 2 ? "4,95" : "1,65");
    // The credit is the same either way.
    const auto creditos = CreditosPis(Acum());
    ASSERT_EQ(creditos.size(), 1u);
    EXPECT_EQ(creditos[0].VL_BC, TValor::Inteiro(1300));
    EXPECT_EQ(creditos[0].VL_CRED, *TValor::Ler("21,45"));
    // The rows' stored contributions add up to the merged line's.
    for (const auto& e : Dm().cdsErros.erros()) EXPECT_EQ(e.reg == "C170", false) << e.mens;
}

const CasoTamanho kTamanhos[] = {
    {"semTamanhoNaForma", "PRODPAD", {"001", "002"}, {"6,00000", "10,00000"}, {"300,00", "1000,00"}},
    {"comTamanhoNaForma",
     "PRODPADTAM",
     {"001", "002", "003", "004"},
     {"2,00000", "2,00000", "2,00000", "10,00000"},
     {"100,00", "100,00", "100,00", "1000,00"}},
};
INSTANTIATE_TEST_SUITE_P(Casos, TamanhosDeProduto, ::testing::ValuesIn(kTamanhos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(AgruparItensEntrada, SomaNaPrimeiraLinhaEApagaOTamanho) {
    const auto linha = [](std::int64_t item, const char* tam, const char* qtde) {
        TItemEntrada it;
        it.ITEM = item;
        it.MPRIMA = 312;
        it.COR = "010";
        it.TAMANHO = tam;
        it.QTDE_COMERCIAL = *TValor::Ler(qtde);
        it.PRREAL = *TValor::Ler(qtde) + *TValor::Ler(qtde);
        it.PRECO_TOTAL_EMP = TValor::Inteiro(7);  // not summed: the first row's
        return it;
    };
    for (const bool grade : {false, true}) {
        std::vector<TItemEntrada> itens = {linha(1, "P", "1"), linha(1, "M", "2,5"), linha(2, "U", "4")};
        AgruparItensEntrada({"PROD", grade}, itens);
        if (grade) {
            // Raw materials identified per colour and size stay apart.
            ASSERT_EQ(itens.size(), 3u);
            continue;
        }
        ASSERT_EQ(itens.size(), 2u);
        EXPECT_EQ(itens[0].QTDE_COMERCIAL, *TValor::Ler("3,5"));
        EXPECT_EQ(itens[0].PRREAL, TValor::Inteiro(7));
        EXPECT_EQ(itens[0].TAMANHO, "");
        EXPECT_EQ(itens[0].PRECO_TOTAL_EMP, TValor::Inteiro(7));
        // A single row keeps its size.
        EXPECT_EQ(itens[1].TAMANHO, "U");
    }
}

// What a line takes from the registers: the nature of its CFOP (table 17
// only), the fiscal type of its raw material, its supplier's own description
// of it and its product's group. Codes compare without trailing blanks, as
// the database compares them; a code that is NULL or not registered gives
// nothing.
TEST_F(ItensEntrada, CadastrosDaLinhaComoOBancoCompara) {
    db::Connection& con = banco_.conexao();
    Inserir(con, "TABELA", {{"NUM_TA", T("17")}, {"COD_TA", T("1101")}, {"DESC_TA", T("COMPRA INDUSTRIALIZACAO")}});
    Inserir(con, "TABELA", {{"NUM_TA", T("17")}, {"COD_TA", T("1102")}, {"DESC_TA", T("COMPRA COMERCIALIZACAO")}});
    Inserir(con, "TABELA", {{"NUM_TA", T("18")}, {"COD_TA", T("1949")}, {"DESC_TA", T("OUTRA TABELA")}});
    Inserir(con, "MPRIMA_FORNEC",
            {{"FORNEC_MF", I(10)}, {"MPRIMA_MF", I(312)}, {"DESCMP_MF", T("COURO DO FORNECEDOR")}});
    Inserir(con, "MPRIMA_FORNEC",
            {{"FORNEC_MF", I(11)}, {"MPRIMA_MF", I(313)}, {"DESCMP_MF", T("DE OUTRO FORNECEDOR")}});
    {
        auto tx = con.begin();
        db::Statement(con, "update PRODUTO set GRUPO_PR = 'G1' where COD_PR = '1234'").execute(tx);
        tx.commit();
    }
    struct Caso {
        db::Value cfop, mprima, prod;
        const char *natoper, *tipoFiscal, *descricao, *grupo;
    };
    const Caso casos[] = {
        {T("1101"), I(312), T("1234"), "COMPRA INDUSTRIALIZACAO", "01", "COURO DO FORNECEDOR", "G1"},
        {T("1101  "), I(312), T("1234 "), "COMPRA INDUSTRIALIZACAO", "01", "COURO DO FORNECEDOR", "G1"},
        {T("1949"), I(999), T("9999"), "", "", "", ""},
        {NULO, NULO, NULO, "", "", "", ""},
        {T("1102"), I(313), T("1234"), "COMPRA COMERCIALIZACAO", "", "", "G1"},
    };
    Nota(100);
    for (std::size_t i = 0; i < std::size(casos); ++i)
        LinhaMP(100, static_cast<std::int64_t>(i + 1), 1,
                {{"CFOP_EMP", casos[i].cfop}, {"MPRIMA_EMP", casos[i].mprima}, {"PROD_EMP", casos[i].prod}});
    // A document with lines only in ENTRADAPROD: the nature of the CFOP.
    Nota(101);
    LinhaProd(101, 1, 1, {{"CFOP_EP", T("1102 ")}});
    NovaGeracao();
    TLeitorNotasEntrada leitor(Dm(), Run().parametros, Run().periodo);
    TNotaEntrada nota;
    std::vector<TItemEntrada> itens;
    ASSERT_TRUE(leitor.Proxima(nota, itens));
    ASSERT_EQ(nota.DOCTO_NE, 100);
    ASSERT_EQ(itens.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(itens[i].NATOPER, casos[i].natoper);
        EXPECT_EQ(itens[i].TIPO_FISCAL_MP, casos[i].tipoFiscal);
        EXPECT_EQ(itens[i].DESCMP_FORNEC, casos[i].descricao);
        EXPECT_EQ(itens[i].GRUPO_PR, casos[i].grupo);
    }
    ASSERT_TRUE(leitor.Proxima(nota, itens));
    ASSERT_EQ(nota.DOCTO_NE, 101);
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_FALSE(itens[0].entradaMP);
    EXPECT_EQ(itens[0].NATOPER, "COMPRA COMERCIALIZACAO");
    EXPECT_FALSE(leitor.Proxima(nota, itens));
}

TEST_F(ItensEntrada, ProdutosDaTabelaAntigaAgrupadosPorItem) {
    Padroniz("1234", "05", "PRETO");
    Nota(100, {{"CFISIPI_NE", T("2")}});
    LinhaProd(100, 1, 1, {{"TAMANHO_EP", T("P")}});
    LinhaProd(100, 1, 2, {{"TAMANHO_EP", T("M")}, {"PRECO_EP", N("60")}});
    LinhaProd(100, 2, 1, {{"CST_IPI_EP", NULO}});
    GerarEntradas();
    const auto c170 = Linhas("C170");
    ASSERT_EQ(c170.size(), 2u);
    // Item 1: both sizes in one line, the greatest price; no description and
    // physical movement "1"; the IPI situation from the invoice when the line has none.
    EXPECT_EQ(Campos(c170, 2), (std::vector<std::string>{"001", "002"}));
    EXPECT_EQ(Campos(c170, 4), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Campos(c170, 5), (std::vector<std::string>{"4,00000", "2,00000"}));
    EXPECT_EQ(Campos(c170, 6), (std::vector<std::string>{"PC", "PC"}));
    EXPECT_EQ(Campos(c170, 7), (std::vector<std::string>{"240,00", "100,00"}));
    EXPECT_EQ(Campos(c170, 9), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(Campos(c170, 20), (std::vector<std::string>{"49", "02"}));
    EXPECT_EQ(Campos(c170, 26), (std::vector<std::string>{"200,00", "100,00"}));
    ASSERT_EQ(Acum().cdsRegM105.size(), 1u);
    // Lines of that table have no nature of the credit base: bought finished
    // products are goods for resale, and the run counts them for the report.
    EXPECT_EQ(Acum().cdsRegM105.begin()->second.NAT_BC_CRED, "01");
    EXPECT_EQ(Acum().cdsRegM505.begin()->second.NAT_BC_CRED, "01");
    EXPECT_EQ(Acum().linhasRevendaSemNatureza, 2);
}

TEST_F(ItensEntrada, CreditoDeCadaLinhaUmaVezMesmoSemC170) {
    Nota(100);
    LinhaMP(100, 1, 1);
    LinhaMP(100, 2, 1,
            {{"QTDE_COMERCIAL_EMP", N("0")},
             {"PRREAL_EMP", N("500")},
             {"VALOR_PIS_EMP", N("8.25")},
             {"NAT_BC_CRED_EMP", T("02")},
             {"CST_PIS_EMP", T("56")}});
    LinhaMP(100, 3, 1, {{"QTDE_COMERCIAL_EMP", N("-1")}, {"CST_PIS_EMP", T("70")}});
    LinhaMP(100, 4, 1, {{"ALIQ_PIS_EMP", N("0.65")}, {"VALOR_PIS_EMP", N("6.5")}});
    GerarEntradas();
    // A line without quantity writes no C170 on a regular invoice; a negative one neither.
    EXPECT_EQ(Campos(Linhas("C170"), 2), (std::vector<std::string>{"001", "002"}));
    std::vector<std::tuple<std::string, std::string, std::string>> m100;
    for (const TUsoCredito& u : CreditosPis(Acum()))
        m100.emplace_back(u.ALIQ.Formatar(2), u.VL_BC.Formatar(2), u.VL_CRED.Formatar(2));
    EXPECT_EQ(m100, (std::vector<std::tuple<std::string, std::string, std::string>>{{"0,65", "1000,00", "6,50"},
                                                                                    {"1,65", "1500,00", "24,75"}}));
    std::vector<std::tuple<std::string, std::string, std::string>> m105;
    for (const auto& [k, l] : Acum().cdsRegM105) m105.emplace_back(l.NAT_BC_CRED, l.CST, l.VL_BC_TOT.Formatar(2));
    EXPECT_EQ(m105, (std::vector<std::tuple<std::string, std::string, std::string>>{
                        {"01", "50", "1000,00"}, {"01", "50", "1000,00"}, {"02", "56", "500,00"}}));
}

TEST_F(ItensEntrada, NotaComplementarDeclaraLinhaSemQuantidade) {
    Nota(100, {{"FINALIDADE_NFE_NE", T("2")}});
    LinhaMP(100, 1, 1, {{"QTDE_COMERCIAL_EMP", N("0")}, {"QTDE_EMP", N("0")}});
    GerarEntradas();
    EXPECT_EQ(Campos(Linhas("C170"), 5), std::vector<std::string>{"0,00000"});
}

class DevolucaoDeVenda : public EntradasTeste {
protected:
    void SetUp() override {
        EntradasTeste::SetUp();
        Padroniz("1234", "05", "PRETO");
        Inserir(banco_.conexao(), "PRODUTO",
                {{"COD_PR", T("7777")}, {"DESC_PR", T("AMOSTRA")}, {"UN_PR", T("PC")}, {"GRUPO_PR", T("AM")}});
        Inserir(banco_.conexao(), "ITENSNS",
                {{"FILIAL_SA", I(1)},
                 {"DOCTO_SA", I(900)},
                 {"SERIE_SA", T("1")},
                 {"ITEM_SA", I(3)},
                 {"PROD_SA", T("1234.05.VENDA")},
                 {"DESC_SA", T("SAPATO VENDIDO")}});
        Nota(100, {{"CLIFOR_NE", T("C")},
                   {"FORNEC_NE", I(5)},
                   {"NATOPER_NE", T("1202")},
                   {"DESC_NATOPER_NE", T("DEVOLUCAO DE VENDA")},
                   {"CHAVE_NFE_NE", T("35240312345678000195550010000001001000001001")}});
    }
    void Linha(std::int64_t item, const char* prod, const Colunas& extra = {}) {
        Colunas c = {{"FORNEC_EMP", I(5)},
                     {"MPRIMA_EMP", I(0)},
                     {"PROD_EMP", T(prod)},
                     {"PADRON_EMP", T("05")},
                     {"UN_COMERCIAL_EMP", T("PR")},
                     {"CFOP_EMP", T("1202")},
                     {"BASE_CALC_PIS_COFINS_EMP", N("950")},
                     {"FILIAL_DEVOL_EMP", I(1)},
                     {"NF_DEVOL_EMP", I(900)},
                     {"SERIE_DEVOL_EMP", T("1")},
                     {"ITEM_DEVOL_EMP", I(3)}};
        Juntar(c, extra);
        LinhaMP(100, item, 1, c);
    }
};

TEST_F(DevolucaoDeVenda, ItemDaVendaELinhaDo1011) {
    Linha(1, "1234");
    Linha(2, "1234", {{"CFOP_EMP", T("1949")}});  // not a return CFOP: the billing code
    Linha(3, "7777");                             // the group whose returns are not matched
    TdmPrinc& dm = Dm();
    dm.cdsParams.GRUPO_PROD_DEVOL = "AM";
    dm.cdsParams.REG_1011_SEM_ICMS_BC_PISCOFINS = "S";
    dm.cdsParams.REG_1011_CFOP_ENTRADA = "1202-2202";
    GerarEntradas();
    const auto c170 = Linhas("C170");
    ASSERT_EQ(c170.size(), 3u);
    EXPECT_EQ(Campo(c170[0], 3), "1234.05.VENDA");
    EXPECT_NE(Campo(c170[1], 3), "1234.05.VENDA");
    EXPECT_NE(Campo(c170[2], 3), "1234.05.VENDA");
    // The return's C110 is the nature's text when the invoice has no other.
    EXPECT_EQ(Campos(Linhas("0450"), 3), std::vector<std::string>{"DEVOLUCAO DE VENDA"});

    // Only the lines of a CFOP of the list give a 1011 row.
    ASSERT_EQ(Run().bloco1.cdsReg1011.size(), 2u);
    EXPECT_EQ(Run().bloco1.cdsReg1011[1].COD_ITEM, Campo(c170[2], 3));
    const TReg1011& r = Run().bloco1.cdsReg1011[0];
    EXPECT_EQ(r.REG_REF, "C170");
    EXPECT_EQ(r.CHAVE_NFE, "35240312345678000195550010000001001000001001");
    EXPECT_EQ(r.COD_PART, "C000005");
    EXPECT_EQ(r.COD_ITEM, "1234.05.VENDA");
    EXPECT_EQ(r.DT_OPER, DataHora{FazerDia(2024, 3, 31)});
    EXPECT_EQ(r.VL_OPER, *TValor::Ler("1000"));
    EXPECT_EQ(r.CST_PIS, "50");
    EXPECT_EQ(r.VL_BC_PIS, *TValor::Ler("950"));
    EXPECT_EQ(r.VL_PIS, *TValor::Ler("16.5"));
    EXPECT_EQ(r.VL_BC_PIS_SUSP, *TValor::Ler("770"));
    EXPECT_EQ(r.VL_PIS_SUSP, *TValor::Ler("12.71"));  // 770 × 1,65 % = 12,705
    EXPECT_EQ(r.VL_BC_COFINS, *TValor::Ler("1000"));
    EXPECT_EQ(r.VL_BC_COFINS_SUSP, *TValor::Ler("820"));
    EXPECT_EQ(r.VL_COFINS_SUSP, *TValor::Ler("62.32"));
    EXPECT_EQ(r.CST_PIS_SUSP, "50");
    EXPECT_EQ(r.ALIQ_COFINS_SUSP, *TValor::Ler("7.6"));
}

TEST_F(DevolucaoDeVenda, ListaDeCfopsDeDevolucaoDoParametro) {
    Linha(1, "1234");
    Linha(2, "1234", {{"CFOP_EMP", T("1949")}});
    Dm().cdsParams.CFOP_DEVOLUCAO = "1949-2949";
    GerarEntradas();
    const auto c170 = Linhas("C170");
    ASSERT_EQ(c170.size(), 2u);
    // The list replaces the usual return CFOPs.
    EXPECT_NE(Campo(c170[0], 3), "1234.05.VENDA");
    EXPECT_EQ(Campo(c170[1], 3), "1234.05.VENDA");
}

TEST_F(DevolucaoDeVenda, SemParametroNenhumaLinhaDo1011) {
    Linha(1, "1234");
    Dm().cdsParams.REG_1011_CFOP_ENTRADA = "1202";
    GerarEntradas();
    EXPECT_TRUE(Run().bloco1.cdsReg1011.empty());
}

TEST_F(ItensEntrada, JanelaDeExclusaoDoIcms) {
    // The line stores PIS 16,50 on its whole value 1000,00 (ICMS 180,00).
    struct Caso {
        const char* nome;
        unsigned dia;      // DATA_EMP in March 2024
        const char* cfop;  // the line's
        const char *vlBcPis, *vlPis, *credito;
        bool divergente;
    };
    const Caso casos[] = {
        {"dentroCompra", 10, "1101", "820,00", "13,53", "13,53", true},
        {"dentroDevolucao", 10, "1202", "820,00", "13,53", "13,53", true},
        {"fora", 20, "1202", "1000,00", "16,50", "16,50", false},
    };
    std::int64_t docto = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++docto;
        Nota(docto);
        LinhaMP(docto, 1, 1, {{"DATA_EMP", Data(2024, 3, c.dia)}, {"CFOP_EMP", T(c.cfop)}});
        TdmPrinc& dm = Dm();
        dm.cdsParams.DT_INI_ABAT_ICMS_BC_PIS_COFINS = DataHora{FazerDia(2024, 3, 1)};
        dm.cdsParams.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = DataHora{FazerDia(2024, 3, 15)};
        dm.cdsErros.Limpar();
        GerarEntradas();
        const auto c170 = Linhas("C170");
        ASSERT_EQ(c170.size(), 1u);
        EXPECT_EQ(Campo(c170[0], 26), c.vlBcPis);
        EXPECT_EQ(Campo(c170[0], 30), c.vlPis);
        EXPECT_EQ(Campo(c170[0], 32), c.vlBcPis);  // VL_BC_COFINS
        // The document's total is what its line carries.
        EXPECT_EQ(Campo(Linhas("C100")[0], 26), c.vlPis);
        // The credit is the written base's.
        const auto creditos = CreditosPis(Acum());
        ASSERT_EQ(creditos.size(), 1u);
        EXPECT_EQ(creditos[0].VL_BC.Formatar(2), c.vlBcPis);
        EXPECT_EQ(creditos[0].VL_CRED.Formatar(2), c.credito);
        // The ERP's amount on the whole value disagrees inside the window.
        const std::string doc = std::to_string(docto);
        const bool erroPis =
            dm.cdsErros.erros().contains({"C170", "PIS do item 001 da NF entrada num. " + doc +
                                                      ": valor no ERP 16,50, calculado 13,53 (base 820,00 x 1,65 %)."});
        const bool erroCofins =
            dm.cdsErros.erros().contains({"C170", "COFINS do item 001 da NF entrada num. " + doc +
                                                      ": valor no ERP 76,00, calculado 62,32 (base 820,00 x 7,60 %)."});
        EXPECT_EQ(erroPis, c.divergente);
        EXPECT_EQ(erroCofins, c.divergente);
        banco_.executar("delete from NOTAENT; delete from ENTRADAMP;");
    }
}

// The ERP stored its contribution on another base: the C170 writes base ×
// rate all the same, and the report names the document, the item and both
// values; a difference of one cent is the validator's tolerance.
TEST_F(ItensEntrada, ValorArmazenadoDivergenteForaDaJanela) {
    Nota(100);
    LinhaMP(100, 1, 1, {{"PRREAL_EMP", N("4142.32")}, {"VALOR_PIS_EMP", N("60")}, {"VALOR_COFINS_EMP", N("314.83")}});
    TdmPrinc& dm = GerarEntradas();
    const auto c170 = Linhas("C170");
    ASSERT_EQ(c170.size(), 1u);
    EXPECT_EQ(Campo(c170[0], 26), "4142,32");
    EXPECT_EQ(Campo(c170[0], 30), "68,35");
    EXPECT_EQ(Campo(c170[0], 36), "314,82");
    std::vector<std::string> mens;
    for (const auto& e : dm.cdsErros.erros())
        if (e.reg == "C170") mens.push_back(e.mens);
    EXPECT_EQ(mens, std::vector<std::string>{"PIS do item 001 da NF entrada num. 100: valor no ERP 60,00, calculado "
                                             "68,35 (base 4142,32 x 1,65 %)."});
}

// A credit line without the nature of its base: a raw material takes "02"
// and the report names the raw material once, however many lines it has; a
// product of this table takes "01" and is named too; a line without a credit
// situation needs no nature. Imported goods (CFOP 3xxx) take the import
// credit code, PIS and COFINS alike.
TEST_F(ItensEntrada, NaturezaECodigoDoCreditoDaLinha) {
    Padroniz("1234", "05", "PRETO");
    Nota(100);
    LinhaMP(100, 1, 1, {{"NAT_BC_CRED_EMP", NULO}});
    LinhaMP(100, 2, 1, {{"NAT_BC_CRED_EMP", T("")}});
    LinhaMP(100, 3, 1,
            {{"NAT_BC_CRED_EMP", NULO},
             {"CST_PIS_EMP", T("70")},
             {"CST_COFINS_EMP", T("70")},
             {"ALIQ_PIS_EMP", N("0")},
             {"ALIQ_COFINS_EMP", N("0")},
             {"VALOR_PIS_EMP", N("0")},
             {"VALOR_COFINS_EMP", N("0")}});
    LinhaMP(100, 4, 1,
            {{"CFOP_EMP", T("3101")},
             {"ALIQ_PIS_EMP", N("2.1")},
             {"VALOR_PIS_EMP", N("21")},
             {"ALIQ_COFINS_EMP", N("9.65")},
             {"VALOR_COFINS_EMP", N("96.5")}});
    LinhaMP(100, 5, 1,
            {{"MPRIMA_EMP", I(0)}, {"PROD_EMP", T("1234")}, {"PADRON_EMP", T("05")}, {"NAT_BC_CRED_EMP", NULO}});
    TdmPrinc& dm = GerarEntradas();
    const auto bases = [](const TAcumuladoresM::TabelaBasesCredito& t) {
        std::vector<std::string> v;
        for (const auto& [k, b] : t)
            v.push_back(std::get<0>(k) + "/" + std::get<1>(k).Formatar(2) + "/" + b.NAT_BC_CRED + "/" + b.CST + "=" +
                        b.VL_BC_TOT.Formatar(2));
        return v;
    };
    EXPECT_EQ(bases(Acum().cdsRegM105),
              (std::vector<std::string>{"101/1,65/01/50=1000,00", "101/1,65/02/50=2000,00", "108/2,10/01/50=1000,00"}));
    EXPECT_EQ(bases(Acum().cdsRegM505),
              (std::vector<std::string>{"101/7,60/01/50=1000,00", "101/7,60/02/50=2000,00", "108/9,65/01/50=1000,00"}));
    EXPECT_EQ(Acum().linhasRevendaSemNatureza, 0);
    std::vector<std::string> mens;
    for (const auto& e : dm.cdsErros.erros())
        if (e.reg == "M105") mens.push_back(e.mens);
    EXPECT_EQ(mens, (std::vector<std::string>{
                        "Matéria-prima 312 sem natureza da base de cálculo do crédito no cadastro: declarada com a "
                        "natureza 02 (bens utilizados como insumo). Corrija o cadastro da matéria-prima.",
                        "Produto 1234 sem natureza da base de cálculo do crédito no cadastro: declarado com a natureza "
                        "01 (bens adquiridos para revenda). Corrija o cadastro do produto."}));
}

TEST_F(ItensEntrada, ErrosDaLinha) {
    Nota(100);
    LinhaMP(100, 1, 1,
            {{"MPRIMA_EMP", I(999)},
             {"VRICM_EMP", N("-1")},
             {"CST_EMP", T("00")},
             {"CST_PIS_EMP", T("5")},
             {"CST_COFINS_EMP", T("50")}});
    TdmPrinc& dm = GerarEntradas();
    const auto c170 = Linhas("C170");
    ASSERT_EQ(c170.size(), 1u);
    std::vector<std::string> mens;
    for (const auto& e : dm.cdsErros.erros())
        if (e.reg == "C170") mens.push_back(e.mens);
    ASSERT_EQ(mens.size(), 5u);
    EXPECT_EQ(mens[0], "CST de ICMS do item 001 da NF entrada num. 100 inválido.");
    EXPECT_EQ(mens[1], "CST de PIS do item 001 da NF entrada num. 100 inválido.");
    EXPECT_TRUE(mens[2].starts_with("ERRO")) << mens[2];
    EXPECT_TRUE(mens[2].ends_with(" - NF entrada num. 100, Item 001")) << mens[2];
    EXPECT_TRUE(Campo(c170[0], 3).starts_with("ERRO"));
    // The sign of the amounts is reported naming the invoice and the field; the
    // situations' lengths only once, by the item's own check (the official
    // tables would say the same of "00" and "5").
    EXPECT_EQ(mens[3], "NF entrada num. 100 série 1 fornecedor 10 filial 1, item 001: C170 VL_ICMS negativo (-1,00).");
    EXPECT_EQ(mens[4], "Valor de ICMS do item 001 da NF entrada num. 100 inválido.");
}

// Figures of a line, without a database.
TEST(FigurasItemEntrada, ValorDescontoMovimentoCstIpi) {
    const TRegraTamanho regra{"PRODPAD", false};
    TItemEntrada base;
    base.QTDE_ENTRADA = *TValor::Ler("3");
    base.PRECO_UNIT = *TValor::Ler("33,3333");
    base.PRREAL = *TValor::Ler("100");
    struct Caso {
        const char* nome;
        const char *precoTotal, *frete, *ipi, *vrDescto, *prreal;
        const char *valor, *desconto;
    };
    const Caso casos[] = {
        // 99,9999 rounded; the gross value is not: 99,9999 - 100 < 0.
        {"semPrecoTotal", "0", "0", "0", "0", "100", "100,0000", "0,0000"},
        {"precoTotal", "120", "0", "0", "0", "100", "120,0000", "20,0000"},
        {"freteEIpiNoBruto", "100", "5", "10", "0", "100", "100,0000", "15,0000"},
        {"restoDeArredondamento", "100,02", "0", "0", "0", "100", "100,0200", "0,0000"},
        {"restoComDescontoNaLinha", "100,02", "0", "0", "0,02", "100", "100,0200", "0,0200"},
    };
    for (const Caso& c : casos) {
        TItemEntrada it = base;
        it.PRECO_TOTAL_EMP = *TValor::Ler(c.precoTotal);
        it.VRFRETE_ITEM_EMP = *TValor::Ler(c.frete);
        it.VRIPI = *TValor::Ler(c.ipi);
        it.VR_DESCTO = *TValor::Ler(c.vrDescto);
        it.PRREAL = *TValor::Ler(c.prreal);
        EXPECT_EQ(ValorItemEntrada(regra, it).Formatar(4), c.valor) << c.nome;
        EXPECT_EQ(DescontoItemEntrada(regra, it).Formatar(4), c.desconto) << c.nome;
    }

    TNotaEntrada nota;
    nota.CFISIPI_NE = "9";
    TItemEntrada mp;
    for (const auto& [cstIpi, cfis, esperado] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"", "9", "49"}, {"", "2", "02"}, {"50", "9", "50"}, {"150", "", "50"}}) {
        mp.CST_IPI = cstIpi;
        mp.CFISIPI_EMP = cfis;
        EXPECT_EQ(CstIpiEntrada(nota, mp), esperado) << cstIpi << "/" << cfis;
    }
    TItemEntrada prod;
    prod.entradaMP = false;
    prod.CFISIPI_EMP = "2";
    EXPECT_EQ(CstIpiEntrada(nota, prod), "49");  // the invoice's

    for (const auto& [mov, atuest, esperado] :
         std::vector<std::tuple<std::optional<std::string>, const char*, const char*>>{
             {std::nullopt, "S", "0"}, {std::nullopt, "N", "1"}, {"S", "N", "0"}, {"N", "S", "1"}, {"", "S", "1"}}) {
        mp.MOV_FISICA_EMP = mov;
        mp.ATUEST = atuest;
        EXPECT_EQ(IndicadorMovimento(mp), esperado);
    }
    EXPECT_EQ(IndicadorMovimento(prod), "1");
}

TEST(FigurasItemEntrada, DescricaoCortadaEm252) {
    TItemEntrada it;
    it.DESCMP_FORNEC = " " + std::string(200, 'A');
    it.INFADIC = std::string(100, 'B') + "\r\n";
    const std::string d = DescricaoItemEntrada(it);
    EXPECT_EQ(d.size(), 252u);
    EXPECT_EQ(d, std::string(200, 'A') + " " + std::string(51, 'B'));
    it.entradaMP = false;
    EXPECT_EQ(DescricaoItemEntrada(it), "");
}

}  // namespace
}  // namespace sped::test
