// Billing codes of product lines: the grouping forms, the billing table and
// the stock items made for them.
#include "ItensTeste.h"
#include "block0/UProdutoFat.h"

namespace sped::test {
namespace {

// This is one row of the form table: the grouping form, the company name written to CONFIG, an
// optional EMISNOTA setting, whether the product has a raw-material link, the line's padronização,
// size and bar code, whether a CODBARRA row exists, and the expected billing code and description.
struct CasoForma {
    const char* forma;
    const char* empresa;
    const char* descComCodProd;  // EMISNOTA / DESC_COM_COD_PROD; nullptr: not set
    bool ligacaoMPrima;
    const char* padroniz;
    const char* tamanho;
    const char* codBarrasLinha;
    bool codBarraCadastrado;  // CODBARRA row 789000000001 + 7 for 1234/05/42
    const char* codigo;
    const char* descricao;
};

// gtest uses this to name a failing row by its form, company and line fields instead of printing
// raw bytes.
void PrintTo(const CasoForma& c, std::ostream* os) {
    *os << c.forma << " " << c.empresa << " pad=" << c.padroniz << " tam=" << c.tamanho << " cb=" << c.codBarrasLinha;
}

class FormaAgrupamento : public ItensTeste, public ::testing::WithParamInterface<CasoForma> {};

TEST_P(FormaAgrupamento, CodigoEDescricaoDeFaturamento) {
    const CasoForma& c = GetParam();
    DefinirForma(c.forma);
    {
        // The company name is written before the run starts because rows with the same form expect
        // different descriptions per company, as the TIRSEN and PELVARO rows show.
        db::Statement st(banco_.conexao(), "update CONFIG set NOME_EMPRESA = :N");
        st.set("N", T(c.empresa));
        auto tx = banco_.conexao().begin();
        st.execute(tx);
        tx.commit();
    }
    // The setting is written only when given, so nullptr rows check its default.
    if (c.descComCodProd) Param("EMISNOTA", "DESC_COM_COD_PROD", c.descComCodProd);
    TProdutoTeste p;
    // The link changes the separator: PRODPAD gives 1234.05 with it and 123405 without.
    if (c.ligacaoMPrima) p.ligacaoMPrima = I(312);
    Produto(p);
    Padroniz("1234", "05", "PRETO");
    // With this row and no bar code on the line, PRODPADTAMCB builds the code from CODIGO_CB
    // followed by DV_CB: 789000000001 and 7 give 7890000000017.
    if (c.codBarraCadastrado)
        Inserir(banco_.conexao(), "CODBARRA",
                {{"PRODUTO_CB", T("1234")},
                 {"PADRON_CB", T("05")},
                 {"TAMANHO_CB", T("42")},
                 {"CODIGO_CB", T("789000000001")},
                 {"DV_CB", T("7")}});
    // All database setup comes before NovaGeracao; the next check confirms that the form written
    // by DefinirForma reached the run's parameters.
    TdmPrinc& dm = NovaGeracao();
    EXPECT_EQ(dm.cdsParams.FORMA_AGRUP_ITENS, c.forma);

    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", c.padroniz, c.codBarrasLinha, c.tamanho), c.codigo);
    // This is an ASSERT because the next line dereferences produtoFat.
    ASSERT_TRUE(dm.produtoFat);
    EXPECT_EQ(dm.produtoFat->Descricao(), c.descricao);
    // No stock items are made unless the installation or the product asks.
    EXPECT_EQ(Contar("select count(*) from PROD_ITEM_ESTOQUE"), 0);
}

// The rows show a bar code on the line winning over a registered one, a size of " 42 " trimmed to
// 42, and the company and DESC_COM_COD_PROD choosing whether and how the REF suffix is added.
const CasoForma kFormas[] = {
    // Padronização and size are dropped for PROD.
    {"PROD", "X", nullptr, false, "05", "42", "", false, "1234", "SAPATO"},
    {"PRODPAD", "X", nullptr, false, "05", "", "", false, "123405", "SAPATO PRETO"},
    {"PRODPAD", "X", nullptr, true, "05", "", "", false, "1234.05", "SAPATO PRETO"},
    {"PRODPAD", "X", nullptr, false, "", "", "", false, "1234", "SAPATO"},
    {"PRODPAD", "X", nullptr, false, "05", "42", "", false, "123405", "SAPATO PRETO"},
    {"PRODPADTAM", "X", nullptr, false, "05", "42", "", false, "1234.05.42", "SAPATO PRETO 42"},
    {"PRODPADTAM", "X", nullptr, false, "05", " 42 ", "", false, "1234.05.42", "SAPATO PRETO 42"},
    {"PRODPADTAM", "X", nullptr, true, "05", "", "", false, "1234.05", "SAPATO PRETO"},
    // Without a padronização the size is not used either.
    {"PRODPADTAM", "X", nullptr, false, "", "42", "", false, "1234", "SAPATO"},
    {"PRODPADTAMST", "X", nullptr, false, "05", "42", "", false, "1234.05", "SAPATO PRETO 42"},
    {"PRODPADTAMCB", "X", nullptr, false, "05", "42", "7890000000024", true, "7890000000024",
     "SAPATO PRETO 42 REF 1234.05.42"},
    {"PRODPADTAMCB", "X", nullptr, false, "05", "42", "", true, "7890000000017", "SAPATO PRETO 42 REF 1234.05.42"},
    {"PRODPADTAMCB", "X", nullptr, false, "05", "42", "", false, "1234.05.42", "SAPATO PRETO 42"},
    {"PRODPADTAMCB", "X", "N", false, "05", "42", "7890000000024", false, "7890000000024", "SAPATO PRETO 42"},
    {"PRODPADTAMCB", "TIRSEN", nullptr, false, "05", "42", "7890000000024", false, "7890000000024",
     "SAPATO PRETO 42 REF 1234"},
    {"PRODPADTAMCB", "PELVARO", nullptr, false, "05", "42", "7890000000024", false, "7890000000024",
     "SAPATO PRETO NUM.42 REF 1234.05.42"},
    // A bar code says nothing without a size.
    {"PRODPADTAMCB", "X", nullptr, false, "05", "", "7890000000024", false, "123405", "SAPATO PRETO"},
    {"PRODPADTAMREF", "X", nullptr, false, "05", "42", "", false, "1234.05.42", "SAPATO PRETO 42 REF 1234.05.42"},
    {"PRODPADTAMREF", "X", "S", false, "05", "42", "", false, "1234.05.42", "SAPATO PRETO 42 REF 1234.05.42"},
    {"PRODPADTAMREF", "X", "N", false, "05", "42", "", false, "1234.05.42", "SAPATO PRETO 42"},
    {"PRODPADTAMREF", "PELVARO", nullptr, false, "05", "42", "", false, "1234.05.42",
     "SAPATO PRETO NUM.42 REF 1234.05.42"},
    {"PRODPADTAMREF", "PELVARO", "N", false, "05", "42", "", false, "1234.05.42", "SAPATO PRETO 42"},
    {"PRODPADTAMREF", "TIRSEN", nullptr, false, "05", "42", "", false, "1234.05.42", "SAPATO PRETO 42 REF 1234.05.42"},
    // Any other form groups like PRODPAD.
    {"GRADE", "X", nullptr, false, "05", "42", "", false, "123405", "SAPATO PRETO"},
    {"", "X", nullptr, true, "05", "42", "", false, "1234.05", "SAPATO PRETO"},
};
// Each row of kFormas becomes its own test case.
INSTANTIATE_TEST_SUITE_P(Formas, FormaAgrupamento, ::testing::ValuesIn(kFormas));

using ProdutoFat = ItensTeste;

TEST_F(ProdutoFat, DescricaoDaNotaTemPrecedenciaEProdutoDesconhecidoNaoHerdaOAnterior) {
    TProdutoTeste p;
    p.descNf = T("SAPATO SOCIAL");
    p.ligacaoMPrima = I(312);
    Produto(p);
    Padroniz("1234", "05", "PRETO");
    TdmPrinc& dm = NovaGeracao();
    // Because descNf is set, the description starts from it rather than from the default name, and
    // the raw-material link gives the dotted code.
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", "05", "", ""), "1234.05");
    EXPECT_EQ(dm.produtoFat->Descricao(), "SAPATO SOCIAL PRETO");
    // The unknown product gets neither the raw-material link (dot) nor the
    // description of the product before it.
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "9999", "05", "", ""), "999905");
    // Aparar is used because only emptiness matters here, not any padding.
    EXPECT_EQ(Aparar(dm.produtoFat->Descricao()), "");
}

TEST_F(ProdutoFat, SemFilialLevantaErro) {
    Produto({});
    // NovaGeracao sits outside the try and must not throw; with FILIAL 0 the error appears only at
    // the first code request.
    Dm().cdsParams.FILIAL = 0;
    TdmPrinc& dm = NovaGeracao();
    try {
        CodigoFaturamento(dm, Run(), "1234", "05", "", "");
        FAIL() << "sem erro";
    } catch (const ErroProdutoFat& e) {
        // The exact message text is compared, so changing its wording breaks this test.
        EXPECT_STREQ(e.what(), "Obj. ProdutoFat: Filial não informada.");
    }
}

// This is one row of the billing-table cases: the form, the two optional EMISNOTA settings, the
// line's size and the expected code.
struct CasoTabela {
    const char* forma;
    const char* filiaisPermitidas;  // FILIAL_GERAR_COD_DESC_FAT; nullptr: not set
    const char* todosGrupos;        // COD_DESC_FAT_TODOS_GR_CLIENTE; nullptr: not set
    const char* tamanho;
    const char* codigo;
};

void PrintTo(const CasoTabela& c, std::ostream* os) {
    *os << c.forma << " filiais=" << (c.filiaisPermitidas ? c.filiaisPermitidas : "-")
        << " todos=" << (c.todosGrupos ? c.todosGrupos : "-") << " tam=" << c.tamanho;
}

class TabelaFaturamento : public ItensTeste, public ::testing::WithParamInterface<CasoTabela> {};

// The billing table wins over any composition and then no stock item is
// looked up or made, even with the installation asking for them.
TEST_P(TabelaFaturamento, PrecedenciaDaTabela) {
    const CasoTabela& c = GetParam();
    DefinirForma(c.forma);
    // Stock items are requested for every case, so a row not served by the table shows exactly one
    // item made, while a table hit shows none.
    Param("EMISNOTA", "GERAR_DESC_PROD_ITEM_EST", "S");
    if (c.filiaisPermitidas) Param("EMISNOTA", "FILIAL_GERAR_COD_DESC_FAT", c.filiaisPermitidas);
    if (c.todosGrupos) Param("EMISNOTA", "COD_DESC_FAT_TODOS_GR_CLIENTE", c.todosGrupos);
    Produto({});
    Padroniz("1234", "05", "PRETO");
    // Each call inserts a PRODUTO_COD_DESC_FAT row for product 1234, padronização 05 and the given
    // customer group and size.
    auto linha = [&](const char* grupo, const char* tam, const char* cod, const char* desc) {
        Inserir(banco_.conexao(), "PRODUTO_COD_DESC_FAT",
                {{"GRUPO_CL_PF", T(grupo)},
                 {"PRODUTO_PF", T("1234")},
                 {"PADRONIZ_PF", T("05")},
                 {"TAM_PF", T(tam)},
                 {"COD_FATUR_PF", T(cod)},
                 {"DESC_FATUR_PF", T(desc)}});
    };
    linha("", "42", "FAT-42", "BOTA SOCIAL 42");
    linha("", "40", "FAT-40", "BOTA SOCIAL 40");
    // The G1 row has the only size-41 entry; the size-41 case falls back to the composed code,
    // which shows that a non-empty group is not matched.
    linha("G1", "41", "FAT-G1", "GRUPO 1");
    TdmPrinc& dm = NovaGeracao();
    const std::string codigo = CodigoFaturamento(dm, Run(), "1234", "05", "", c.tamanho);
    EXPECT_EQ(codigo, c.codigo);
    const bool daTabela = codigo.starts_with("FAT-");
    if (daTabela) {
        // Table descriptions are BOTA SOCIAL plus the size, so FAT-42 expects BOTA SOCIAL 42.
        EXPECT_EQ(dm.produtoFat->Descricao(), "BOTA SOCIAL " + codigo.substr(4));
        EXPECT_EQ(Contar("select count(*) from PROD_ITEM_ESTOQUE"), 0);
    } else {
        EXPECT_EQ(Contar("select count(*) from PROD_ITEM_ESTOQUE"), 1);
    }
}

// The rows show the table applying with FILIAL_GERAR_COD_DESC_FAT "1, 3" but not "2,3";
// COD_DESC_FAT_TODOS_GR_CLIENTE S turning it off and N leaving it on; and PRODPADTAMST still
// matching size 40.
const CasoTabela kTabela[] = {
    {"PRODPADTAM", nullptr, nullptr, "42", "FAT-42"},
    {"PRODPADTAM", nullptr, nullptr, "40", "FAT-40"},
    // Only the empty customer group is used.
    {"PRODPADTAM", nullptr, nullptr, "41", "1234.05.41"},
    {"PRODPADTAM", "1, 3", nullptr, "42", "FAT-42"},
    {"PRODPADTAM", "2,3", nullptr, "42", "1234.05.42"},
    {"PRODPADTAM", "", "N", "42", "FAT-42"},
    {"PRODPADTAM", nullptr, "S", "42", "1234.05.42"},
    {"PRODPADTAMST", nullptr, nullptr, "40", "FAT-40"},
};
INSTANTIATE_TEST_SUITE_P(Tabela, TabelaFaturamento, ::testing::ValuesIn(kTabela));

TEST_F(ProdutoFat, SemTamanhoATabelaValeParaQualquerTamanho) {
    Produto({});
    Padroniz("1234", "05", "PRETO");
    // TAM_PF "*" makes the row match whatever size the line carries.
    Inserir(banco_.conexao(), "PRODUTO_COD_DESC_FAT",
            {{"GRUPO_CL_PF", T("")},
             {"PRODUTO_PF", T("1234")},
             {"PADRONIZ_PF", T("05")},
             {"TAM_PF", T("*")},
             {"COD_FATUR_PF", T("FAT-PAD")},
             {"DESC_FATUR_PF", T("BOTA")}});
    TdmPrinc& dm = NovaGeracao();  // PRODPAD: no size
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", "05", "", "42"), "FAT-PAD");
}

// This holds one PROD_ITEM_ESTOQUE row as read back; temData is true when DATA_INCLUSAO_PI is not
// null.
struct ItemEstoqueLido {
    std::int64_t id;
    std::string prod, padron, tam, codigo, descricao, status, usuario;
    bool temData;
};

std::vector<ItemEstoqueLido> ItensEstoque(BancoTeste& banco) {
    auto tx = banco.conexao().begin(true);
    // Ordering by ID_PI puts items in creation order, so index 1 below is the second item made.
    db::Statement st(banco.conexao(), "select * from PROD_ITEM_ESTOQUE order by ID_PI");
    auto c = st.open(tx);
    std::vector<ItemEstoqueLido> itens;
    while (c.next())
        itens.push_back({Inteiro(c, "ID_PI"), Texto(c, "PROD_PI"), Texto(c, "PADRON_PI"), Texto(c, "TAMANHO_PI"),
                         Texto(c, "CODIGO_PI"), Texto(c, "DESCRICAO_PI"), Texto(c, "STATUS_PI"),
                         Texto(c, "USUARIO_INCLUSAO_PI"), !c.isNull("DATA_INCLUSAO_PI")});
    return itens;
}

TEST_F(ProdutoFat, ItemDeEstoqueCriadoUmaVezEReaproveitado) {
    DefinirForma("PRODPADTAM");
    Param("EMISNOTA", "GERAR_DESC_PROD_ITEM_EST", "S");
    Produto({});
    Padroniz("1234", "05", "PRETO");
    {
        auto tx = banco_.conexao().begin();
        // The generator is advanced by 40 first, so the expected id 41 shows that the item's ID_PI
        // comes from ID_PROD_ITEM_ESTOQUE.
        db::Statement(banco_.conexao(), "select gen_id(ID_PROD_ITEM_ESTOQUE, 40) from rdb$database").open(tx).next();
        tx.commit();
    }
    TdmPrinc& dm = NovaGeracao();
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", "05", "", "42"), "1234.05.42");
    auto itens = ItensEstoque(banco_);
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].id, 41);
    EXPECT_EQ(itens[0].prod, "1234");
    EXPECT_EQ(itens[0].padron, "05");
    EXPECT_EQ(itens[0].tam, "42");
    EXPECT_EQ(itens[0].codigo, "1234.05.42");
    EXPECT_EQ(itens[0].descricao, "SAPATO PRETO 42");
    EXPECT_EQ(itens[0].status, "A");
    EXPECT_EQ(itens[0].usuario, "AUTOMATICO");
    EXPECT_TRUE(itens[0].temData);

    // The ERP changes the item's description; a second line of the variant
    // (another bar code, so not a repetition) finds the item and takes it.
    {
        auto tx = banco_.conexao().begin();
        db::Statement(banco_.conexao(), "update PROD_ITEM_ESTOQUE set DESCRICAO_PI = 'BOTA PRETA 42'").execute(tx);
        tx.commit();
    }
    // The new bar code keeps this from counting as a repeat of the previous line, so the item is
    // looked up again and its edited description is taken.
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", "05", "7890000000024", "42"), "1234.05.42");
    EXPECT_EQ(dm.produtoFat->Descricao(), "BOTA PRETA 42");
    // A variant without padronização gets "*" for it and for the size.
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", "", "", "42"), "1234");
    itens = ItensEstoque(banco_);
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[1].padron, "*");
    EXPECT_EQ(itens[1].tam, "*");
    EXPECT_EQ(itens[1].codigo, "1234");

    // A later run finds the item the first one made.
    NovaGeracao();
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", "05", "", "42"), "1234.05.42");
    EXPECT_EQ(dm.produtoFat->Descricao(), "BOTA PRETA 42");
    // The later run made no new item for the known variant, so the count stays at 2.
    EXPECT_EQ(ItensEstoque(banco_).size(), 2u);
}

// A stock item of the code that has no description keeps the composed one
// and is not made a second time.
TEST_F(ProdutoFat, ItemDeEstoqueSemDescricaoNaoEDuplicado) {
    DefinirForma("PRODPADTAM");
    Param("EMISNOTA", "GERAR_DESC_PROD_ITEM_EST", "S");
    Produto({});
    Padroniz("1234", "05", "PRETO");
    // The existing item for 1234.05.42 has a blank description; the composed one must be kept and
    // no second item inserted.
    ItemEstoque(7, "1234", T("1234.05.42"), T(" "));
    TdmPrinc& dm = NovaGeracao();
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", "05", "", "42"), "1234.05.42");
    EXPECT_EQ(dm.produtoFat->Descricao(), "SAPATO PRETO 42");
    EXPECT_EQ(ItensEstoque(banco_).size(), 1u);
}

TEST_F(ProdutoFat, ChaveDoProdutoLigaOsItensDeEstoqueSemAInstalacao) {
    DefinirForma("PRODPADTAM");
    TProdutoTeste com;
    // The product's own gerarItemEstoque decides here, since GERAR_DESC_PROD_ITEM_EST is not set:
    // S makes an item and N makes none.
    com.gerarItemEstoque = T("S");
    Produto(com);
    TProdutoTeste sem;
    sem.cod = "5678";
    sem.gerarItemEstoque = T("N");
    Produto(sem);
    TdmPrinc& dm = NovaGeracao();
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "5678", "05", "", "40"), "5678.05.40");
    EXPECT_EQ(ItensEstoque(banco_).size(), 0u);
    EXPECT_EQ(CodigoFaturamento(dm, Run(), "1234", "05", "", "40"), "1234.05.40");
    ASSERT_EQ(ItensEstoque(banco_).size(), 1u);
    EXPECT_EQ(ItensEstoque(banco_)[0].codigo, "1234.05.40");
}

// Installation settings are read once for the life of the program.
TEST_F(ProdutoFat, ConfiguracoesLidasUmaVez) {
    DefinirForma("PRODPADTAMREF");
    Produto({});
    Padroniz("1234", "05", "PRETO");
    TdmPrinc& dm = NovaGeracao();
    CodigoFaturamento(dm, Run(), "1234", "05", "", "42");
    EXPECT_EQ(dm.produtoFat->Descricao(), "SAPATO PRETO 42 REF 1234.05.42");
    // The setting changes only after the first run has read it; the second run still expects the
    // REF suffix, so the settings are cached.
    Param("EMISNOTA", "DESC_COM_COD_PROD", "N");
    NovaGeracao();
    CodigoFaturamento(dm, Run(), "1234", "05", "", "42");
    EXPECT_EQ(dm.produtoFat->Descricao(), "SAPATO PRETO 42 REF 1234.05.42");
}

TEST(ListaFiliais, Interpretacao) {
    // Commas separate entries, spaces are trimmed, non-numeric and empty pieces are dropped and
    // order is kept: " 12 ,x,,7" gives 12, 7.
    EXPECT_EQ(InterpretarListaFiliais(""), std::vector<int>{});
    EXPECT_EQ(InterpretarListaFiliais("1, 3,5"), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(InterpretarListaFiliais(" 12 ,x,,7"), (std::vector<int>{12, 7}));
}

}  // namespace
}  // namespace sped::test
