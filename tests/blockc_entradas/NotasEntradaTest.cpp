// The walk over the period's incoming documents: selection, dispatch by
// model, the credit filter, C100 of an entry, C110 and C120.
#include <algorithm>

#include "EntradasTeste.h"
#include "blockc/DocumentoEntrada.h"

namespace sped::test {
namespace {

using Entradas = EntradasTeste;

// Gathers the DOCTO_NE of every document that SelecionarNotasEntrada passes to its callback, in
// the order it passes them. The empty third argument is the same one the other call in this file
// passes; it is not varied here.
std::vector<std::int64_t> Selecionados(TdmPrinc& dm, const TExecucao& run) {
    std::vector<std::int64_t> docs;
    SelecionarNotasEntrada(dm, run, {}, [&](const TNotaEntrada& n) { docs.push_back(n.DOCTO_NE); });
    return docs;
}

// The expected list is built from the rows below. 102 (February) and 103 (April) fall outside the
// period. 104 and 105 belong to establishments 2 and 3, and types NFS and CTRS are dropped. A NULL
// type (108) is kept. What remains comes in entry-date order: 1, 2, 5, 10 and 31 March.
TEST_F(Entradas, SelecaoPorDataDeEntradaEFiliais) {
    struct Doc {
        std::int64_t docto, filial;
        unsigned mes, dia;
        db::Value tipo;
    };
    const Doc docs[] = {
        {101, 1, 3, 5, T("NFE")},  {102, 1, 2, 29, T("NFE")}, {103, 1, 4, 1, T("NFE")},   {104, 2, 3, 1, T("NFE")},
        {105, 3, 3, 31, T("NFE")}, {106, 1, 3, 31, T("NFS")}, {107, 1, 3, 10, T("CTRS")}, {108, 1, 3, 10, NULO},
        {109, 1, 3, 1, T("NF")},   {110, 1, 3, 31, T("NFE")},
    };
    for (const Doc& d : docs)
        Nota(d.docto, {{"FILIAL_NE", I(d.filial)}, {"ENTRADA_NE", Data(2024, d.mes, d.dia)}, {"TPDOC_NE", d.tipo}});
    // The issue date does not count: an entry of March issued in February.
    Nota(111, {{"EMISSAO_NE", Data(2024, 2, 20)}, {"ENTRADA_NE", Data(2024, 3, 2)}});

    // NovaGeracao starts a run, and that run fixes the establishments it reads from cdsParams at
    // that moment.
    TdmPrinc& dm = NovaGeracao();
    EXPECT_EQ(Selecionados(dm, Run()), (std::vector<std::int64_t>{109, 111, 101, 108, 110}));
    // Adds establishment 2 to the parameters after the run has already started.
    dm.cdsParams.FILIAL_2 = 2;
    // The run under way keeps the establishments it started with; the next one takes the new list.
    EXPECT_EQ(Selecionados(dm, Run()), (std::vector<std::int64_t>{109, 111, 101, 108, 110}));
    // Only a new run sees FILIAL_2.
    NovaGeracao();
    // 104, entered on 1 March, comes after 110, entered on 31 March. The documents of
    // establishment 2 follow all of establishment 1's, so the grouping by establishment comes
    // before the entry date.
    EXPECT_EQ(Selecionados(dm, Run()), (std::vector<std::int64_t>{109, 111, 101, 108, 110, 104}));
    // The return value is the number of documents handed to the callback: five from establishment
    // 1 plus one from establishment 2.
    EXPECT_EQ(SelecionarNotasEntrada(dm, Run(), {}, [](const TNotaEntrada&) {}), 6);
}

// The only document is entered on 2 April, outside the period. The walk then has nothing to hand
// on.
TEST_F(Entradas, NadaNoPeriodoNaoEscreveNemMexeNoProgresso) {
    Nota(100, {{"ENTRADA_NE", Data(2024, 4, 2)}});
    TdmPrinc& dm = NovaGeracao();
    // A sentinel text. If the walk set any progress text of its own, the check below would fail.
    dm.progresso.SetTexto("antes");
    GerarEntradas();
    EXPECT_TRUE(Linhas().empty());
    EXPECT_EQ(dm.progresso.texto(), "antes");
}

// One model case. tipo goes into TPDOC_NE; a NULO tipo stores NULL.
struct CasoModelo {
    const char* nome;
    db::Value tipo;
    const char* destino;  // builder called, "C100" for the goods path, "" for nothing
};

class ModeloDoDocumento : public EntradasTeste, public ::testing::WithParamInterface<CasoModelo> {};

TEST_P(ModeloDoDocumento, VaiAoSeuConstrutor) {
    // Document 100 carries the model under test. Document 200 is a telecom bill whose credit
    // predicate answers false, so it must never reach a builder.
    const CasoModelo& c = GetParam();
    Nota(100, {{"TPDOC_NE", c.tipo}});
    LinhaMP(100, 1, 1);
    Nota(200, {{"TPDOC_NE", T("TEL")}, {"FORNEC_NE", I(11)}});  // a telecom bill without credit

    std::vector<std::string> chamados;
    TBuildersDocumentos docs;
    // registrar builds one callback per builder. Each callback appends the builder's name and
    // DOCTO_NE to chamados. The inner lambda copies the name pointer and refers to chamados, which
    // lives until the end of the test.
    const auto registrar = [&](const char* nome) {
        return [&chamados, nome](const TNotaEntrada& n) {
            chamados.push_back(std::string(nome) + " " + std::to_string(n.DOCTO_NE));
        };
    };
    docs.transporte = registrar("transporte");
    docs.utilidade = registrar("utilidade");
    docs.telecom = registrar("telecom");
    // Decides which telecom documents count as having credit: only 100. Document 200, also TEL, is
    // therefore skipped; without that, chamados would hold a second entry.
    docs.telecomComCredito = [](const TNotaEntrada& n) { return n.DOCTO_NE == 100; };
    TdmPrinc& dm = GerarEntradas(docs);

    const std::string destino = c.destino;
    // The goods path writes C100 itself, so no builder callback fires for it. A model outside
    // every list fires none either.
    if (destino.empty() || destino == "C100")
        EXPECT_TRUE(chamados.empty());
    else
        EXPECT_EQ(chamados, std::vector<std::string>{destino + " 100"});
    EXPECT_EQ(Linhas("C100").size(), destino == "C100" ? 1u : 0u);
    // Every document given to a builder has its establishment's 0140.
    EXPECT_EQ(Linhas("0140").size(), destino.empty() ? 0u : 1u);
    // Documents of models outside the lists count twice.
    EXPECT_EQ(dm.progresso.maximo, 2);
    // Two documents give a maximum of 2. A document of an unlisted model advances the position one
    // extra step, which ends at 3.
    EXPECT_EQ(dm.progresso.posicao, destino.empty() ? 3 : 2);
}

// The rows show that the literal code "57" is routed to the transport builder just like CTE and
// CTRC. RECIB and a NULL type reach no builder.
const CasoModelo kModelos[] = {
    {"nfe55", T("NFE"), "C100"},
    {"nf01", T("NF"), "C100"},
    {"cte57", T("CTE"), "transporte"},
    {"ctrc08", T("CTRC"), "transporte"},
    {"tipoForaDaTabelaPeloProprioCodigo", T("57"), "transporte"},
    {"energia06", T("ENER"), "utilidade"},
    {"agua29", T("AGUA"), "utilidade"},
    {"telecomComCredito22", T("TEL"), "telecom"},
    {"comunicacao21", T("COMU"), "telecom"},
    {"recibo99", T("RECIB"), ""},
    {"semTipo", NULO, ""},
};
// The last lambda names each instance after nome. GoogleTest accepts only letters, digits and
// underscores there, so nome must keep to those.
INSTANTIATE_TEST_SUITE_P(Casos, ModeloDoDocumento, ::testing::ValuesIn(kModelos),
                         [](const auto& info) { return std::string(info.param.nome); });

// Until the other documents' builders are given to the walk, their documents
// write nothing at all, not even their establishment's 0140.
TEST_F(Entradas, SemConstrutoresOsOutrosDocumentosFicamDeFora) {
    Nota(100, {{"TPDOC_NE", T("CTE")}});
    Nota(101, {{"TPDOC_NE", T("ENER")}});
    Nota(102, {{"TPDOC_NE", T("TEL")}});
    // Called without a TBuildersDocumentos. Transport, utility and telecom documents therefore
    // have no callback.
    GerarEntradas();
    EXPECT_TRUE(Linhas().empty());
}

// The second line's PIS and COFINS situations, and whether the document is expected in the file.
struct CasoCredito {
    const char* nome;
    const char* cstPis;
    const char* cstCofins;
    bool declarada;
};

class FiltroCredito : public EntradasTeste, public ::testing::WithParamInterface<CasoCredito> {};

// The first line is always 70/70. The cases show that a document is written when either
// contribution of any line has a credit situation. Once written, it carries all its lines, the
// 70/70 one included.
TEST_P(FiltroCredito, SoNotaComDireitoACreditoEDeclarada) {
    const CasoCredito& c = GetParam();
    Nota(100);
    LinhaMP(100, 1, 1, {{"CST_PIS_EMP", T("70")}, {"CST_COFINS_EMP", T("70")}});
    LinhaMP(100, 2, 1, {{"CST_PIS_EMP", T(c.cstPis)}, {"CST_COFINS_EMP", T(c.cstCofins)}});
    GerarEntradas();
    if (c.declarada) {
        EXPECT_EQ(Linhas("C100").size(), 1u);
        EXPECT_EQ(Linhas("C170").size(), 2u);
    } else {
        // Not even the establishment's C010 or 0140, nor the supplier's 0150.
        EXPECT_TRUE(Linhas().empty());
        // A filtered document also adds nothing to the PIS credit accumulators.
        EXPECT_TRUE(Acum().cdsRegM100.empty());
    }
}

// 73/98 and the out-of-table 99/49 exclude the document. A credit situation in only PIS (56) or
// only COFINS (50) is enough to include it.
const CasoCredito kCreditos[] = {
    {"semDireito", "73", "98", false},
    {"cstForaDaTabela", "99", "49", false},
    {"pisComDireito", "56", "70", true},
    {"soCofinsComDireito", "70", "50", true},
};
INSTANTIATE_TEST_SUITE_P(Casos, FiltroCredito, ::testing::ValuesIn(kCreditos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Entradas, NotaDeMateriaPrimaCompleta) {
    // The document-level figures that feed the discount, expense, freight and insurance fields of
    // the C100 below. With TPFRETE_NE 2, the expected field after the 1 reads 1.
    Nota(100, {{"CHAVE_NFE_NE", T("35240398765432000198550010000004561000004568")},
               {"DOCTO_FISCAL_NE", T("999")},
               {"VRDESCTO_NE", N("5")},
               {"VRDESPESA_NE", N("7")},
               {"VRICMSSUBST_NE", N("3")},
               {"VRFRETE_NE", N("20")},
               {"VRSEGURO_NE", N("2")},
               {"TPFRETE_NE", T("2")}});
    LinhaMP(100, 1, 1, {{"PERC_DESCTO_EMP", N("10")}, {"VRDESCTO_EMP", N("1.5")}, {"DESPES_EMP", N("4")}});
    // The second line's PIS 1,65 and COFINS 7,60 add to the first line's fixture defaults: 16,50 +
    // 1,65 = 18,15 and 76,00 + 7,60 = 83,60.
    LinhaMP(100, 2, 1,
            {{"QTDE_COMERCIAL_EMP", N("3")},
             {"QTDE_EMP", N("3")},
             {"PRECO_EMP", N("33.3333")},
             {"PRREAL_EMP", N("100")},
             {"VRIPI_EMP", N("10")},
             {"VALOR_PIS_EMP", N("1.65")},
             {"VALOR_COFINS_EMP", N("7.6")}});
    GerarEntradas();
    // NUM_DOC from the access key; merchandise 1000 + 100,00 (3 × 33,3333
    // rounded); discount 5 + 10 % of 1000 + 1,50; other expenses 7 + 4 + 3
    // (the ICMS of substitution counts from 2016 on); IPI and PIS/COFINS
    // totals of the lines.
    EXPECT_EQ(Linhas("C100"), std::vector<std::string>{
                                  "|C100|0|1|F000010|55|00|1|000000456|35240398765432000198550010000004561000004568|"
                                  "04032024|05032024|1000,00|1|106,50|0,00|1100,00|1|20,00|2,00|14,00|1000,00|180,00|"
                                  "0,00|0,00|10,00|18,15|83,60|0,00|0,00|"});
    // One C010 for establishment 1, whose CNPJ is written without punctuation.
    EXPECT_EQ(Linhas("C010"), std::vector<std::string>{"|C010|11222333000181|2|"});
    // The supplier's 0150 appears once for the document.
    EXPECT_EQ(Linhas("0150").size(), 1u);
}

// The lines of the whole period are read at once and handed to their
// documents: documents of the same establishment, entry date and number
// (another supplier, another series) each get their own, a document without
// lines in ENTRADAMP takes those of ENTRADAPROD, and lines of documents
// outside the selection reach no one.
TEST_F(Entradas, CadaNotaRecebeSuasLinhasMesmoComNumeroEDataIguais) {
    // A second supplier, so that supplier 11's document gets its own participant code, F000011.
    Inserir(banco_.conexao(), "FORNECEDOR",
            {{"CODIGO", I(11)},
             {"NOME", T("Outro Fornecedor Ltda")},
             {"CNPJ_FO", T("11.444.777/0001-61")},
             {"PAIS_FO", T("1058")},
             {"CODMUNICIPIO_FO", T("3550308")},
             {"RUA", T("Rua C")},
             {"UF", T("SP")}});
    const auto qtde = [](const char* q) { return Colunas{{"QTDE_COMERCIAL_EMP", N(q)}}; };
    // Entered on 4 March with no lines, so the blocks below do not count it.
    Nota(299, {{"ENTRADA_NE", Data(2024, 3, 4)}});  // no lines: no credit, no C100
    Nota(300);
    LinhaMP(300, 1, 1, qtde("1"));
    // Same establishment, date and number 300 as the previous document, but supplier 11. Its lines
    // must not mix with supplier 10's.
    Nota(300, {{"FORNEC_NE", I(11)}});
    LinhaMP(300, 1, 1, {{"FORNEC_EMP", I(11)}, {"QTDE_COMERCIAL_EMP", N("2")}});
    LinhaMP(300, 2, 1, {{"FORNEC_EMP", I(11)}, {"QTDE_COMERCIAL_EMP", N("3")}});
    // Number 300 again, in series 2, with lines only in ENTRADAPROD.
    Nota(300, {{"SERIE_NE", T("2")}, {"SERFISC_NE", T("2")}});
    LinhaProd(300, 1, 1, {{"SERIE_EP", T("2")}, {"QTDE_EP", N("4")}});
    // Second size row of item 1. The expected C170 shows 4 + 0,5 merged into one line of 4,50000.
    LinhaProd(300, 1, 2, {{"SERIE_EP", T("2")}, {"QTDE_EP", N("0.5")}});
    Nota(301);
    LinhaMP(301, 1, 1, qtde("5"));
    LinhaProd(301, 1, 1, {{"QTDE_EP", N("99")}});  // the ENTRADAMP lines win
    // Entered in April, so the document and its line stay out.
    Nota(302, {{"ENTRADA_NE", Data(2024, 4, 1)}});
    LinhaMP(302, 1, 1, qtde("7"));
    LinhaMP(303, 1, 1, qtde("8"));  // no document at all
    GerarEntradas();

    // Each C100 (participant, series, number) with the quantities of its C170.
    std::vector<std::string> blocos;
    // Relies on each C170 following its own C100 in the output. Field 4 is the participant, 7 the
    // series, 8 the number and 5 a line's quantity.
    for (const std::string& l : Linhas()) {
        if (Campo(l, 1) == "C100")
            blocos.push_back(Campo(l, 4) + " " + Campo(l, 7) + " " + Campo(l, 8) + ":");
        else if (Campo(l, 1) == "C170" && !blocos.empty())
            blocos.back() += " " + Campo(l, 5);
    }
    // Four C100: three numbered 300 and one numbered 301. The lineless document 299 and the April
    // document 302 give none.
    ASSERT_EQ(blocos.size(), 4u);
    // Number 301 comes after the three documents numbered 300, whose order among themselves is the database's.
    EXPECT_EQ(blocos.back(), "F000010 1 301: 5,00000");
    blocos.pop_back();
    // Sorted because the order among the three documents numbered 300 is not fixed.
    std::sort(blocos.begin(), blocos.end());
    EXPECT_EQ(blocos, (std::vector<std::string>{"F000010 1 300: 1,00000", "F000010 2 300: 4,50000",
                                                "F000011 1 300: 2,00000 3,00000"}));
}

// nota holds the NOTAENT columns of the case. Every case sets CHAVE_NFE_NE as text, which the
// std::get below needs.
struct CasoChaveEntrada {
    const char* nome;
    Colunas nota;
    const char* mensagem;  // what follows "não confere com o documento: "; empty: nothing reported
};

// NUM_DOC of an entry is read from its key, so the key is compared with the
// number the ERP keeps; the issuer is the supplier, or the establishment for
// an entry the company issued itself.
TEST_F(Entradas, ChaveQueContradizANotaERelatada) {
    const char* doFornecedor = "35240398765432000198550010000004561000004567";  // NF 456 of supplier 10
    const char* daEmpresa = "35240311222333000181550010000004561000004568";     // NF 456 of establishment 1
    const std::vector<CasoChaveEntrada> casos = {
        {"confere", {{"CHAVE_NFE_NE", T(doFornecedor)}}, ""},
        {"numero_fiscal",
         {{"CHAVE_NFE_NE", T(doFornecedor)}, {"DOCTO_FISCAL_NE", T("999")}},
         "número 000000456 na chave, 999 no documento"},
        {"numero_fiscal_confere", {{"CHAVE_NFE_NE", T(doFornecedor)}, {"DOCTO_FISCAL_NE", T("000456")}}, ""},
        {"de_outro_emitente",
         {{"CHAVE_NFE_NE", T(daEmpresa)}},
         "CNPJ do emitente 11222333000181 na chave, 98765432000198 no documento"},
        {"emitida_pela_empresa", {{"CHAVE_NFE_NE", T(daEmpresa)}, {"EMITENTE_NE", T("S")}}, ""},
        {"digito",
         {{"CHAVE_NFE_NE", T("35240398765432000198550010000004561000004560")}},
         "o dígito verificador 0 não confere (o correto é 7)"},
    };
    db::Connection& con = banco_.conexao();
    // ENTRADAMP is cleared before NOTAENT, in one transaction, so each case starts with only its
    // own document 456.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            auto tx = con.begin();
            for (const char* sql : {"delete from ENTRADAMP", "delete from NOTAENT"})
                db::Statement(con, sql).execute(tx);
            tx.commit();
        }
        Nota(456, c.nota);
        LinhaMP(456, 1, 1, {{"DOCTO_EMP", I(456)}});
        GerarEntradas();
        const auto c100 = Linhas("C100");
        ASSERT_EQ(c100.size(), 1u);
        // at and std::get throw if a case lacks the key or stores it as anything but text.
        const std::string chave = std::get<std::string>(c.nota.at("CHAVE_NFE_NE"));
        // The key is written into C100 as it stands even when it contradicts the document; the
        // mismatch only reaches the report.
        EXPECT_EQ(Campo(c100[0], 9), chave);
        const auto erros = Erros("C100");
        // An empty message means the C100 must raise nothing.
        if (*c.mensagem == '\0') {
            EXPECT_TRUE(erros.empty()) << (erros.empty() ? "" : erros[0]);
        } else {
            ASSERT_EQ(erros.size(), 1u);
            EXPECT_EQ(erros[0], "NF entrada num. 456, série 1, fornecedor 10, filial 1: a chave de acesso \"" + chave +
                                    "\" não confere com o documento: " + c.mensagem + ".");
        }
    }
}

TEST_F(Entradas, SubstituicaoTributariaEmOutrasDespesasSoDe2016EmDiante) {
    // Document 2115 or 2116 is entered in March of its year. DATA_INI and DATA_FIM move the period
    // to that same March, so the previous year's document falls outside. Field 20 is 7 in 2015 and
    // 7 + 3 in 2016.
    for (int ano : {2015, 2016}) {
        SCOPED_TRACE(ano);
        Nota(100 + ano, {{"VRDESPESA_NE", N("7")},
                         {"VRICMSSUBST_NE", N("3")},
                         {"ENTRADA_NE", Data(ano, 3, 5)},
                         {"EMISSAO_NE", Data(ano, 3, 4)}});
        LinhaMP(100 + ano, 1, 1, {{"DATA_EMP", Data(ano, 3, 5)}});
        Dm().cdsParams.DATA_INI = FazerDia(ano, 3, 1);
        Dm().cdsParams.DATA_FIM = FazerDia(ano, 3, 31);
        GerarEntradas();
        const auto c100 = Linhas("C100");
        ASSERT_EQ(c100.size(), 1u);
        EXPECT_EQ(Campo(c100[0], 20), ano == 2015 ? "7,00" : "10,00");
    }
}

// A NULO tpNota means no NOTASAI row is inserted. sitDoc and finalidade go into NOTAENT, and
// codSit is the expected COD_SIT.
struct CasoSituacao {
    const char* nome;
    const char* emitente;  // EMITENTE_NE
    db::Value tpNota;      // the outgoing row (nullptr-like NULO: no row)
    db::Value situacao;
    db::Value status;
    db::Value sitDoc;
    db::Value finalidade;
    const char* codSit;
};

class SituacaoEntrada : public EntradasTeste, public ::testing::WithParamInterface<CasoSituacao> {};

TEST_P(SituacaoEntrada, CodSit) {
    const CasoSituacao& c = GetParam();
    Nota(100, {{"EMITENTE_NE", T(c.emitente)},
               {"SIT_DOC_NE", c.sitDoc},
               {"FINALIDADE_NFE_NE", c.finalidade},
               {"CHAVE_NFE_NE", T("35240311222333000181550010000001001000001007")}});
    LinhaMP(100, 1, 1);
    // db::Value holds std::monostate for NULO, which is how the case says there is no outgoing
    // row.
    if (!std::holds_alternative<std::monostate>(c.tpNota))
        Inserir(banco_.conexao(), "NOTASAI",
                {{"FILIAL_NS", I(1)},
                 {"DOCTO_NS", I(100)},
                 {"SERIE_NS", T("1")},
                 {"TPNOTA_NS", c.tpNota},
                 {"SITUACAO_NS", c.situacao},
                 {"CODSTATUS_NFE_NS", c.status}});
    GerarEntradas();
    const auto c100 = Linhas("C100");
    ASSERT_EQ(c100.size(), 1u);
    // EMITENTE_NE "S" gives "0" in field 3; anything else gives "1".
    EXPECT_EQ(Campo(c100[0], 3), std::string(c.emitente) == "S" ? "0" : "1");
    EXPECT_EQ(Campo(c100[0], 6), c.codSit);
    const std::string sit = c.codSit;
    // Situations 02, 04 and 05 reduce the C100 to its identification.
    if (sit == "02" || sit == "04" || sit == "05") {
        // Only the identification: no participant, no values, no lines, no credit.
        EXPECT_EQ(Campo(c100[0], 4), "");
        const std::string chave = sit == "05" ? "" : "35240311222333000181550010000001001000001007";
        // The exact line: empty participant, model 55, series "001" for an own issue or "1"
        // otherwise, number 000000100, the key (empty for 05), then twenty separators for the
        // empty value fields.
        EXPECT_EQ(c100[0], "|C100|0|" + Campo(c100[0], 3) + "||55|" + sit + "|" +
                               (std::string(c.emitente) == "S" ? "001" : "1") + "|000000100|" + chave + "|" +
                               std::string(20, '|'));
        EXPECT_TRUE(Linhas("0150").empty());
        EXPECT_TRUE(Linhas("C170").empty());
        EXPECT_TRUE(Acum().cdsRegM100.empty());
    } else {
        EXPECT_EQ(Campo(c100[0], 4), "F000010");
        EXPECT_EQ(Linhas("C170").size(), 1u);
        EXPECT_EQ(Acum().cdsRegM100.size(), 1u);
    }
}

// A stored SIT_DOC (08, 05) is used as given. For an own issue, the outgoing row decides: status
// 302 or 110 gives 04 even over a cancellation, status 100 gives 00, and a plain cancellation
// gives 02. FINALIDADE_NFE 2 gives 06.
const CasoSituacao kSituacoes[] = {
    {"terceiros", "N", NULO, NULO, NULO, NULO, NULO, "00"},
    {"terceirosComSituacaoGravada", "N", T("C"), T("N"), NULO, T("08"), NULO, "08"},
    {"propriaCancelada", "S", T("C"), T("N"), NULO, NULO, NULO, "02"},
    {"propriaCanceladaInutilizadaSegueOStatus", "S", T("C"), T("I"), T("302"), NULO, NULO, "04"},
    {"propriaDenegada", "S", T("E"), NULO, T("110"), NULO, NULO, "04"},
    {"propriaAutorizada", "S", T("E"), NULO, T("100"), NULO, NULO, "00"},
    {"propriaSemLinhaNaSaida", "S", NULO, NULO, NULO, NULO, T("2"), "06"},
    {"situacaoGravadaInutilizada", "N", NULO, NULO, NULO, T("05"), NULO, "05"},
    {"complementar", "N", NULO, NULO, NULO, NULO, T("2"), "06"},
};
INSTANTIATE_TEST_SUITE_P(Casos, SituacaoEntrada, ::testing::ValuesIn(kSituacoes),
                         [](const auto& info) { return std::string(info.param.nome); });

// The number comes from the key when it is whole, even with blanks around it. A key one digit
// short falls back to DOCTO_FISCAL_NE. A fiscal number that is empty or only blanks falls back to
// DOCTO_NE.
TEST(NumeroDocumentoEntrada, ChaveNumeroFiscalOuNumero) {
    struct Caso {
        const char* chave;
        const char* fiscal;
        const char* esperado;
    };
    const Caso casos[] = {
        {"35240398765432000198550010000004561000004568", "999", "000000456"},
        {" 35240398765432000198550010000004561000004568 ", "", "000000456"},
        {"3524039876543200019855001000000456100000456", "999", "999"},
        {"", "  ", "100"},
        {"", "", "100"},
    };
    for (const Caso& c : casos) {
        TNotaEntrada n;
        n.DOCTO_NE = 100;
        n.CHAVE_NFE_NE = c.chave;
        n.DOCTO_FISCAL_NE = c.fiscal;
        EXPECT_EQ(NumeroDocumentoEntrada(n), c.esperado) << c.chave << "/" << c.fiscal;
    }
}

TEST_F(Entradas, ImportacaoComSeusDocumentos) {
    Nota(100, {{"TPDOC_NE", T("NF")}, {"FORNEC_NE", I(10)}});
    const Colunas di1 = {{"TPDOC_IMPORT_EMP", T("DI")},
                         {"NUMDOC_IMPORT_EMP", T("2401234567")},
                         {"NUM_ACDRAW_IMPORT_EMP", T("20240000001")}};
    // di2 differs from di1 only in its drawback number.
    Colunas di2 = di1;
    di2["NUM_ACDRAW_IMPORT_EMP"] = T("20240000002");
    LinhaMP(100, 1, 1, di1);
    // The expected first C120 holds both lines' PIS and COFINS, 2 × 16,50 = 33,00 and 2 × 76,00 =
    // 152,00.
    LinhaMP(100, 2, 1, di1);  // same document and drawback: summed
    LinhaMP(100, 3, 1, di2);  // another drawback: a C120 of its own
    // DSI writes 1 in the second field, where DI writes 0 and OUT writes nothing.
    LinhaMP(100, 4, 1, {{"TPDOC_IMPORT_EMP", T("DSI")}, {"NUMDOC_IMPORT_EMP", T("2409999999")}});
    LinhaMP(100, 5, 1, {{"TPDOC_IMPORT_EMP", T("OUT")}, {"NUMDOC_IMPORT_EMP", T("X1")}});
    LinhaMP(100, 6, 1);  // a national line
    LinhaMP(100, 7, 1, {{"TPDOC_IMPORT_EMP", T("DI")}, {"NUMDOC_IMPORT_EMP", T("")}});
    GerarEntradas();
    EXPECT_EQ(Linhas("C120"), (std::vector<std::string>{
                                  "|C120|0|2401234567|33,00|152,00|20240000001|",
                                  "|C120|0|2401234567|16,50|76,00|20240000002|",
                                  "|C120|1|2409999999|16,50|76,00||",
                                  "|C120||X1|16,50|76,00||",
                              }));
    // C120 follows C100 and comes before the lines.
    const auto todas = Linhas();
    std::vector<std::string> codigos;
    for (const auto& l : todas)
        if (l.starts_with("|C1")) codigos.push_back(l.substr(1, 4));
    EXPECT_EQ(codigos.front(), "C100");
    EXPECT_EQ(codigos[1], "C120");
    // Index 5 is the first C170: C100, then four C120, then the lines.
    EXPECT_EQ(codigos[5], "C170");
}

TEST_F(Entradas, InformacaoComplementar) {
    struct Caso {
        const char* nome;
        db::Value obs;
        const char* natOper;
        bool infCompl;
        std::vector<std::string> textos;  // the 0450 texts, in order
    };
    // Without an observation, a return CFOP (1202) takes the fixture's nature text and a purchase
    // (1101) takes none. An INFCOMPL_NF row for C110 overrides the observation.
    const Caso casos[] = {
        {"observacao", T("MERCADORIA CONFERIDA"), "1101", false, {"MERCADORIA CONFERIDA"}},
        {"devolucaoSemObservacao", NULO, "1202", false, {"COMPRA PARA INDUSTRIALIZACAO"}},
        {"compraSemObservacao", NULO, "1101", false, {}},
        {"textoDaNotaPrevalece", T("MERCADORIA CONFERIDA"), "1202", true, {"TEXTO DA NOTA"}},
    };
    std::int64_t docto = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++docto;
        Nota(docto, {{"OBS_NE", c.obs}, {"NATOPER_NE", T(c.natOper)}});
        LinhaMP(docto, 1, 1, {{"CFOP_EMP", T(c.natOper)}});
        // The row's filial, supplier, number and series match those of the fixture's document.
        if (c.infCompl)
            Inserir(banco_.conexao(), "INFCOMPL_NF",
                    {{"FILIAL_IC", I(1)},
                     {"FORNEC_IC", I(10)},
                     {"DOCTO_IC", I(docto)},
                     {"SERIE_IC", T("1")},
                     {"COD_INF_IC", T("1")},
                     {"TIPO_REG_IC", T("C110")},
                     {"TXT_COMPL_IC", T("TEXTO DA NOTA")}});
        GerarEntradas();
        std::vector<std::string> textos;
        for (const auto& l : Linhas("0450")) textos.push_back(Campo(l, 3));
        EXPECT_EQ(textos, c.textos);
        // One C110 per 0450 text, so a case without text writes no C110.
        EXPECT_EQ(Linhas("C110").size(), c.textos.size());
        // Clean slate for the next case.
        banco_.executar("delete from NOTAENT; delete from ENTRADAMP; delete from INFCOMPL_NF;");
    }
}

}  // namespace
}  // namespace sped::test
