// Earlier codes and descriptions of the items (0205): the two sources and
// the test that drops changes already reported by earlier documents.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "ItensTeste.h"
#include "block0/Historico0205.h"
#include "block0/ResolverItem.h"
#include "support/URotinas.h"

namespace sped::test {
namespace {

// Fixture for the 0205 tests: it adds a reader for an item's 0205 lines and two sets of earlier
// changes that several tests share, one for stock item 10 and one for product 1234.
class Historico : public ItensTeste {
protected:
    // The 0200 of the item and the 0205 lines that follow it.
    std::vector<std::string> LinhasDoItem(const std::string& codItem) {
        // The 0200 records and their children are written only on the first call in a test, so
        // later calls read the same output. gtest builds a fresh fixture for each test, so
        // gravado_ starts false every time.
        if (!gravado_) GravarCdsReg0200_E_Filhos(*dm_, Run());
        gravado_ = true;
        std::vector<std::string> linhas;
        bool dentro = false;
        for (const std::string& l : Linhas()) {
            // Every 0200 line resets dentro. The trailing "|" makes the match exact on the code
            // field, so "PI-10" does not match a "PI-100" line.
            if (l.starts_with("|0200|")) dentro = l.starts_with("|0200|" + codItem + "|");
            // A 0205 counts only while the last 0200 seen is the item's. This relies on each
            // item's 0205 lines following its own 0200.
            if (dentro && l.starts_with("|0205|")) linhas.push_back(l);
        }
        return linhas;
    }

    // In DoItemDeEstoque only four of these changes reach PI-10. FUTURA ends on 2024-04-15, after
    // the period. The 2021 change has an empty description. The change for stock item 11 belongs
    // to another item.
    void AlteracoesDoItemDeEstoque() {
        AlteracaoItemEstoque(10, "DESCRICAO_PI", "FUTURA", D(2024, 1, 1), D(2024, 4, 15));
        // The end time of 10:30 is dropped when written: the 0205 shows 30062023. CODIGO_PI fills
        // the code field and leaves the description empty.
        AlteracaoItemEstoque(10, "CODIGO_PI", "OLD-1", D(2023, 1, 1), D(2023, 6, 30, 10, 30));
        // A column that is neither the description nor the code still gives a 0205, with both text
        // fields empty.
        AlteracaoItemEstoque(10, "OUTRA_COLUNA", "X", D(2023, 7, 1), D(2023, 8, 31));
        AlteracaoItemEstoque(10, "DESCRICAO_PI", "DESC-1", D(2022, 1, 1), D(2022, 12, 31));
        AlteracaoItemEstoque(10, "DESCRICAO_PI", "", D(2021, 1, 1), D(2021, 12, 31));
        AlteracaoItemEstoque(11, "DESCRICAO_PI", "DE OUTRO", D(2021, 1, 1), D(2021, 12, 31));
        // Ends on the period's last day, after midnight: still inside.
        AlteracaoItemEstoque(10, "DESCRICAO_PI", "ULTIMO DIA", D(2024, 2, 1), D(2024, 3, 31, 18));
    }

    void AlteracoesDoProduto() {
        // Its "1234-42" becomes the code field of the 0205.
        Alteracao(0, "1234", T("05"), T("42"), "VARIANTE 42", T("1234-42"), D(2023, 1, 1), D(2023, 5, 31));
        Alteracao(0, "1234", T("*"), NULO, "TODAS", NULO, D(2022, 1, 1), D(2022, 5, 31));
        Alteracao(0, "1234", T(""), T("*"), "VAZIA", T(""), D(2021, 1, 1), D(2021, 5, 31));
        Alteracao(0, "1234", T("06"), NULO, "OUTRA PADRONIZ", NULO, D(2020, 1, 1), D(2020, 5, 31));
        Alteracao(0, "1234", T("05"), T("40"), "OUTRO TAMANHO", NULO, D(2020, 1, 1), D(2020, 6, 30));
        Alteracao(0, "1234", T("05"), NULO, "DEPOIS DO FIM", NULO, D(2024, 1, 1), D(2024, 4, 1));
        Alteracao(312, "1234", T("05"), NULO, "DE MATERIA PRIMA", NULO, D(2020, 1, 1), D(2020, 6, 30));
    }

    bool gravado_ = false;
};

// With PROD_ITEM_ESTOQUE the line takes the stock item's code PI-10. None of the product changes
// added on the next lines appear among its 0205s.
TEST_F(Historico, DoItemDeEstoque) {
    Produto({});
    ItemEstoque(10, "1234", T("PI-10"), T("BOTA"));
    AlteracoesDoItemDeEstoque();
    AlteracoesDoProduto();
    Dm().cdsParams.PROD_ITEM_ESTOQUE = true;
    TdmPrinc& dm = NovaGeracao();
    TEntrada0200 e = LinhaProduto("1234.05.42", "1234", "05", "42");
    e.idProdItemEstoque = 10;
    // The 0205s are then looked up under PI-10, not the line's own code.
    EXPECT_EQ(GerarReg0200(dm, Run(), e).codItem, "PI-10");
    // Ascending end date; the changed column decides the field; only
    // stock-item changes when the line carries its stock item.
    EXPECT_EQ(LinhasDoItem("PI-10"), (std::vector<std::string>{
                                         "|0205|DESC-1|01012022|31122022||",
                                         "|0205||01012023|30062023|OLD-1|",
                                         "|0205||01072023|31082023||",
                                         "|0205|ULTIMO DIA|01022024|31032024||",
                                     }));
}

TEST_F(Historico, DoProdutoPelaPadronizacaoETamanho) {
    Produto({});
    AlteracoesDoProduto();
    TdmPrinc& dm = NovaGeracao();
    GerarReg0200(dm, Run(), LinhaProduto("1234.05.42", "1234", "05", "42"));
    // A code that does not start with the product looks for raw-material
    // changes only (PROD_MA "0").
    GerarReg0200(dm, Run(), LinhaProduto("FAT-42", "1234", "05", "42"));
    // Sorted by end date: 2021-05-31, 2022-05-31, 2023-05-31. An empty or "*" standardisation
    // matches 05, and a null or "*" size matches 42.
    EXPECT_EQ(LinhasDoItem("1234.05.42"), (std::vector<std::string>{
                                              "|0205|VAZIA|01012021|31052021||",
                                              "|0205|TODAS|01012022|31052022||",
                                              "|0205|VARIANTE 42|01012023|31052023|1234-42|",
                                          }));
    // FAT-42 carries the same product, standard and size, yet gets no 0205 from these product
    // changes.
    EXPECT_TRUE(LinhasDoItem("FAT-42").empty());
}

TEST_F(Historico, DaMateriaPrimaPelaCor) {
    MPrima({});
    Alteracao(312, "0", T("007"), NULO, "AZUL ANTES", T("312-A"), D(2023, 1, 1), D(2023, 5, 31));
    Alteracao(312, "0", T("*"), T("M"), "TODAS AS CORES", NULO, D(2022, 1, 1), D(2022, 5, 31));
    Alteracao(312, "0", T("010"), NULO, "PRETO ANTES", NULO, D(2021, 1, 1), D(2021, 5, 31));
    TdmPrinc& dm = NovaGeracao();
    // Size M lets the "*" colour change with size M apply next to the 007 change. 312.010 has no
    // size and gets only its own colour's change.
    GerarReg0200(dm, Run(), LinhaMPrima(312, "007", "M"));
    GerarReg0200(dm, Run(), LinhaMPrima(312, "010"));
    EXPECT_EQ(LinhasDoItem("312.007.M"), (std::vector<std::string>{
                                             "|0205|TODAS AS CORES|01012022|31052022||",
                                             "|0205|AZUL ANTES|01012023|31052023|312-A|",
                                         }));
    EXPECT_EQ(LinhasDoItem("312.010"), std::vector<std::string>{"|0205|PRETO ANTES|01012021|31052021||"});
}

// With GERAR_DESC_PROD_ITEM_EST the line keeps its product code. The stock-item changes come
// first, sorted by end date, and then the product's, sorted separately.
TEST_F(Historico, AsDuasFontesItemDeEstoquePrimeiro) {
    Produto({});
    ItemEstoque(10, "1234", T("PI-10"), T("BOTA"));
    AlteracoesDoItemDeEstoque();
    AlteracoesDoProduto();
    Dm().cdsParams.GERAR_DESC_PROD_ITEM_EST = true;
    TdmPrinc& dm = NovaGeracao();
    TEntrada0200 e = LinhaProduto("1234.05.42", "1234", "05", "42");
    e.idProdItemEstoque = 10;
    EXPECT_EQ(GerarReg0200(dm, Run(), e).codItem, "1234.05.42");
    EXPECT_EQ(LinhasDoItem("1234.05.42"), (std::vector<std::string>{
                                              "|0205|DESC-1|01012022|31122022||",
                                              "|0205||01012023|30062023|OLD-1|",
                                              "|0205||01072023|31082023||",
                                              "|0205|ULTIMO DIA|01022024|31032024||",
                                              "|0205|VAZIA|01012021|31052021||",
                                              "|0205|TODAS|01012022|31052022||",
                                              "|0205|VARIANTE 42|01012023|31052023|1234-42|",
                                          }));
}

// A document that may mention the item inside the window of the test.
struct Documento {
    // true writes an output document (NOTASAI and ITENSNS); false writes an input one (NOTAENT and
    // ENTRADAMP).
    bool saida;
    Dia data;
    // Branch 1 is the default. A document of branch 2 leaves the change kept.
    int filial = 1;
    // "V" counts as a movement. In the cases, "C" on an output and "N" on an input do not, and the
    // change is kept.
    const char* tipoNota = "V";
    const char* produto = "";
    const char* padroniz = "";
    // Raw-material code and colour stay null for product documents. Only the raw-material cases
    // set them.
    db::Value mprima = NULO;
    db::Value cor = NULO;
};

// validar sets VALIDAR_REG_0205. materiaPrima chooses a change to raw material 312, colour 007,
// instead of product 1234, standard 05. fimAlteracao is the day the change ends. mantida says
// whether exactly one 0205 is expected.
struct CasoJanela {
    const char* nome;
    bool validar;
    bool materiaPrima;
    Dia fimAlteracao;
    std::vector<Documento> documentos;
    bool mantida;
};

// gtest prints a failing case by its name instead of by its bytes.
void PrintTo(const CasoJanela& c, std::ostream* os) { *os << c.nome; }

class JanelaValidar0205 : public Historico, public ::testing::WithParamInterface<CasoJanela> {
protected:
    // numero becomes the document number, so every document of a case is a separate note with its
    // single item 1. Inputs all use supplier 50.
    void Inserir(const Documento& d, int numero) {
        db::Connection& con = banco_.conexao();
        if (d.saida) {
            test::Inserir(con, "NOTASAI",
                          {{"FILIAL_NS", I(d.filial)},
                           {"DOCTO_NS", I(numero)},
                           {"SERIE_NS", T("1")},
                           {"EMISSAO_NS", db::Value{d.data}},
                           {"CFOP_NS", T("5102")},
                           {"TPNOTA_NS", T(d.tipoNota)}});
            test::Inserir(con, "ITENSNS",
                          {{"FILIAL_SA", I(d.filial)},
                           {"DOCTO_SA", I(numero)},
                           {"SERIE_SA", T("1")},
                           {"ITEM_SA", I(1)},
                           {"COD_PROD_SA", T(d.produto)},
                           {"COD_PADRON_SA", T(d.padroniz)},
                           {"COD_MPRIMA_SA", d.mprima},
                           {"COR_MPRIMA_SA", d.cor}});
        } else {
            test::Inserir(con, "NOTAENT",
                          {{"FILIAL_NE", I(d.filial)},
                           {"FORNEC_NE", I(50)},
                           {"DOCTO_NE", I(numero)},
                           {"SERIE_NE", T("1")},
                           {"ENTRADA_NE", db::Value{d.data}},
                           {"TPDOC_NE", T("NFE")},
                           {"TPNOTA_NE", T(d.tipoNota)}});
            test::Inserir(con, "ENTRADAMP",
                          {{"FILIAL_EMP", I(d.filial)},
                           {"FORNEC_EMP", I(50)},
                           {"DOCTO_EMP", I(numero)},
                           {"SERIE_EMP", T("1")},
                           {"ITEM_EMP", I(1)},
                           {"SEQ_EMP", I(1)},
                           {"PROD_EMP", T(d.produto)},
                           {"PADRON_EMP", T(d.padroniz)},
                           {"MPRIMA_EMP", d.mprima},
                           {"COR_EMP", d.cor}});
        }
    }
};

// With the period in March 2024 and the change ending on 2024-01-10, a matching output or input
// from that day through 2024-02-29 drops the change. Documents on 2024-01-09 or 2024-03-01 keep
// it.
TEST_P(JanelaValidar0205, AlteracaoMantidaOuDescartada) {
    const CasoJanela& c = GetParam();
    Produto({});
    MPrima({});
    if (c.materiaPrima)
        Alteracao(312, "0", T("007"), NULO, "ANTES", NULO, D(2020, 1, 1), db::Value{FazerDataHora(c.fimAlteracao, 15)});
    else
        Alteracao(0, "1234", T("05"), NULO, "ANTES", NULO, D(2020, 1, 1), db::Value{FazerDataHora(c.fimAlteracao, 15)});
    int numero = 0;
    // Documents are numbered from 1 in the order the case lists them.
    for (const Documento& d : c.documentos) Inserir(d, ++numero);
    Dm().cdsParams.VALIDAR_REG_0205 = c.validar;
    TdmPrinc& dm = NovaGeracao();
    const std::string codigo = c.materiaPrima ? "312.007" : "1234.05";
    GerarReg0200(dm, Run(), c.materiaPrima ? LinhaMPrima(312, "007") : LinhaProduto(codigo, "1234", "05"));
    // A kept change gives exactly one 0205; a dropped one gives none.
    EXPECT_EQ(LinhasDoItem(codigo).size(), c.mantida ? 1u : 0u);
}

// An output of branch 1, type "V", for product 1234 standard 05, with no raw material.
Documento Saida(Dia data, const char* prod = "1234", const char* pad = "05") {
    return {true, data, 1, "V", prod, pad, NULO, NULO};
}
Documento Entrada(Dia data, const char* prod = "1234", const char* pad = "05") {
    return {false, data, 1, "V", prod, pad, NULO, NULO};
}

// Period: March 2024.
const CasoJanela kJanelas[] = {
    {"sem_validar", false, false, FazerDia(2024, 1, 10), {Saida(FazerDia(2024, 2, 5))}, true},
    // The month alone is compared: March of another year keeps the change.
    {"marco_do_ano_anterior", true, false, FazerDia(2023, 3, 20), {Saida(FazerDia(2023, 6, 1))}, true},
    {"saida_na_janela", true, false, FazerDia(2024, 1, 10), {Saida(FazerDia(2024, 2, 5))}, false},
    {"saida_no_dia_da_alteracao", true, false, FazerDia(2024, 1, 10), {Saida(FazerDia(2024, 1, 10))}, false},
    {"saida_na_vespera_do_periodo", true, false, FazerDia(2024, 1, 10), {Saida(FazerDia(2024, 2, 29))}, false},
    {"saidas_fora_da_janela",
     true,
     false,
     FazerDia(2024, 1, 10),
     {Saida(FazerDia(2024, 1, 9)), Saida(FazerDia(2024, 3, 1))},
     true},
    {"saida_de_outra_padronizacao",
     true,
     false,
     FazerDia(2024, 1, 10),
     {Saida(FazerDia(2024, 2, 5), "1234", "06")},
     true},
    {"saida_cancelada",
     true,
     false,
     FazerDia(2024, 1, 10),
     {{true, FazerDia(2024, 2, 5), 1, "C", "1234", "05", NULO, NULO}},
     true},
    {"saida_de_outra_filial",
     true,
     false,
     FazerDia(2024, 1, 10),
     {{true, FazerDia(2024, 2, 5), 2, "V", "1234", "05", NULO, NULO}},
     true},
    {"entrada_na_janela", true, false, FazerDia(2024, 1, 10), {Entrada(FazerDia(2024, 2, 5))}, false},
    {"entrada_negada",
     true,
     false,
     FazerDia(2024, 1, 10),
     {{false, FazerDia(2024, 2, 5), 1, "N", "1234", "05", NULO, NULO}},
     true},
    {"mp_saida_pelo_codigo",
     true,
     true,
     FazerDia(2024, 1, 10),
     {{true, FazerDia(2024, 2, 5), 1, "V", "", "", I(312), T("007")}},
     false},
    {"mp_saida_pelo_codigo_em_texto",
     true,
     true,
     FazerDia(2024, 1, 10),
     {{true, FazerDia(2024, 2, 5), 1, "V", "312", "", NULO, T("007")}},
     false},
    {"mp_saida_de_outra_cor",
     true,
     true,
     FazerDia(2024, 1, 10),
     {{true, FazerDia(2024, 2, 5), 1, "V", "", "", I(312), T("010")}},
     true},
    {"mp_entrada_na_janela",
     true,
     true,
     FazerDia(2024, 1, 10),
     {{false, FazerDia(2024, 2, 5), 1, "V", "", "", I(312), T("007")}},
     false},
};
// Each instance is named after the case's nome.
INSTANTIATE_TEST_SUITE_P(Casos, JanelaValidar0205, ::testing::ValuesIn(kJanelas),
                         [](const auto& info) { return std::string(info.param.nome); });

// The changes are read once for the whole run, however many items look them
// up; texts compare as the database compares them (trailing blanks do not
// count), and the description valid at the period's end is the first valid
// change's even when that one has none.
TEST_F(Historico, AlteracoesLidasUmaVezPorGeracao) {
    MPrima({});
    Alteracao(312, "0", T("007"), NULO, "AZUL ANTES", NULO, D(2023, 1, 1), D(2023, 5, 31));
    // The stored colour "010  " has trailing blanks, yet the line with colour 010 gets PRETO
    // ANTES.
    Alteracao(312, "0", T("010  "), NULO, "PRETO ANTES", NULO, D(2021, 1, 1), D(2021, 5, 31));
    // For 313 the change ending 2024-04-30 is valid at the period's end before the one ending
    // 2024-05-31. Its empty description therefore gives no value.
    Alteracao(313, "0", T("007"), NULO, "", NULO, D(2024, 1, 1), D(2024, 4, 30));
    Alteracao(313, "0", T("007"), NULO, "NAO E A PRIMEIRA", NULO, D(2024, 1, 1), D(2024, 5, 31));
    // It is found below through the padded arguments "0 " and "9  ".
    Alteracao(314, "0", T("9"), NULO, "NOVE", NULO, D(2024, 1, 1), D(2024, 6, 30));
    TdmPrinc& dm = NovaGeracao();
    db::enableStatementStats(true);
    // Counting starts after NovaGeracao, so only reads made by the item calls and the lookups
    // below are counted.
    db::resetStatementStats();
    GerarReg0200(dm, Run(), LinhaMPrima(312, "007"));
    GerarReg0200(dm, Run(), LinhaMPrima(312, "010"));
    GerarReg0200(dm, Run(), LinhaMPrima(312, "007", "M"));
    EXPECT_FALSE(DescricaoAnteriorNoFim(dm, Run(), 313, "0", "007", "").has_value());
    EXPECT_EQ(DescricaoAnteriorNoFim(dm, Run(), 314, "0 ", "9  ", "").value_or("nenhuma"), "NOVE");
    std::int64_t leituras = 0;
    // Adds up the executions of every statement whose SQL names the changes table.
    for (const auto& s : db::statementStats())
        if (s.sql.find("MPRIMA_PRODUTO_ALTERACOES") != std::string::npos) leituras += s.executions;
    db::enableStatementStats(false);
    // Three items and two lookups together read the table once.
    EXPECT_EQ(leituras, 1);
    EXPECT_EQ(LinhasDoItem("312.007"), std::vector<std::string>{"|0205|AZUL ANTES|01012023|31052023||"});
    EXPECT_EQ(LinhasDoItem("312.010"), std::vector<std::string>{"|0205|PRETO ANTES|01012021|31052021||"});
}

TEST_F(Historico, SemCorACorDoDocumentoPodeSerVaziaOuNula) {
    MPrima({});
    // The change has a null colour and no size.
    Alteracao(312, "0", NULO, NULO, "ANTES", NULO, D(2020, 1, 1), D(2024, 1, 10));
    Dm().cdsParams.VALIDAR_REG_0205 = true;
    TdmPrinc& dm = NovaGeracao();
    // Before any document exists the change is kept.
    EXPECT_TRUE(ManterAlteracao0205(dm, Run(), LinhaMPrima(312), FazerDataHora(FazerDia(2024, 1, 10))));
    // An output dated 2024-02-01, inside the window, whose raw-material colour is an empty string.
    // It still matches the change's null colour and drops it.
    Inserir(banco_.conexao(), "NOTASAI",
            {{"FILIAL_NS", I(1)},
             {"DOCTO_NS", I(1)},
             {"SERIE_NS", T("1")},
             {"EMISSAO_NS", db::Value{FazerDia(2024, 2, 1)}},
             {"TPNOTA_NS", T("V")}});
    Inserir(banco_.conexao(), "ITENSNS",
            {{"FILIAL_SA", I(1)},
             {"DOCTO_SA", I(1)},
             {"SERIE_SA", T("1")},
             {"ITEM_SA", I(1)},
             {"COD_MPRIMA_SA", I(312)},
             {"COR_MPRIMA_SA", T("")}});
    EXPECT_FALSE(ManterAlteracao0205(dm, Run(), LinhaMPrima(312), FazerDataHora(FazerDia(2024, 1, 10))));
}

// ManterAlteracao0205 saves the text of its billing query as sqlPesqFaturamento.sql in the first
// folder of pastasSql. The text must equal SqlPesqFaturamento with the run's parameters. It also
// joins outputs and inputs, each filtered to branch 1.
TEST_F(Historico, TextoDaConsultaSalvoNaPastaSql) {
    Produto({});
    // A folder of this test's own: other test processes save the same file.
    const auto pasta =
        std::filesystem::temp_directory_path() / ("sped-sql-consulta-" + std::to_string(::getpid())) / "SQL";
    const auto arquivo = pasta / "sqlPesqFaturamento.sql";
    std::error_code ec;
    // Removes a file left by an earlier run, so the test reads only what this call writes. The
    // error_code makes a missing file harmless.
    std::filesystem::remove(arquivo, ec);
    Dm().cdsParams.VALIDAR_REG_0205 = true;
    TdmPrinc& dm = NovaGeracao();
    dm.pastasSql = {pasta};
    ManterAlteracao0205(dm, Run(), LinhaProduto("1234.05", "1234", "05"), FazerDataHora(FazerDia(2024, 1, 10)));
    const std::string texto = LerArquivo(arquivo);
    EXPECT_EQ(texto, SqlPesqFaturamento(Run().parametros, false));
    EXPECT_NE(texto.find("\nUNION ALL\n"), std::string::npos);
    EXPECT_NE(texto.find("where  FILIAL_NS=1\n"), std::string::npos);
    EXPECT_NE(texto.find("where  FILIAL_NE=1\n"), std::string::npos);
    // Removes the per-process folder and everything under it.
    std::filesystem::remove_all(pasta.parent_path(), ec);
}

// The folder under /proc cannot be created, so the text lands in the next folder and the call
// returns true. With no usable folder it returns false instead of throwing.
TEST(SalvarSql, UsaAProximaPastaQuandoUmaNaoPodeSerEscritaENuncaFalha) {
    const auto tmp = std::filesystem::temp_directory_path() / ("sped-sql-" + std::to_string(::getpid()));
    // A file left by an earlier run would otherwise satisfy the read.
    std::filesystem::remove_all(tmp);
    const std::vector<std::filesystem::path> pastas = {"/proc/nao-existe/SQL", tmp / "dados" / "SQL"};
    EXPECT_TRUE(SalvarSqlDepuracao("x.sql", "select 1", pastas));
    EXPECT_EQ(LerArquivo(tmp / "dados" / "SQL" / "x.sql"), "select 1");
    EXPECT_FALSE(SalvarSqlDepuracao("x.sql", "select 1", {"/proc/nao-existe/SQL"}));
    std::filesystem::remove_all(tmp);
}

// Restores an environment variable when the test ends.
class Ambiente {
public:
    // nome_ keeps the pointer, so the name must outlive the object; string literals do.
    explicit Ambiente(const char* nome) : nome_(nome) {
        if (const char* v = std::getenv(nome)) valor_ = v;
    }
    // An empty valor_ means the variable was absent at construction, so it is removed again.
    ~Ambiente() {
        if (valor_)
            ::setenv(nome_, valor_->c_str(), 1);
        else
            ::unsetenv(nome_);
    }

private:
    const char* nome_;
    // Holds the value copied at construction, not a pointer into the environment, which setenv may
    // change.
    std::optional<std::string> valor_;
};

TEST(SalvarSql, PastaDeDadosDoUsuario) {
    // Both variables are saved because the test overwrites both.
    Ambiente xdg("XDG_DATA_HOME"), home("HOME");
    ::setenv("XDG_DATA_HOME", "/tmp/dados-xdg", 1);
    auto pastas = PastasSqlDepuracao();
    ASSERT_EQ(pastas.size(), 2u);
    // The program's own SQL folder comes first, before the user data folder.
    EXPECT_EQ(pastas[0], std::filesystem::path(PastaPrograma()) / "SQL");
    EXPECT_EQ(pastas[1], std::filesystem::path("/tmp/dados-xdg/sped-efd/SQL"));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/tmp/casa", 1);
    // Without XDG_DATA_HOME the last folder falls back to HOME/.local/share.
    EXPECT_EQ(PastasSqlDepuracao().back(), std::filesystem::path("/tmp/casa/.local/share/sped-efd/SQL"));
}

}  // namespace
}  // namespace sped::test
