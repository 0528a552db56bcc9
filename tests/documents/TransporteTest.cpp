// Freight documents: D010, D100, D101, D105, the nature of the freight, the
// number, the series, the note and the accounts.
#include <gmock/gmock.h>

#include <algorithm>

#include <fmt/format.h>

#include "DocumentosTeste.h"
#include "documents/Comuns.h"

namespace sped::test {
namespace {

using ::testing::ElementsAre;

// Runs one default Frete() through Transporte and checks every register it produces. The expected
// amounts are the detail base times the rate: 1000,00 × 1,65 % = 16,50 and 1000,00 × 7,60 % =
// 76,00. The base is the whole 1000,00 even though D100 declares 120,00 of ICMS.
TEST_F(DocumentosTeste, FreteEscreveD010D100D101D105ECredito) {
    // NovaGeracao is called before writing in every test and every loop iteration here, so the
    // lines and accumulators read afterwards hold only what this test wrote.
    NovaGeracao();
    Transporte(Frete());
    EXPECT_THAT(Linhas({"D010", "D100", "D101", "D105"}),
                ElementsAre("|D010|11222333000181|",
                            "|D100|0|1|F000501|57|00|1||000001234|35240322333444000155570010000012341000012346|"
                            "04032024|05032024|0||1000,00|0,00|1|1000,00|1000,00|120,00|0,00|||",
                            "|D101|9|1000,00|50|03|1000,00|1,65|16,50|3101|",
                            "|D105|9|1000,00|50|03|1000,00|7,60|76,00|3101|"));
    // The participant code is 'F' followed by the supplier number padded to six digits, so 501
    // becomes F000501. It is the same code that D100 carries in its fourth field.
    EXPECT_THAT(Linhas({"0150"}), ElementsAre(::testing::StartsWith("|0150|F000501|Transportes Rápidos Ltda|")));
    // The PIS and COFINS credits of the document, on the base its details declare.
    ASSERT_EQ(Acum().cdsRegM100.size(), 1u);
    // The map is keyed, and the size was just asserted to be 1, so begin() is its only entry.
    const TRegM100& m100 = Acum().cdsRegM100.begin()->second;
    EXPECT_EQ(m100.COD_CRED, "101");
    EXPECT_EQ(m100.VL_BC, V("1000"));
    EXPECT_EQ(m100.ALIQ, V("1,65"));
    ASSERT_EQ(Acum().cdsRegM500.size(), 1u);
    EXPECT_EQ(Acum().cdsRegM500.begin()->second.VL_BC, V("1000"));
    EXPECT_EQ(Acum().cdsRegM500.begin()->second.ALIQ, V("7,6"));
    // The nature in M505 is the 03 that D101 and D105 carry as their credit-base nature.
    EXPECT_EQ(Acum().cdsRegM505.begin()->second.NAT_BC_CRED, "03");
    // A consistent default document leaves cdsErros empty, so none of the checks exercised by the
    // later tests fires on Frete().
    EXPECT_TRUE(dm_->cdsErros.empty());
}

// D101/D105 carry base × rate whatever the ERP stored: the base is the value
// less the ICMS when the entry's day is in the exclusion window (10:00 on the
// window's last day is inside), and a stored amount more than one cent away
// is reported with the document and both values. The credit takes the
// written base.
TEST_F(DocumentosTeste, FreteComPisArmazenadoDivergente) {
    // janela says whether the 1 to 5 March exclusion window is set. armazenadoPis is the PIS the
    // ERP stored. base, pis and cofins are the expected written values, and erros lists the D101
    // messages followed by the D105 ones. Outside the window: 1844,23 × 1,65 % = 30,43 and × 7,60
    // % = 140,16. Inside: 1844,23 − 221,31 = 1622,92, giving 26,78 and 123,34. A stored 26,79 is
    // one cent off and is not reported; 26,80 is two cents off and is.
    const struct {
        const char* nome;
        bool janela;
        const char *armazenadoPis, *base, *pis, *cofins;
        std::vector<std::string> erros;
    } casos[] = {
        {"foraDaJanela",
         false,
         "26,78",
         "1844,23",
         "30,43",
         "140,16",
         {"PIS do documento NE=1-555-1: valor no ERP 26,78, calculado 30,43 (base 1844,23 x 1,65 %).",
          "COFINS do documento NE=1-555-1: valor no ERP 123,34, calculado 140,16 (base 1844,23 x 7,60 %)."}},
        {"naJanela", true, "26,78", "1622,92", "26,78", "123,34", {}},
        {"umCentavo", true, "26,79", "1622,92", "26,78", "123,34", {}},
        {"doisCentavos",
         true,
         "26,80",
         "1622,92",
         "26,78",
         "123,34",
         {"PIS do documento NE=1-555-1: valor no ERP 26,80, calculado 26,78 (base 1622,92 x 1,65 %)."}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TParametros& p = dm_->cdsParams;
        // dm_ survives across iterations, so both window ends are cleared first. Otherwise a
        // window set by an earlier case would apply to the foraDaJanela case.
        p.DT_INI_ABAT_ICMS_BC_PIS_COFINS.reset();
        p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS.reset();
        if (c.janela) {
            // The window ends on 5 March, and the entry below is at 10:00 that same day. The
            // naJanela cases expect the ICMS to be excluded, so the end is compared by day and not
            // by instant.
            p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 1));
            p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 5));
        }
        // Errors are cleared explicitly for each case so that Erros only returns the messages of
        // the document written in this iteration.
        dm_->cdsErros.Limpar();
        // The messages expect this document to be named NE=1-555-1.
        TNotaEntrada ne = Frete(555);
        ne.ENTRADA_NE = FazerDataHora(FazerDia(2024, 3, 5), 10, 0, 0);
        ne.VALOR_NE = V("1844,23");
        ne.VRICM_NE = V("221,31");
        ne.VALORPIS_NE = V(c.armazenadoPis);
        ne.VALORCOFINS_NE = V("123,34");
        NovaGeracao();
        Transporte(ne);
        // Campos drops the outer bars, so index 0 is the register name. In D101 and D105, index 1
        // is the freight nature, 2 the item value, 4 the credit-base nature, 5 the base, 7 the
        // amount and 8 the account.
        const auto d101 = Campos(Linha("D101"));
        const auto d105 = Campos(Linha("D105"));
        ASSERT_EQ(d101.size(), 9u);
        EXPECT_EQ(d101[2], "1844,23");  // VL_ITEM: the document's value
        EXPECT_EQ(d101[5], c.base);
        EXPECT_EQ(d101[7], c.pis);
        EXPECT_EQ(d105[5], c.base);
        EXPECT_EQ(d105[7], c.cofins);
        // The D101 messages come first and the D105 ones after them, matching the PIS-then-COFINS
        // order of each case's erros.
        std::vector<std::string> erros = Erros("D101");
        for (auto& e : Erros("D105")) erros.push_back(e);
        EXPECT_EQ(erros, c.erros);
        // The credit accumulators take the base that was written, so inside the window they hold
        // 1622,92 rather than the document's 1844,23.
        EXPECT_EQ(Acum().cdsRegM100.begin()->second.VL_BC.Formatar(2), c.base);
        EXPECT_EQ(Acum().cdsRegM500.begin()->second.VL_BC.Formatar(2), c.base);
    }
}

// A document with a credit situation and no nature of the credit base gives
// no credit (no M105 with an empty nature) and is reported.
TEST_F(DocumentosTeste, FreteSemNaturezaNaoDaCredito) {
    // A distinct number keeps this document's messages distinguishable (NE=1-556-1).
    TNotaEntrada ne = Frete(556);
    ne.NAT_BC_CRED_NE = "";
    NovaGeracao();
    Transporte(ne);
    // The detail is still written, but its credit-base nature field stays empty.
    EXPECT_EQ(Campos(Linha("D101"))[4], "");
    // Neither PIS nor COFINS credit is accumulated, so no M100 or M500 entry exists to carry an
    // empty nature.
    EXPECT_TRUE(Acum().cdsRegM100.empty());
    EXPECT_TRUE(Acum().cdsRegM500.empty());
    EXPECT_EQ(Erros("M105"), std::vector<std::string>{"Natureza da base de cálculo do crédito não informada no "
                                                      "documento NE=1-556-1: o crédito do documento não foi apurado."});
}

// linhaRelacionada is "a/b". For a carried purchase, a is the PIS value and b the COFINS value.
// For a carried sale, a is the CFOP and b the freight type. An empty side becomes NULL or an empty
// string, and nullptr inserts no related document. esperado is the freight nature expected in
// field 1 of D101 and D105.
struct CasoNatureza {
    const char* nome;
    const char* freteEntSai;       // FRETE_ENTSAI_NE
    const char* linhaRelacionada;  // the carried invoice, or nullptr
    const char* esperado;
};

// Makes gtest print a case by its nome in failure output and test names, instead of dumping the
// struct's bytes.
void PrintTo(const CasoNatureza& c, std::ostream* os) { *os << c.nome; }

class NaturezaFrete : public DocumentosTeste, public ::testing::WithParamInterface<CasoNatureza> {};

// The carried sale: CFOP and freight type "CFOP/TPFRETE"; the carried
// purchase: "PIS/COFINS".
TEST_P(NaturezaFrete, SaiDaNotaTransportada) {
    const CasoNatureza& caso = GetParam();
    TNotaEntrada ne = Frete(555);
    ne.FRETE_ENTSAI_NE = caso.freteEntSai;
    if (caso.linhaRelacionada) {
        const std::string rel = caso.linhaRelacionada;
        // Splits at the bar, so "/3.1" gives an empty PIS and "5102/" gives an empty freight type.
        const auto barra = rel.find('/');
        const std::string a = rel.substr(0, barra), b = rel.substr(barra + 1);
        // With "E" the related row is a purchase in NOTAENT, linked back through FRETE_NF_NE,
        // FRETESERIE_NE and FRETEFORNEC_NE to this freight document's number 555, series 1 and
        // carrier 501. Any other value inserts a sale in NOTASAI, linked through NFFRETE_NS,
        // SERIEFRETE_NS and TRNSPFRETE_NS.
        if (std::string(caso.freteEntSai) == "E")
            Inserir(banco_.conexao(), "NOTAENT",
                    {{"FILIAL_NE", std::int64_t{1}},
                     {"FORNEC_NE", std::int64_t{900}},
                     {"DOCTO_NE", std::int64_t{77}},
                     {"SERIE_NE", std::string("1")},
                     {"VALORPIS_NE", a.empty() ? NULO : db::Value{std::stod(a)}},
                     {"VALORCOFINS_NE", b.empty() ? NULO : db::Value{std::stod(b)}},
                     {"FRETE_NF_NE", std::int64_t{555}},
                     {"FRETESERIE_NE", std::string("1")},
                     {"FRETEFORNEC_NE", std::int64_t{501}}});
        else
            Inserir(banco_.conexao(), "NOTASAI",
                    {{"FILIAL_NS", std::int64_t{1}},
                     {"DOCTO_NS", std::int64_t{88}},
                     {"SERIE_NS", std::string("1")},
                     {"CFOP_NS", std::string(a)},
                     {"TPFRETE_NS", std::string(b)},
                     {"NFFRETE_NS", std::int64_t{555}},
                     {"SERIEFRETE_NS", std::string("1")},
                     {"TRNSPFRETE_NS", std::int64_t{501}}});
    }
    // A document of another establishment, series or carrier is not the one carried.
    Inserir(banco_.conexao(), "NOTASAI",
            {{"FILIAL_NS", std::int64_t{2}},
             {"DOCTO_NS", std::int64_t{89}},
             {"SERIE_NS", std::string("1")},
             {"CFOP_NS", std::string("5101")},
             {"TPFRETE_NS", std::string("1")},
             {"NFFRETE_NS", std::int64_t{555}},
             {"SERIEFRETE_NS", std::string("1")},
             {"TRNSPFRETE_NS", std::int64_t{501}}});
    // The document is registered after NovaGeracao and before DadosFretes is read, so its related
    // sale or purchase can be found. That same data feeds both the direct rule call and the
    // written details.
    NovaGeracao();
    RegistrarEntrada(ne);
    const documentos::TDadosFretes dados = DadosFretes();
    // Checks that the pure rule and the value Transporte writes agree for the same inputs.
    EXPECT_EQ(documentos::NaturezaFrete(ne.FRETE_ENTSAI_NE, dados.Venda(ne), dados.Compra(ne)), caso.esperado);
    Transporte(ne);
    EXPECT_EQ(Campos(Linha("D101"))[1], caso.esperado);
    EXPECT_EQ(Campos(Linha("D105"))[1], caso.esperado);
}

// On the sale side: 5101 with type 1 gives 0, 6101 with type 2 gives 1, a missing type gives 1,
// and 5901 or a missing sale gives 9. On the purchase side: any PIS or COFINS gives 2, while zeros
// or a missing purchase give 3.
INSTANTIATE_TEST_SUITE_P(Casos, NaturezaFrete,
                         ::testing::Values(CasoNatureza{"venda com frete do vendedor", "S", "5101/1", "0"},
                                           CasoNatureza{"venda com frete do comprador", "S", "6101/2", "1"},
                                           CasoNatureza{"venda sem tipo de frete", "", "5102/", "1"},
                                           CasoNatureza{"remessa que nao e venda", "S", "5901/1", "9"},
                                           CasoNatureza{"venda nao localizada", "S", nullptr, "9"},
                                           CasoNatureza{"compra com PIS", "E", "12.5/0", "2"},
                                           CasoNatureza{"compra so com COFINS", "E", "/3.1", "2"},
                                           CasoNatureza{"compra sem PIS nem COFINS", "E", "0/0", "3"},
                                           CasoNatureza{"compra nao localizada", "E", nullptr, "3"}));

struct CasoNumero {
    const char* chave;
    const char* doctoFiscal;
    int docto;
    const char* esperado;
};

// The key wins only when it has 44 characters after trimming; its nine digits at offset 25 give
// 000001234. A 43-character key falls back to the fiscal number 4321. A blank fiscal number falls
// back to DOCTO_NE.
TEST(NumeroDocumento, ChaveGanhaDoNumeroFiscalQueGanhaDoNumeroInterno) {
    const CasoNumero casos[] = {
        {"35240322333444000155570010000012341000012345", "4321", 9, "000001234"},
        {" 35240322333444000155570010000012341000012345 ", "", 9, "000001234"},
        {"3524032233344400015557001000001234100001234", "4321", 9, "4321"},  // 43 characters
        {"", "4321", 9, "4321"},
        {"", "  ", 9, "9"},
        {"", "", 27, "27"},
    };
    for (const auto& c : casos) {
        TNotaEntrada ne;
        ne.CHAVE_NFE_NE = c.chave;
        ne.DOCTO_FISCAL_NE = c.doctoFiscal;
        ne.DOCTO_NE = c.docto;
        EXPECT_EQ(NumeroDocumentoEntrada(ne), c.esperado) << "chave '" << c.chave << "'";
    }
}

struct CasoSerie {
    const char* tipo;
    const char* serie;
    bool tresDigitos;  // SERIE_DOCTO_3_DIGITOS
    // ser is the expected D100 series and tpCte the expected TP_CTE.
    const char* ser;
    const char* tpCte;
};

TEST_F(DocumentosTeste, SerieComTresDigitosSoParaOsModelosQueATem) {
    const CasoSerie casos[] = {
        {"CTE", "1", true, "001", "0"}, {"CTE", "12", true, "012", "0"}, {"CTE", "1234", true, "1234", "0"},
        {"CTE", "1", false, "1", "0"},  {"CTRC", "1", true, "1", ""},    {"CTRC", "U", false, "U", ""},
        {"XYZ", "1", true, "1", ""},  // unknown type: the type code is the model
    };
    // Each case uses its own document number, so no two iterations write the same document.
    int doc = 1;
    for (const auto& c : casos) {
        // The parameter is set before NovaGeracao, in the same order the other tests use when they
        // change parameters.
        dm_->cdsParams.SERIE_DOCTO_3_DIGITOS = c.tresDigitos;
        NovaGeracao();
        TNotaEntrada ne = Frete(doc++);
        ne.TPDOC_NE = c.tipo;
        ne.SERFISC_NE = c.serie;
        Transporte(ne);
        const auto campos = Campos(Linha("D100"));
        ASSERT_EQ(campos.size(), 23u);
        // CTE is written as model 57 and CTRC as 08. Any other type code is written as the model
        // itself.
        EXPECT_EQ(campos[4], std::string(c.tipo) == "CTE" ? "57" : std::string(c.tipo) == "CTRC" ? "08" : c.tipo);
        // Padding to three digits happens only for CTE with the parameter on. A four-character
        // series such as 1234 is kept as it is.
        EXPECT_EQ(campos[6], c.ser) << c.tipo << " " << c.serie;
        // TP_CTE is 0 for CTE and empty for every other type.
        EXPECT_EQ(campos[12], c.tpCte) << c.tipo;
    }
}

// A negative amount or rate of a freight document is an error entry under its
// register, naming the document and the field; the document is written.
TEST_F(DocumentosTeste, ValoresEAliquotasNegativosSaoErrosQueNomeiamODocumento) {
    NovaGeracao();
    TNotaEntrada ne = Frete(321);
    ne.VALOR_NE = V("-1000");
    ne.ALIQ_PIS_NE = V("-1,65");
    Transporte(ne);
    // The negative values produce messages, but the D100 is still written once.
    EXPECT_EQ(Linhas({"D100"}).size(), 1u);
    EXPECT_THAT(Erros("D100"),
                ElementsAre("NF entrada num. 321 série 1 fornecedor 501 filial 1: D100 VL_DOC negativo (-1000,00).",
                            "NF entrada num. 321 série 1 fornecedor 501 filial 1: D100 VL_SERV negativo (-1000,00)."));
    // D101 may hold other messages too, such as a stored-amount mismatch, so each expected message
    // is looked up rather than compared in order.
    const auto d101 = Erros("D101");
    for (const char* esperado :
         {"NF entrada num. 321 série 1 fornecedor 501 filial 1: D101 ALIQ_PIS negativo (-1,65).",
          "NF entrada num. 321 série 1 fornecedor 501 filial 1: D101 VL_BC_PIS negativo (-1000,00).",
          "NF entrada num. 321 série 1 fornecedor 501 filial 1: D101 VL_ITEM negativo (-1000,00)."})
        EXPECT_NE(std::find(d101.begin(), d101.end(), esperado), d101.end()) << esperado;
}

// Supplier 999 has no row, yet D100 still gets F000999, and D101 and D105 are written. Only the
// 0150 is missing, and two messages under 0150 explain why.
TEST_F(DocumentosTeste, FornecedorAusenteAindaEscreveD100ComAsDuasMensagens) {
    NovaGeracao();
    TNotaEntrada ne = Frete(321);
    ne.FORNEC_NE = 999;
    Transporte(ne);
    EXPECT_EQ(Campos(Linha("D100"))[3], "F000999");
    EXPECT_EQ(Linhas({"D101", "D105"}).size(), 2u);
    EXPECT_TRUE(Linhas({"0150"}).empty());
    EXPECT_THAT(Erros("0150"),
                ElementsAre("Registro não localizado para o código \"999\" na tabela FORNECEDOR. Origem = NE=1-321-1",
                            "Tamanho do registro 0150 inválido para o codigo \"F000999\". Origem = NE=1-321-1"));
}

// Branches 1 and 3 share a CNPJ, so they share one D010. Branch 2 has another CNPJ and opens the
// second D010. All four D100 are written.
TEST_F(DocumentosTeste, UmD010PorCnpjMesmoComDuasFiliaisDoMesmoCnpj) {
    NovaGeracao();
    Transporte(Frete(1));
    Transporte(Frete(2));
    Transporte(NaFilial(Frete(3), 3, "11222333000181"));
    Transporte(NaFilial(Frete(4), 2, "11222333000262"));
    EXPECT_THAT(Linhas({"D010"}), ElementsAre("|D010|11222333000181|", "|D010|11222333000262|"));
    EXPECT_EQ(Linhas({"D100"}).size(), 4u);
}

// An "S" or empty parameter puts the cost-center account 4100 in the D100. "N" leaves it empty,
// and so does an empty cost center.
TEST_F(DocumentosTeste, ContaDoD100VemDoCentroDeCustoSalvoQuandoORegistroRecusa) {
    struct Caso {
        const char* parametro;
        const char* centroCusto;
        const char* codCta;
    } casos[] = {{"S", "4100", "4100"}, {"", "4100", "4100"}, {"N", "4100", ""}, {"S", "", ""}};
    for (const auto& c : casos) {
        dm_->cdsParams.GERAR_CODCONTAB_D100_D500 = c.parametro;
        NovaGeracao();
        TNotaEntrada ne = Frete();
        ne.CCUSTO_CODCONTAB = c.centroCusto;
        Transporte(ne);
        // Field 22 is D100's account. Field 21, which holds the note code, comes before it.
        EXPECT_EQ(Campos(Linha("D100"))[22], c.codCta) << "parametro '" << c.parametro << "'";
        // The details keep the CFOP's account whatever the parameter says.
        EXPECT_EQ(Campos(Linha("D101"))[8], "3101");
        EXPECT_EQ(Campos(Linha("D105"))[8], "3101");
        const auto contas = Linhas({"0500"});
        // 0500 always describes the details' CFOP account, 3101. A second 0500 appears only when
        // D100 carries an account of its own.
        EXPECT_EQ(contas.size(), std::string(c.codCta).empty() ? 1u : 2u) << "parametro '" << c.parametro << "'";
    }
}

TEST_F(DocumentosTeste, CfopSemContaDeixaODetalheSemConta) {
    NovaGeracao();
    TNotaEntrada ne = Frete();
    // A CFOP with no table row gives the details an empty account field 8 and writes no account
    // for them.
    ne.NATOPER_NE = "1949";  // not in the CFOP table
    Transporte(ne);
    EXPECT_EQ(Campos(Linha("D101"))[8], "");
    EXPECT_EQ(Campos(Linha("D105"))[8], "");
}

// An empty mensagem means the case expects no D100 error at all.
struct CasoChaveCte {
    const char* nome;
    const char* tipo;
    const char* chave;
    const char* numeroFiscal;
    const char* mensagem;  // empty: nothing reported
};

// A CT-e whose key contradicts the document is reported under D100, naming
// the document; the file keeps the key as the ERP has it.
TEST_F(DocumentosTeste, ChaveDoCteQueContradizODocumentoERelatada) {
    // Frete() with no argument is the document whose message names internal number 101, series 1,
    // supplier 501 and branch 1.
    const std::string doc = "CT-e num. 101, série 1, fornecedor 501, filial 1: a chave de acesso \"";
    // In each bad case the key differs from the good one in a single respect: the issuer CNPJ, the
    // series, the check digit, or a missing 44th character. The message names that respect.
    // Without a fiscal number, the key's 000001234 is compared with the internal 101.
    const CasoChaveCte casos[] = {
        {"confere", "CTE", "35240322333444000155570010000012341000012346", "1234", ""},
        {"sem_numero_fiscal_compara_o_interno", "CTE", "35240322333444000155570010000012341000012346", "",
         "número 000001234 na chave, 101 no documento"},
        {"outro_emitente", "CTE", "35240399888777000166570010000012341000012340", "1234",
         "CNPJ do emitente 99888777000166 na chave, 22333444000155 no documento"},
        {"outra_serie", "CTE", "35240322333444000155570020000012341000012342", "1234",
         "série 002 na chave, 1 no documento"},
        {"digito", "CTE", "35240322333444000155570010000012341000012345", "1234",
         "o dígito verificador 5 não confere (o correto é 6)"},
        {"curta", "CTE", "3524032233344400015557001000001234100001234", "1234", "a chave não tem 44 dígitos"},
        // Only the CT-e (model 57) has its key checked.
        {"outro_modelo", "CTRC", "35240322333444000155570010000012341000012345", "1234", ""},
    };
    for (const auto& c : casos) {
        NovaGeracao();
        TNotaEntrada ne = Frete();
        ne.TPDOC_NE = c.tipo;
        ne.CHAVE_NFE_NE = c.chave;
        ne.DOCTO_FISCAL_NE = c.numeroFiscal;
        Transporte(ne);
        // Field 9 always keeps the key exactly as given, even when it contradicts the document.
        EXPECT_EQ(Campos(Linha("D100"))[9], c.chave) << c.nome;
        const auto erros = Erros("D100");
        if (*c.mensagem == '\0') {
            // On failure, the first unexpected message is printed to show what was reported.
            EXPECT_TRUE(erros.empty()) << c.nome << ": " << (erros.empty() ? "" : erros[0]);
        } else {
            // The full message is the document prefix, the key, the fixed wording, the case's
            // reason and a final period.
            EXPECT_THAT(erros, ElementsAre(doc + c.chave + "\" não confere com o documento: " + c.mensagem + "."))
                << c.nome;
        }
    }
}

TEST_F(DocumentosTeste, TextoComplementarDe600CaracteresDaUm0450ComAPrimeiraParte) {
    // Each word is "palavra", three digits and a blank, which is 11 characters. The loop stops
    // once 600 characters are reached and the resize trims the overshoot.
    std::string texto;
    for (int i = 0; texto.size() < 600; ++i) texto += fmt::format("palavra{:03} ", i);
    texto.resize(600);
    // The stored text starts with two blanks. The expected 0450 text starts at the first word, so
    // the text is trimmed before it is cut at 255.
    Inserir(banco_.conexao(), "INFCOMPL_NF",
            {{"FILIAL_IC", std::int64_t{1}},
             {"FORNEC_IC", std::int64_t{501}},
             {"DOCTO_IC", std::int64_t{101}},
             {"SERIE_IC", std::string("1")},
             {"COD_INF_IC", std::string("000009")},
             {"TXT_COMPL_IC", "  " + texto}});
    // Document 102's text must not reach a 0450, because no document 102 is written.
    Inserir(banco_.conexao(), "INFCOMPL_NF",  // another document's text
            {{"FILIAL_IC", std::int64_t{1}},
             {"FORNEC_IC", std::int64_t{501}},
             {"DOCTO_IC", std::int64_t{102}},
             {"SERIE_IC", std::string("1")},
             {"COD_INF_IC", std::string("000009")},
             {"TXT_COMPL_IC", std::string("outro")}});
    NovaGeracao();
    Transporte(Frete(101));
    // Document 103 has no text, so it must not get a 0450.
    Transporte(Frete(103));
    const auto notas = Linhas({"0450"});
    // Only document 101 produces a 0450. Its code is 000001, not the 000009 stored in COD_INF_IC.
    ASSERT_EQ(notas.size(), 1u);
    // 23 words of 11 characters fit before position 255; the blank after the
    // 23rd is the last blank among the first 255.
    EXPECT_EQ(notas[0], "|0450|000001|" + texto.substr(0, 23 * 11 - 1) + "|");
    const auto d100 = Linhas({"D100"});
    ASSERT_EQ(d100.size(), 2u);
    // Field 21 of D100 links document 101 to its 0450 code and stays empty for 103.
    EXPECT_EQ(Campos(d100[0])[21], "000001");
    EXPECT_EQ(Campos(d100[1])[21], "");
}

// Many freight documents, each with a text and a carried sale, cost one
// statement per look-up for the whole run: none runs per document.
TEST_F(DocumentosTeste, FretesDoPeriodoLidosNumaConsultaPorBusca) {
    constexpr int kDocumentos = 6;
    for (int doc = 201; doc < 201 + kDocumentos; ++doc) {
        // Odd numbers get CFOP 5101 with freight type 1, and even numbers get 6101 with type 2.
        // That should yield natures 0 and 1 alternately, starting with 201.
        Inserir(banco_.conexao(), "INFCOMPL_NF",
                {{"FILIAL_IC", std::int64_t{1}},
                 {"FORNEC_IC", std::int64_t{501}},
                 {"DOCTO_IC", std::int64_t{doc}},
                 {"SERIE_IC", std::string("1")},
                 {"COD_INF_IC", std::string("000001")},
                 {"TXT_COMPL_IC", "frete " + std::to_string(doc)}});
        Inserir(banco_.conexao(), "NOTASAI",
                {{"FILIAL_NS", std::int64_t{1}},
                 {"DOCTO_NS", std::int64_t{doc + 1000}},
                 {"SERIE_NS", std::string("1")},
                 {"CFOP_NS", std::string(doc % 2 ? "5101" : "6101")},
                 {"TPFRETE_NS", std::string(doc % 2 ? "1" : "2")},
                 {"NFFRETE_NS", std::int64_t{doc}},
                 {"SERIEFRETE_NS", std::string("1")},
                 {"TRNSPFRETE_NS", std::int64_t{501}}});
    }
    std::vector<TNotaEntrada> fretes;
    // Every document is registered before the generation, so the period's look-ups can cover them
    // all.
    for (int doc = 201; doc < 201 + kDocumentos; ++doc) {
        fretes.push_back(Frete(doc));
        RegistrarEntrada(fretes.back());
    }
    NovaGeracao();
    // The builders are built before counting starts. The three look-ups must therefore run inside
    // the counted loop, exactly once each, or buscas would not reach 3.
    const TBuildersDocumentos builders = BuildersDocumentos(*dm_, Run());
    db::resetStatementStats();
    db::enableStatementStats(true);
    for (const TNotaEntrada& ne : fretes) {
        // Each document's establishment is set before its builder call.
        Estabelecimento(ne);
        builders.transporte(ne);
    }
    db::enableStatementStats(false);
    int buscas = 0;
    for (const auto& s : db::statementStats()) {
        // No statement may run once per document, which would mean six or more executions.
        EXPECT_LT(s.executions, kDocumentos) << s.sql;
        // Look-ups are recognised by table or column: texts in INFCOMPL_NF, carried sales in
        // NOTASAI, and carried purchases through FRETE_NF_NE.
        if (s.sql.find("INFCOMPL_NF") != std::string::npos || s.sql.find("NOTASAI") != std::string::npos ||
            s.sql.find("FRETE_NF_NE") != std::string::npos) {
            EXPECT_EQ(s.executions, 1) << s.sql;
            ++buscas;
        }
    }
    EXPECT_EQ(buscas, 3);
    // Every document still found its own text and sale.
    const auto d101 = Linhas({"D101"});
    ASSERT_EQ(d101.size(), static_cast<std::size_t>(kDocumentos));
    // Document 201 + k is odd when k is even, so its sale is 5101 with type 1 and gives 0; odd k
    // gives 1.
    for (int k = 0; k < kDocumentos; ++k) EXPECT_EQ(Campos(d101[k])[1], k % 2 ? "1" : "0") << k;
    EXPECT_EQ(Linhas({"0450"}).size(), static_cast<std::size_t>(kDocumentos));
}

// A document with several texts takes the first by its code; one carried by
// several sales takes the first sale by its number.
TEST_F(DocumentosTeste, VariasLinhasDoMesmoDocumentoValeAPrimeiraPelaChave) {
    // Code 000007 is inserted before 000003, but 000003 is expected to win. The choice therefore
    // follows the code, not the insertion order.
    for (const auto& [codigo, texto] : {std::pair{"000007", "segundo"}, std::pair{"000003", "primeiro"}})
        Inserir(banco_.conexao(), "INFCOMPL_NF",
                {{"FILIAL_IC", std::int64_t{1}},
                 {"FORNEC_IC", std::int64_t{501}},
                 {"DOCTO_IC", std::int64_t{101}},
                 {"SERIE_IC", std::string("1")},
                 {"COD_INF_IC", std::string(codigo)},
                 {"TXT_COMPL_IC", std::string(texto)}});
    // Sale 90 (5949) is inserted first. If it won, the nature would be 9. The expected 0 comes
    // from sale 40 with 5101 and freight type 1.
    for (const auto& [docto, cfop] : {std::pair{std::int64_t{90}, "5949"}, std::pair{std::int64_t{40}, "5101"}})
        Inserir(banco_.conexao(), "NOTASAI",
                {{"FILIAL_NS", std::int64_t{1}},
                 {"DOCTO_NS", docto},
                 {"SERIE_NS", std::string("1")},
                 {"CFOP_NS", std::string(cfop)},
                 {"TPFRETE_NS", std::string("1")},
                 {"NFFRETE_NS", std::int64_t{101}},
                 {"SERIEFRETE_NS", std::string("1")},
                 {"TRNSPFRETE_NS", std::int64_t{501}}});
    NovaGeracao();
    Transporte(Frete(101));
    EXPECT_EQ(Linha("0450"), "|0450|000001|primeiro|");
    EXPECT_EQ(Campos(Linha("D101"))[1], "0");
}

}  // namespace
}  // namespace sped::test
