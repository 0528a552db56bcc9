// Item identity of document lines (products, raw materials, stock items), the
// 0190 of their units and the 0200 written at the end of the run.
#include <algorithm>

#include "ItensTeste.h"

namespace sped::test {
namespace {

using Itens = ItensTeste;

TEST_F(Itens, ProdutoCompletoEscreveUnidadesE0200NoFim) {
    TProdutoTeste p;
    p.descNf = T("SAPATO SOCIAL");
    p.genero = T("64");
    Produto(p);
    TdmPrinc& dm = NovaGeracao();
    const TResultado0200 r = Item(dm, LinhaProduto("1234.05.42", "1234", "05", "42", "PR"));
    EXPECT_EQ(r.codItem, "1234.05.42");
    EXPECT_EQ(r.codConta, "3.1.01");
    // The units at once: the item's, then the line's (descriptions trimmed).
    EXPECT_EQ(Linhas("0190"), (std::vector<std::string>{"|0190|PC|PECA|", "|0190|PR|PAR|"}));
    EXPECT_TRUE(Linhas("0200").empty());
    GravarCdsReg0200_E_Filhos(dm, Run());
    // No ICMS rate on the product: the state's internal rate.
    EXPECT_EQ(Linhas("0200"), std::vector<std::string>{"|0200|1234.05.42|SAPATO SOCIAL|||PC|00|64039990||64||18,00|"});
    EXPECT_TRUE(dm.cdsErros.empty());
}

struct CasoDescricao {
    const char* nome;
    bool alteracaoNoFim;   // variant change valid at the end of the period
    const char* proposta;  // proposed description
    bool faturamento;      // the billing object holds this variant
    const char* descNf;    // DESCNF_PR (nullptr: null)
    const char* esperada;
};

class DescricaoProduto : public ItensTeste, public ::testing::WithParamInterface<CasoDescricao> {};

TEST_P(DescricaoProduto, Precedencia) {
    const CasoDescricao& c = GetParam();
    TProdutoTeste p;
    if (c.descNf) p.descNf = T(c.descNf);
    Produto(p);
    Padroniz("1234", "05", "PRETO");
    if (c.alteracaoNoFim) {
        Alteracao(0, "1234", T("05"), T("*"), "SAPATO ANTIGO", NULO, D(2023, 1, 1), D(2024, 4, 30));
        // Ended before the end of the period: not valid then.
        Alteracao(0, "1234", T("05"), NULO, "SAPATO VELHO", NULO, D(2022, 1, 1), D(2024, 3, 15));
    }
    TdmPrinc& dm = NovaGeracao();
    if (c.faturamento) CodigoFaturamento(dm, Run(), "1234", "05", "", "");
    TEntrada0200 e = LinhaProduto("X1", "1234", "05", "42");
    e.descricaoProposta = c.proposta;
    Item(dm, e);
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("X1").DESCR_ITEM, c.esperada);
}

const CasoDescricao kDescricoes[] = {
    {"alteracao", true, "PROPOSTA", true, "NF", "SAPATO ANTIGO"},
    {"proposta", false, "PROPOSTA", true, "NF", "PROPOSTA"},
    {"faturamento", false, "", true, "NF", "NF PRETO"},
    {"descnf", false, "", false, "NF", "NF"},
    {"desc", false, "", false, nullptr, "SAPATO"},
};
INSTANTIATE_TEST_SUITE_P(Casos, DescricaoProduto, ::testing::ValuesIn(kDescricoes),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Itens, NcmDaPadronizacaoEAliquotaDoProduto) {
    TProdutoTeste p;
    p.aliqIcms = T("12");
    Produto(p);
    Padroniz("1234", "05", "PRETO", T("64035990"));
    Padroniz("1234", "06", "BRANCO");
    Dm().cdsParams.PESQ_NCM_PADRONIZ_PRODUTO = true;
    TdmPrinc& dm = NovaGeracao();
    Item(dm, LinhaProduto("A", "1234", "05"));
    Item(dm, LinhaProduto("B", "1234", "06"));
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("A").COD_NCM, "64035990");
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("B").COD_NCM, "64039990");
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("A").ALIQ_ICMS, TValor::Inteiro(12));
    dm.cdsParams.PESQ_NCM_PADRONIZ_PRODUTO = false;
    NovaGeracao();
    Item(dm, LinhaProduto("C", "1234", "05"));
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("C").COD_NCM, "64039990");
}

struct CasoErro {
    TEntrada0200 linha;
    const char* erro;
};

TEST_F(Itens, ProdutoOuMateriaPrimaDesconhecidosDevolvemErroENadaEscrevem) {
    Produto({});
    MPrima({});
    TdmPrinc& dm = NovaGeracao();
    const CasoErro casos[] = {
        {LinhaProduto("9999", "9999", "05"), "ERRO: Produto \"9999\" não cadastrado."},
        {LinhaMPrima(777, "007"), "ERRO: M.Prima \"777\" não cadastrada."},
    };
    for (int vez = 0; vez < 2; ++vez)
        for (const CasoErro& c : casos) {
            const TResultado0200 r = Item(dm, c.linha);
            EXPECT_EQ(r.erro, c.erro);
            EXPECT_EQ(r.codItem, "");
            EXPECT_EQ(r.CodItemDaLinha(), c.erro);
            EXPECT_EQ(r.codConta, "");
        }
    GravarCdsReg0200_E_Filhos(dm, Run());
    EXPECT_TRUE(Linhas().empty());
    EXPECT_TRUE(Run().bloco0.cdsReg0200.empty());
    EXPECT_TRUE(dm.cdsErros.empty());
}

// An item whose own code begins with "ERRO" is an item like any other: the
// failure is a flag of the answer, not a prefix of the code.
TEST_F(Itens, CodigoQueComecaComErroEUmItemComum) {
    TProdutoTeste p;
    p.cod = "ERRO1";
    Produto(p);
    TdmPrinc& dm = NovaGeracao();
    for (int vez = 0; vez < 2; ++vez) {
        const TResultado0200 r = Item(dm, LinhaProduto("ERRO1.05", "ERRO1", "05"));
        EXPECT_EQ(r.codItem, "ERRO1.05");
        EXPECT_FALSE(r.erro);
        EXPECT_EQ(r.codConta, "3.1.01");
    }
    GravarCdsReg0200_E_Filhos(dm, Run());
    EXPECT_EQ(Linhas("0200").size(), 1u);
    EXPECT_TRUE(Run().bloco0.cdsReg0200.contains("ERRO1.05"));
}

// A window stays open between runs: each run reads the master data afresh,
// so a product registered after the first run is known to the second.
TEST_F(Itens, CadaGeracaoLeOsCadastrosDeNovo) {
    Produto({});
    TdmPrinc& dm = NovaGeracao();
    EXPECT_TRUE(Item(dm, LinhaProduto("4321.05", "4321", "05")).erro);
    TProdutoTeste novo;
    novo.cod = "4321";
    Produto(novo);
    dm.FinalizarLeitura();
    NovaGeracao();
    const TResultado0200 r = Item(dm, LinhaProduto("4321.05", "4321", "05"));
    EXPECT_FALSE(r.erro);
    EXPECT_EQ(r.codItem, "4321.05");
}

struct CasoMPrima {
    const char* nome;
    const char* instalacao;
    Dia inicio;
    bool gerarCor;
    std::string codProposto;
    const char* cor;
    const char* tamanho;
    const char* codigo;
    const char* descricao;
};

class MateriaPrima : public ItensTeste, public ::testing::WithParamInterface<CasoMPrima> {};

TEST_P(MateriaPrima, CorETamanhoNoCodigo) {
    const CasoMPrima& c = GetParam();
    MPrima({});
    TMPrimaTeste m345;
    m345.cod = 345;
    m345.desc = "LINHA";
    MPrima(m345);
    TdmPrinc& dm = Dm();
    dm.cdsParams.DATA_INI = c.inicio;
    dm.cdsParams.DATA_FIM = c.inicio + std::chrono::days{27};
    dm.instalacao.codContabilidade = c.instalacao;
    dm.instalacao.gerarCorMPrima = c.gerarCor;
    NovaGeracao();
    TEntrada0200 e = LinhaMPrima(std::string(c.nome).starts_with("345") ? 345 : 312, c.cor, c.tamanho);
    e.codItemProposto = c.codProposto;
    const TResultado0200 r = Item(dm, e);
    EXPECT_EQ(r.codItem, c.codigo);
    EXPECT_EQ(r.codConta, "1.1.05");
    EXPECT_EQ(Run().bloco0.cdsReg0200.at(c.codigo).DESCR_ITEM, c.descricao);
}

const CasoMPrima kMPrimas[] = {
    {"345_sem_codigo", "", FazerDia(2024, 3, 1), true, "", "", "", "345", "LINHA"},
    {"cor_e_tamanho", "", FazerDia(2024, 3, 1), true, "", "007", "M", "312.007.M", "COURO AZUL M"},
    {"tam_antes_de_abril_2018", "", FazerDia(2018, 3, 1), true, "", "007", "M", "312.007.M", "COURO AZUL TAM M"},
    {"so_tamanho", "", FazerDia(2024, 3, 1), true, "", "", "M", "312.M", "COURO M"},
    // An unknown colour adds a blank, which the normalised description drops.
    {"cor_desconhecida", "", FazerDia(2024, 3, 1), true, "", "999", "", "312.999", "COURO"},
    {"codigo_proposto", "", FazerDia(2024, 3, 1), true, "MP-312", "010", "", "MP-312.010", "COURO PRETO"},
    {"quebra_de_linha", "", FazerDia(2024, 3, 1), true, "31\r\n2", "", "", "312", "COURO"},
    {"trevani_2015", "TREVANI", FazerDia(2015, 6, 1), true, "", "007", "", "312", "COURO"},
    {"trevani_2016", "TREVANI", FazerDia(2016, 1, 1), true, "", "007", "", "312.007", "COURO AZUL"},
    {"trevani_sem_cor", "TREVANI", FazerDia(2016, 1, 1), false, "", "007", "M", "312", "COURO"},
    {"outra_sem_cor", "OUTRA", FazerDia(2015, 6, 1), false, "", "007", "", "312.007", "COURO AZUL"},
};
INSTANTIATE_TEST_SUITE_P(Casos, MateriaPrima, ::testing::ValuesIn(kMPrimas),
                         [](const auto& info) { return std::string(info.param.nome); });

// A change recorded for every colour ("*") gives the raw material's earlier
// description whatever the line's colour.
TEST_F(Itens, AlteracaoComCorAsteriscoValeParaTodasAsCores) {
    MPrima({});
    Alteracao(312, "0", T("*"), NULO, "COURO LEGITIMO", NULO, D(2023, 1, 1), D(2024, 5, 31));
    Alteracao(312, "0", T("010"), NULO, "SO PRETO", NULO, D(2023, 1, 1), D(2024, 6, 30));
    Alteracao(313, "0", T("*"), NULO, "OUTRA MP", NULO, D(2023, 1, 1), D(2024, 4, 30));
    TdmPrinc& dm = NovaGeracao();
    Item(dm, LinhaMPrima(312, "007"));
    Item(dm, LinhaMPrima(312, "010"));
    Item(dm, LinhaMPrima(312));
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("312.007").DESCR_ITEM, "COURO LEGITIMO AZUL");
    // Earliest end first: the "*" change ends before the colour's own.
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("312.010").DESCR_ITEM, "COURO LEGITIMO PRETO");
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("312").DESCR_ITEM, "COURO LEGITIMO");
}

TEST_F(Itens, ItemDeEstoqueDaCodigoEDescricaoValidosNoFimDoPeriodo) {
    Produto({});
    MPrima({});
    ItemEstoque(10, "1234", T("PI-10"), T("BOTA ATUAL"));
    AlteracaoItemEstoque(10, "CODIGO_PI", " PI-10-OLD ", D(2023, 1, 1), D(2024, 4, 15));
    AlteracaoItemEstoque(10, "DESCRICAO_PI", "BOTA ANTIGA", D(2023, 1, 1), D(2024, 4, 15));
    AlteracaoItemEstoque(10, "DESCRICAO_PI", "BOTA MAIS ANTIGA", D(2022, 1, 1), D(2022, 12, 31));
    ItemEstoque(11, "1234", T("PI-11"), T("SANDALIA"));
    ItemEstoque(12, "1234", NULO, T("SEM CODIGO"));
    ItemEstoque(13, "", T("MP-13"), T("COURO ESTOQUE"));
    Dm().cdsParams.PROD_ITEM_ESTOQUE = true;
    TdmPrinc& dm = NovaGeracao();

    auto linha = [](TEntrada0200 e, std::int64_t id) {
        e.idProdItemEstoque = id;
        return e;
    };
    EXPECT_EQ(Item(dm, linha(LinhaProduto("1234.05", "1234", "05"), 10)).codItem, "PI-10-OLD");
    EXPECT_EQ(Item(dm, linha(LinhaProduto("1234.05", "1234", "05"), 11)).codItem, "PI-11");
    EXPECT_EQ(Item(dm, linha(LinhaProduto("1234.05", "1234", "05"), 12)).erro,
              "ERRO: Produto \"1234\" não cadastrado.");
    EXPECT_EQ(Item(dm, linha(LinhaProduto("1234.05", "1234", "05"), 99)).erro,
              "ERRO: Produto \"1234\" não cadastrado.");
    // Raw materials keep the stock item's code: no colour or size is added.
    EXPECT_EQ(Item(dm, linha(LinhaMPrima(312, "007", "M"), 13)).codItem, "MP-13");
    EXPECT_EQ(Item(dm, linha(LinhaMPrima(312, "007", "M"), 12)).erro, "ERRO: M.Prima \"312\" não cadastrada.");
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("PI-10-OLD").DESCR_ITEM, "BOTA ANTIGA");
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("PI-11").DESCR_ITEM, "SANDALIA");
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("MP-13").DESCR_ITEM, "COURO ESTOQUE");
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("MP-13").UNID_INV, "KG");
}

struct CasoDescItemEstoque {
    const char* nome;
    bool alteracaoItemEstoque;
    bool alteracaoVariante;
    const char* descItemEstoque;
    const char* descProduto;
    const char* esperada;
};

class DescricaoComItemEstoque : public ItensTeste, public ::testing::WithParamInterface<CasoDescItemEstoque> {};

// With the installation describing products by their stock items, the code
// stays and the description is the first one found.
TEST_P(DescricaoComItemEstoque, Precedencia) {
    const CasoDescItemEstoque& c = GetParam();
    TProdutoTeste p;
    p.desc = c.descProduto;
    Produto(p);
    ItemEstoque(10, "1234", T("PI-10"), T(c.descItemEstoque));
    if (c.alteracaoItemEstoque)
        AlteracaoItemEstoque(10, "DESCRICAO_PI", "DO ITEM ANTES", D(2023, 1, 1), D(2024, 4, 15));
    if (c.alteracaoVariante)
        Alteracao(0, "1234", T("05"), NULO, "DA VARIANTE ANTES", NULO, D(2023, 1, 1), D(2024, 4, 15));
    Dm().cdsParams.GERAR_DESC_PROD_ITEM_EST = true;
    TdmPrinc& dm = NovaGeracao();
    TEntrada0200 e = LinhaProduto("1234.05", "1234", "05");
    e.idProdItemEstoque = 10;
    const TResultado0200 r = Item(dm, e);
    EXPECT_EQ(r.codItem, "1234.05");
    const TReg0200& item = Run().bloco0.cdsReg0200.at("1234.05");
    EXPECT_EQ(item.DESCR_ITEM, c.esperada);
    if (*c.esperada) {
        EXPECT_EQ(r.codConta, "3.1.01");
        EXPECT_EQ(item.UNID_INV, "PC");
        EXPECT_TRUE(dm.cdsErros.empty());
    } else {
        // No description at all: the item is still registered, with no
        // attributes, and its gaps are reported.
        EXPECT_EQ(r.codConta, "");
        EXPECT_EQ(item.UNID_INV, "");
        EXPECT_EQ(Erros("0200"), (std::vector<std::string>{"Item com código \"1234.05\" com NCM em branco.",
                                                           "Tipo Fiscal não informado para produto \"1234\" ."}));
    }
}

const CasoDescItemEstoque kDescItemEstoque[] = {
    {"alteracao_do_item", true, true, "DO ITEM", "SAPATO", "DO ITEM ANTES"},
    {"alteracao_da_variante", false, true, "DO ITEM", "SAPATO", "DA VARIANTE ANTES"},
    {"do_item", false, false, "DO ITEM", "SAPATO", "DO ITEM"},
    {"do_produto", false, false, "  ", "SAPATO", "SAPATO"},
    {"nenhuma", false, false, "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Casos, DescricaoComItemEstoque, ::testing::ValuesIn(kDescItemEstoque),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Itens, MesmoItemEmDuasFiliaisUm0200EUnidadesEmCada) {
    Produto({});
    TdmPrinc& dm = NovaGeracao();
    Estabelecimento(2);
    Item(dm, LinhaProduto("1234", "1234", "", "", "PR"));
    Estabelecimento(1);
    Item(dm, LinhaProduto("1234", "1234", "", "", "PR"));
    Item(dm, LinhaProduto("1234", "1234", "", "", "PR"));
    GravarCdsReg0200_E_Filhos(dm, Run());
    std::vector<std::string> codigos;
    for (const std::string& l : Linhas())
        codigos.push_back(l.substr(1, 4) + (l.find("|11222333000262|") != std::string::npos ? "-2" : ""));
    // Branch 0001 first: its 0140, units and item; then branch 0002 with the
    // same units and the same item, although the run met the item there first.
    EXPECT_EQ(codigos, (std::vector<std::string>{"0140", "0190", "0190", "0200", "0140-2", "0190", "0190", "0200"}));
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("1234").FILIAIS, (std::vector<int>{2, 1}));
    const auto itens = Linhas("0200");
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0], itens[1]);
}

TEST_F(Itens, UnidadeDesconhecidaUmaMensagemEDescricaoVazia) {
    TProdutoTeste p;
    p.un = "CX";
    Produto(p);
    TdmPrinc& dm = NovaGeracao();
    Item(dm, LinhaProduto("1234", "1234", "", "", "CX"));
    Item(dm, LinhaProduto("1234-B", "1234", "", "", "CX"));
    NaFilial(2);
    Item(dm, LinhaProduto("1234", "1234", "", "", "CX"));
    EXPECT_EQ(Linhas("0190"), (std::vector<std::string>{"|0190|CX||", "|0190|CX||"}));
    EXPECT_EQ(Erros("0190"), std::vector<std::string>{"Unidade de medida \"CX\" não cadastrada na tabela 07."});
    // An empty unit on the line writes nothing.
    Item(dm, LinhaProduto("1234", "1234", "", "", ""));
    EXPECT_EQ(Linhas("0190").size(), 2u);
}

TEST_F(Itens, FaltasDoCadastroRelatadasUmaVezPorItem) {
    TProdutoTeste p;
    p.ncm = NULO;
    p.tipoFiscal = NULO;
    p.genero = T("6X");
    Produto(p);
    TMPrimaTeste m;
    m.genero = T("4X");
    m.tipoFiscal = T("");
    MPrima(m);
    TdmPrinc& dm = NovaGeracao();
    for (int vez = 0; vez < 2; ++vez) {
        Item(dm, LinhaProduto("1234", "1234"));
        Item(dm, LinhaProduto("1234", "1234", "", "", "PR"));  // same item from another line
        Item(dm, LinhaMPrima(312, "007"));
    }
    EXPECT_EQ(Erros("0200"), (std::vector<std::string>{
                                 "Código do genero \"4X\" informado para m.prima \"312\" (item \"312.007\") deve "
                                 "ter 2 dígitos.",
                                 "Código do genero \"6X\" informado para produto \"1234\" (item \"1234\") deve "
                                 "ter 2 dígitos.",
                                 "Item com código \"1234\" com NCM em branco.",
                                 "Tipo Fiscal não informado para m.prima \"312\" .",
                                 "Tipo Fiscal não informado para produto \"1234\" .",
                             }));
    EXPECT_EQ(Run().bloco0.cdsReg0200.size(), 2u);
    GravarCdsReg0200_E_Filhos(dm, Run());
    EXPECT_EQ(Linhas("0200").size(), 2u);
}

struct CasoGenero {
    const char* produto;
    const char* genero;  // as the ERP keeps it
    const char* codGen;  // COD_GEN of the 0200
    bool relatado;       // an error entry names the item
};

// The genre of the goods is a two-digit code: one digit gains its leading
// zero; anything else that is not two digits is reported, naming the item.
TEST_F(Itens, GeneroComDoisDigitos) {
    const CasoGenero casos[] = {
        {"G1", "5", "05", false},  {"G2", "05", "05", false}, {"G3", " 7", "07", false},
        {"G4", "8 ", "08", false}, {"G5", "", "", false},     {"G6", "A", "A", true},
        {"G7", "5A", "5A", true},  {"G8", "-1", "-1", true},  {"G9", "0", "00", false},
    };
    for (const CasoGenero& c : casos) {
        TProdutoTeste p;
        p.cod = c.produto;
        p.genero = T(c.genero);
        Produto(p);
    }
    TdmPrinc& dm = NovaGeracao();
    for (const CasoGenero& c : casos) Item(dm, LinhaProduto(c.produto, c.produto));
    GravarCdsReg0200_E_Filhos(dm, Run());
    const auto itens = Linhas("0200");
    ASSERT_EQ(itens.size(), std::size(casos));
    const auto erros = Erros("0200");
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const CasoGenero& c = casos[i];
        // Field 10 of 0200 is COD_GEN; the lines come by item code.
        std::size_t pos = 0;
        for (int campo = 0; campo < 10; ++campo) pos = itens[i].find('|', pos) + 1;
        EXPECT_EQ(itens[i].substr(pos, itens[i].find('|', pos) - pos), c.codGen) << c.produto;
        const std::string mens = std::string("Código do genero \"") + c.genero + "\" informado para produto \"" +
                                 c.produto + "\" (item \"" + c.produto + "\") deve ter 2 dígitos.";
        EXPECT_EQ(std::find(erros.begin(), erros.end(), mens) != erros.end(), c.relatado) << c.produto;
    }
    EXPECT_EQ(erros.size(), 3u);
}

struct CasoNormalizacao {
    Dia inicio;
    const char* esperada;
};

TEST_F(Itens, DescricaoNormalizadaAPartirDeNovembroDe2019) {
    TProdutoTeste p;
    p.desc = "  Pão & <Leite>\r\n \"Ñ\" 'x'";
    Produto(p);
    const CasoNormalizacao casos[] = {
        {FazerDia(2019, 10, 1), "  Pão & <Leite>\r\n \"Ñ\" 'x'"},
        {FazerDia(2019, 11, 1), "Pao &amp; &lt;Leite&gt; &quot;&#209;&quot; &#39;x&#39;"},
    };
    for (const CasoNormalizacao& c : casos) {
        TdmPrinc& dm = Dm();
        dm.cdsParams.DATA_INI = c.inicio;
        dm.cdsParams.DATA_FIM = c.inicio + std::chrono::days{29};
        NovaGeracao();
        Item(dm, LinhaProduto("1234", "1234"));
        EXPECT_EQ(Run().bloco0.cdsReg0200.at("1234").DESCR_ITEM, c.esperada) << FormatarData(c.inicio);
    }
}

TEST_F(Itens, GravacaoEmOrdemDeCodigoComProgresso) {
    Produto({});
    TProdutoTeste p2;
    p2.cod = "0999";
    p2.aliqIcms = T("7.5");
    Produto(p2);
    TdmPrinc& dm = NovaGeracao();
    std::vector<std::string> textos;
    int maximo = -1;
    dm.progresso.SetHandler([&](const TProgresso& pr) {
        textos.push_back(pr.texto());
        maximo = pr.maximo;
    });
    Item(dm, LinhaProduto("B-1234", "1234"));
    Item(dm, LinhaProduto("A-0999", "0999"));
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("B-1234").ID, 1);
    EXPECT_EQ(Run().bloco0.cdsReg0200.at("A-0999").ID, 2);
    GravarCdsReg0200_E_Filhos(dm, Run());
    const auto linhas = Linhas("0200");
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_TRUE(linhas[0].starts_with("|0200|A-0999|"));
    EXPECT_TRUE(linhas[0].ends_with("|7,50|"));
    EXPECT_TRUE(linhas[1].starts_with("|0200|B-1234|"));
    EXPECT_EQ(maximo, 2);
    EXPECT_EQ(dm.progresso.posicao, 2);
    ASSERT_FALSE(textos.empty());
    EXPECT_EQ(textos.front(), "Gravando reg 0200 ...");
}

// The file keeps 60 characters of an item code: documents get the code their
// 0200 has, and two items that differ only after it are reported.
TEST_F(Itens, CodigoCortadoEmSessentaEOMesmoNoDocumentoENo0200) {
    MPrima({});
    TdmPrinc& dm = NovaGeracao();
    const std::string raiz(60, 'A');
    TEntrada0200 e1 = LinhaMPrima(312);
    e1.codItemProposto = raiz + "1";
    TEntrada0200 e2 = LinhaMPrima(312);
    e2.codItemProposto = raiz + "2";
    EXPECT_EQ(Item(dm, e1).codItem, raiz);
    EXPECT_EQ(Item(dm, e1).codItem, raiz);  // from memory, the same
    EXPECT_EQ(Item(dm, e2).codItem, raiz);
    EXPECT_EQ(Run().bloco0.cdsReg0200.size(), 1u);
    EXPECT_TRUE(Run().bloco0.cdsReg0200.contains(raiz));
    std::vector<std::string> erros;
    for (const auto& e : dm.cdsErros.erros())
        if (e.reg == "0200") erros.push_back(e.mens);
    EXPECT_EQ(erros, (std::vector<std::string>{"Os itens \"" + raiz + "1\" e \"" + raiz +
                                               "2\" só diferem depois do 60º caractere do código, que o arquivo não "
                                               "guarda: ambos ficariam com o código \"" +
                                               raiz + "\". Encurte um dos códigos."}));
}

// Codes that the file writes the same (the line builder trims them and
// replaces "|" and control bytes) are one item: one 0200, the documents get
// the code as written, and the operator hears of every code that became
// another, named as the ERP has it.
TEST_F(Itens, CodigosQueOArquivoEscreveIguaisSaoUmItemERelatados) {
    MPrima({});
    struct Caso {
        std::vector<std::string> codigos;  // as the lines propose them, the first kept
        std::string escrito;
    };
    const Caso casos[] = {
        {{"DUP2", " DUP2", "DUP2\t"}, "DUP2"},
        {{"DUP|1", "DUP/1"}, "DUP/1"},
    };
    for (const auto& c : casos) {
        TdmPrinc& dm = NovaGeracao();
        for (const auto& cod : c.codigos) {
            TEntrada0200 e = LinhaMPrima(312);
            e.codItemProposto = cod;
            EXPECT_EQ(Item(dm, e).codItem, c.escrito) << ValorVisivel(cod);
        }
        ASSERT_EQ(Run().bloco0.cdsReg0200.size(), 1u) << c.escrito;
        EXPECT_TRUE(Run().bloco0.cdsReg0200.contains(c.escrito));
        GravarCdsReg0200_E_Filhos(dm, Run());
        const auto linhas = Linhas("0200");
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_TRUE(linhas[0].starts_with("|0200|" + c.escrito + "|COURO|")) << linhas[0];
        std::vector<std::string> esperados;
        for (std::size_t i = 1; i < c.codigos.size(); ++i)
            esperados.push_back(MensagemColisao("0200", "COD_ITEM", c.escrito, c.codigos[0], c.codigos[i]));
        std::vector<std::string> colisoes;
        for (const auto& m : Erros("0200"))
            if (m.starts_with("Os valores")) colisoes.push_back(m);
        std::sort(esperados.begin(), esperados.end());
        EXPECT_EQ(colisoes, esperados);
    }
    EXPECT_EQ(MensagemColisao("0200", "COD_ITEM", "DUP2", "DUP2", "DUP2\t"),
              "Os valores \"DUP2\" e \"DUP2\\x09\" do campo COD_ITEM ficam iguais no arquivo (\"DUP2\"), que troca "
              "\"|\" por \"/\", caracteres de controle por espaço e tira os espaços das pontas: um só registro 0200 é "
              "gravado para os dois. Corrija um deles no cadastro.");
}

// An incoming raw material's colour and size join its code: sizes "M", "M "
// and "M\r\n" give one item of the file. "M " is how a CHAR column pads "M",
// the same value to the ERP; "M\r\n" is another value, and is reported.
TEST_F(Itens, CorETamanhoQueOArquivoEscreveIguaisSaoUmItem) {
    MPrima({});
    TdmPrinc& dm = NovaGeracao();
    EXPECT_EQ(Item(dm, LinhaMPrima(312, "007", "M")).codItem, "312.007.M");
    EXPECT_EQ(Item(dm, LinhaMPrima(312, "007", "M ")).codItem, "312.007.M");
    EXPECT_EQ(Item(dm, LinhaMPrima(312, "007", "M\r\n")).codItem, "312.007.M");
    EXPECT_EQ(Run().bloco0.cdsReg0200.size(), 1u);
    GravarCdsReg0200_E_Filhos(dm, Run());
    EXPECT_EQ(Linhas("0200").size(), 1u);
    std::vector<std::string> colisoes;
    for (const auto& m : Erros("0200"))
        if (m.starts_with("Os valores")) colisoes.push_back(m);
    EXPECT_EQ(
        colisoes,
        (std::vector<std::string>{MensagemColisao("0200", "COD_ITEM", "312.007.M", "312.007.M", "312.007.M\r\n")}));
}

// Units given as "UN" and "UN " are one 0190 under an establishment, and the
// operator hears of it.
TEST_F(Itens, UnidadesQueOArquivoEscreveIguaisSaoUmaSo) {
    TdmPrinc& dm = NovaGeracao();
    GerarReg0190(dm, Run(), "PC");
    GerarReg0190(dm, Run(), " PC");
    GerarReg0190(dm, Run(), "PC");
    EXPECT_EQ(Linhas("0190"), (std::vector<std::string>{"|0190|PC|PECA|"}));
    EXPECT_EQ(Erros("0190"), (std::vector<std::string>{MensagemColisao("0190", "UNID", "PC", "PC", " PC"),
                                                       "Unidade de medida \" PC\" não cadastrada na tabela 07."}));
}

}  // namespace
}  // namespace sped::test
