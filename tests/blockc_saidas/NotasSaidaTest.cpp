// Selection of the outgoing invoices, C010, C100 and C110.
#include <set>

#include "SaidasTeste.h"

namespace sped::test {
namespace {

// No helpers of its own; each test builds its invoices through SaidasTeste's Nota and Item.
class NotasSaida : public SaidasTeste {};

// Sixteen invoices, each differing from the fixture's default in the columns given. Both the count
// returned by SelecionarNotasSaida and the set of C100 NUM_DOC must match the cases marked
// selected.
TEST_F(NotasSaida, SelecaoPorCfopEspecieProtocoloDatasEFilial) {
    struct Caso {
        std::int64_t docto;
        Colunas nota;
        bool selecionada;
    };
    // Cancelled and denied invoices pass even with an entry CFOP, but not with 4999. An electronic
    // invoice needs a non-empty protocol; species NF does not. Issue dates pass from 1 to 31 March
    // 2024 inclusive.
    const std::vector<Caso> casos = {
        {1, {}, true},
        {2, {{"CFOP_NS", NULO}}, true},
        {3, {{"CFOP_NS", T("1202")}}, false},
        {4, {{"CFOP_NS", T("1202")}, {"TPNOTA_NS", T("C")}}, true},  // cancelled with an entry CFOP
        {5, {{"CFOP_NS", T("2102")}, {"TPNOTA_NS", T("N")}}, true},  // denied with an entry CFOP
        {6, {{"CFOP_NS", T("4999")}, {"TPNOTA_NS", T("C")}}, false},
        {7, {{"NUM_PROTOC_NFE_NS", T("")}}, false},  // electronic invoice without protocol
        {8, {{"NUM_PROTOC_NFE_NS", NULO}}, false},
        {9, {{"ESPECIE_DOC_NS", T("NF")}, {"NUM_PROTOC_NFE_NS", NULO}}, true},
        {10, {{"ESPECIE_DOC_NS", NULO}}, true},
        {11, {{"ESPECIE_DOC_NS", T("NFS")}}, false},  // service invoices never
        {12, {{"EMISSAO_NS", D(2024, 3, 1)}}, true},
        {13, {{"EMISSAO_NS", D(2024, 3, 31)}}, true},
        {14, {{"EMISSAO_NS", D(2024, 2, 29)}}, false},
        {15, {{"EMISSAO_NS", D(2024, 4, 1)}}, false},
        {16, {{"FILIAL_NS", I(2)}}, false},  // not a chosen establishment
    };
    // Strings, to compare with C100 field 8.
    std::set<std::string> esperadas;
    for (const auto& c : casos) {
        Nota(c.docto, c.nota);
        Colunas item;
        // The line follows its invoice's establishment, so invoice 16 is left out for its branch,
        // not for a missing line.
        if (c.nota.contains("FILIAL_NS")) item["FILIAL_SA"] = c.nota.at("FILIAL_NS");
        Item(c.docto, 1, item);
        if (c.selecionada) esperadas.insert(std::to_string(c.docto));
    }
    // A fresh run must exist before SelecionarNotasSaida is called with its parameters and period.
    NovaGeracao();
    EXPECT_EQ(SelecionarNotasSaida(Dm(), Run().parametros, Run().periodo), static_cast<std::int64_t>(esperadas.size()));
    std::set<std::string> escritas;
    for (const auto& l : GerarSaidas("C100")) escritas.insert(Campo(l, 8));
    EXPECT_EQ(escritas, esperadas);
}

// Establishment 3 shares establishment 1's CNPJ, while 2 has its own. Three invoices across the
// three branches give two C010, one per CNPJ in this order, and all three C100.
TEST_F(NotasSaida, DuasFiliaisComOMesmoCnpjDaoUmC010) {
    Filial(3, "Deposito", "11222333000181");
    Nota(1);
    Item(1, 1);
    Nota(2, {{"FILIAL_NS", I(3)}});
    Item(2, 1, {{"FILIAL_SA", I(3)}});
    Nota(3, {{"FILIAL_NS", I(2)}});
    Item(3, 1, {{"FILIAL_SA", I(2)}});
    // FILIAL_2 and FILIAL_3 add establishments 3 and 2 to the run.
    Dm().cdsParams.FILIAL_2 = 3;
    Dm().cdsParams.FILIAL_3 = 2;
    EXPECT_EQ(GerarSaidas("C010"), (std::vector<std::string>{"|C010|11222333000181|2|", "|C010|11222333000262|2|"}));
    EXPECT_EQ(Linhas("C100").size(), 3u);
}

// Invoice 77 with every discount set. VL_DESC (field 14) takes VRDESCTO_NS 10 alone. VL_ABAT_NT
// (field 15) is 6,00 = SUFRAMA 1 + PIS 2 + COFINS 3. VL_FRT 5,00 and VL_IPI 7,50 come from the
// invoice.
TEST_F(NotasSaida, NotaNormalEscreveOC100Inteiro) {
    Nota(77, {{"VRDESCTO_NS", N("10")},
              {"VRDESCTOSUFRAMA_NS", N("1")},
              {"VRDESCTOPIS_NS", N("2")},
              {"VRDESCTOCOFINS_NS", N("3")},
              {"VRFRETE_NS", N("5")},
              {"VRIPI_NS", N("7.5")},
              {"TPFRETE_NS", T("2")}});
    Item(77, 1);
    const auto linhas = GerarSaidas();
    std::vector<std::string> c100;
    for (const auto& l : linhas)
        if (l.starts_with("|C100|")) c100.push_back(l);
    ASSERT_EQ(c100.size(), 1u);
    EXPECT_EQ(c100[0],
              "|C100|1|0|C000005|55|00|001|77|35240311222333000181550010000000011000000015|10032024|11032024|1000,00|1|"
              "10,00|6,00|1000,00|1|5,00|0,00|0,00|1000,00|180,00|0,00|0,00|7,50|16,50|76,00|0,00|0,00|");
    // The establishment's 0140, the participant's 0150, then C010, C100, C170.
    EXPECT_EQ(Linhas("0140").size(), 1u);
    EXPECT_EQ(Linhas("0150").size(), 1u);
    EXPECT_EQ(Linhas("C170").size(), 1u);
}

// Nine invoice types, each checked for IND_OPER, IND_EMIT and COD_SIT. For those without values,
// the whole line is compared: cancelled 02, SITUACAO_NS I 05, and denied 04 by type or by status
// 110.
TEST_F(NotasSaida, CadaTipoDeNotaComSeusIndicadoresESituacao) {
    struct Caso {
        std::int64_t docto;
        Colunas nota;
        const char *indOper, *indEmit, *codSit;
        bool comValores;
    };
    // Type E gives IND_OPER 0. Type A gives IND_EMIT 1, COD_SIT 08 and NUM_DOC from
    // DOCTO_FISCAL_NS. FINALIDADE_NFE_NS 2 gives 06. An invoice to the company's own CNPJ with
    // value 0 gives 08.
    const std::vector<Caso> casos = {
        {1, {}, "1", "0", "00", true},
        {2, {{"TPNOTA_NS", T("E")}, {"CFOP_NS", NULO}}, "0", "0", "00", true},
        {3, {{"TPNOTA_NS", T("A")}, {"DOCTO_FISCAL_NS", T("900003")}}, "1", "1", "08", true},
        {4, {{"TPNOTA_NS", T("C")}, {"SITUACAO_NS", T("C")}}, "1", "0", "02", false},
        {5, {{"TPNOTA_NS", T("C")}, {"SITUACAO_NS", T("I")}}, "1", "0", "05", false},
        {6, {{"TPNOTA_NS", T("N")}}, "1", "0", "04", false},
        {7, {{"CODSTATUS_NFE_NS", T("110")}}, "1", "0", "04", false},
        {8, {{"FINALIDADE_NFE_NS", T("2")}}, "1", "0", "06", true},
        {9, {{"CNPJ_NS", T("11222333000181")}, {"VALOR_NS", N("0")}}, "1", "0", "08", true},
    };
    for (const auto& c : casos) {
        Nota(c.docto, c.nota);
        Item(c.docto, 1);
    }
    const auto c100 = GerarSaidas("C100");
    ASSERT_EQ(c100.size(), casos.size());
    for (std::size_t k = 0; k < casos.size(); ++k) {
        const auto& c = casos[k];
        const std::string& l = c100[k];
        SCOPED_TRACE(l);
        EXPECT_EQ(Campo(l, 2), c.indOper);
        EXPECT_EQ(Campo(l, 3), c.indEmit);
        EXPECT_EQ(Campo(l, 6), c.codSit);
        EXPECT_EQ(Campo(l, 8), c.docto == 3 ? "900003" : std::to_string(c.docto));
        if (c.comValores) {
            EXPECT_EQ(Campo(l, 4), "C000005");
            EXPECT_EQ(Campo(l, 10), "10032024");
            // An entry takes its issue date as DT_E_S.
            EXPECT_EQ(Campo(l, 11), c.docto == 2 ? "10032024" : "11032024");
        } else {
            // Every field kept, none filled after the access key, no participant.
            EXPECT_EQ(l, "|C100|1|0||55|" + std::string(c.codSit) + "|001|" + std::to_string(c.docto) +
                             "|35240311222333000181550010000000011000000015|" + std::string(20, '|'));
        }
    }
    // Documents without values have no C170 and no C110.
    EXPECT_EQ(Linhas("C170").size(), 5u);
    // Every invoice with values names participant C000005, so a single 0150 is written.
    EXPECT_EQ(Linhas("0150").size(), 1u);
}

// One key case: the trace name, the invoice's columns, and the expected text after the fixed
// prefix.
struct CasoChaveSaida {
    const char* nome;
    Colunas nota;
    const char* mensagem;  // what follows "não confere com o documento: "; empty: nothing reported
};

// An invoice whose key contradicts it is reported under C100, naming it; its
// own invoices are issued by the establishment, a third party's by the
// participant. The file keeps the ERP's key.
TEST_F(NotasSaida, ChaveQueContradizANotaERelatada) {
    // propria matches invoice 1 as the fixture builds it; doCliente is that invoice under customer
    // 5's CNPJ.
    const char* propria = "35240311222333000181550010000000011000000015";    // NF 1, series 1, establishment 1
    const char* doCliente = "35240312345678000195550010000000011000000016";  // NF 1 issued by customer 5
    // Cases vary the check digit, number, model, the issuer's CNPJ for own and third-party
    // invoices, the series (on a cancelled invoice too) and the length. A series given as "001"
    // matches series 1, and an empty key or a model-01 invoice raises nothing.
    const std::vector<CasoChaveSaida> casos = {
        {"propria_confere", {{"CHAVE_NFE_NS", T(propria)}}, ""},
        {"digito",
         {{"CHAVE_NFE_NS", T("35240311222333000181550010000000011000000010")}},
         "o dígito verificador 0 não confere (o correto é 5)"},
        {"numero_fiscal",
         {{"CHAVE_NFE_NS", T(propria)}, {"DOCTO_FISCAL_NS", T("2")}},
         "número 000000001 na chave, 2 no documento"},
        {"serie_de_tres_digitos", {{"CHAVE_NFE_NS", T(propria)}, {"SERFISC_NS", T("001")}}, ""},
        {"nfce", {{"CHAVE_NFE_NS", T(propria)}, {"MODELO_DOC_NS", T("65")}}, "modelo 55 na chave, 65 no documento"},
        {"emitida_pelo_cliente_na_chave_da_empresa",
         {{"CHAVE_NFE_NS", T(doCliente)}},
         "CNPJ do emitente 12345678000195 na chave, 11222333000181 no documento"},
        {"de_terceiro_confere_com_o_participante", {{"CHAVE_NFE_NS", T(doCliente)}, {"TPNOTA_NS", T("A")}}, ""},
        {"de_terceiro_com_a_chave_da_empresa",
         {{"CHAVE_NFE_NS", T(propria)}, {"TPNOTA_NS", T("A")}},
         "CNPJ do emitente 11222333000181 na chave, 12345678000195 no documento"},
        {"cancelada_tambem",
         {{"CHAVE_NFE_NS", T(propria)}, {"TPNOTA_NS", T("C")}, {"SERFISC_NS", T("2")}},
         "série 001 na chave, 002 no documento"},
        {"curta", {{"CHAVE_NFE_NS", T("3524031122233300018155001000000001")}}, "a chave não tem 44 dígitos"},
        {"sem_chave", {{"CHAVE_NFE_NS", T("")}}, ""},
        // Only models 55 and 65 carry an access key.
        {"modelo_1", {{"CHAVE_NFE_NS", T("123")}, {"MODELO_DOC_NS", T("01")}}, ""},
    };
    db::Connection& con = banco_.conexao();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            // Lines go before invoices, in one committed transaction, so each case starts alone as
            // invoice 1.
            auto tx = con.begin();
            for (const char* sql : {"delete from ITENSNS", "delete from NOTASAI"}) db::Statement(con, sql).execute(tx);
            tx.commit();
        }
        Nota(1, c.nota);
        Item(1, 1);
        const auto c100 = GerarSaidas("C100");
        ASSERT_EQ(c100.size(), 1u);
        const auto chave = c.nota.at("CHAVE_NFE_NS");
        // Field 9 keeps the ERP's key as stored, even when it is reported.
        EXPECT_EQ(Campo(c100[0], 9), std::get<std::string>(chave));
        const auto erros = Erros("C100");
        // An empty mensagem means no C100 error at all.
        if (*c.mensagem == '\0') {
            EXPECT_TRUE(erros.empty()) << (erros.empty() ? "" : erros[0]);
        } else {
            ASSERT_EQ(erros.size(), 1u);
            EXPECT_EQ(erros[0], "NF saída num. 1, série 1, filial 1: a chave de acesso \"" +
                                    std::get<std::string>(chave) + "\" não confere com o documento: " + c.mensagem +
                                    ".");
        }
    }
}

// In a December 2010 period, the cancelled invoice's C100 has an empty key, while the denied one
// keeps its key.
TEST_F(NotasSaida, CanceladaAntesDe2011PerdeAChave) {
    Dm().cdsParams.DATA_INI = FazerDia(2010, 12, 1);
    Dm().cdsParams.DATA_FIM = FazerDia(2010, 12, 31);
    Nota(1, {{"EMISSAO_NS", D(2010, 12, 31)}, {"TPNOTA_NS", T("C")}});
    Item(1, 1);
    Nota(2, {{"EMISSAO_NS", D(2010, 12, 31)}, {"TPNOTA_NS", T("N")}});  // denied: the key stays
    Item(2, 1);
    std::vector<std::string> chaves;
    for (const auto& l : GerarSaidas("C100")) chaves.push_back(Campo(l, 9));
    EXPECT_EQ(chaves, (std::vector<std::string>{"", "35240311222333000181550010000000011000000015"}));
}

// Only an exit date inside the period is written. 1 April 2024, 31 December 1999 and null all give
// an empty DT_E_S; 31 March 2024 gives 31032024.
TEST_F(NotasSaida, DataDeSaidaForaDoPeriodoOuAntigaFicaVazia) {
    Nota(1, {{"DTSAIDA_NS", D(2024, 4, 1)}});
    Item(1, 1);
    Nota(2, {{"DTSAIDA_NS", D(1999, 12, 31)}});
    Item(2, 1);
    Nota(3, {{"DTSAIDA_NS", NULO}});
    Item(3, 1);
    Nota(4, {{"DTSAIDA_NS", D(2024, 3, 31)}});
    Item(4, 1);
    std::vector<std::string> datas;
    for (const auto& l : GerarSaidas("C100")) datas.push_back(Campo(l, 11));
    EXPECT_EQ(datas, (std::vector<std::string>{"", "", "", "31032024"}));
}

// Invoice 1's CFOPs 5949 and 5910 have no table row, invoice 3's 5202 is marked N, and invoice 2
// has no lines. GerarSaidas returns no line. The progress maximum is 3, while the position stays
// 0.
TEST_F(NotasSaida, NotaSemItemQueGereReceitaNaoEscreveNada) {
    Nota(1);
    Item(1, 1, {{"CFOP_SA", T("5949")}});
    Item(1, 2, {{"CFOP_SA", T("5910")}});
    Nota(2);  // no lines at all
    Nota(3, {{"EMISSAO_NS", D(2024, 3, 12)}});
    Item(3, 1, {{"CFOP_SA", T("5202")}});  // the CFOP table says a return gives no revenue
    Cfop("5202", T("N"));
    const auto linhas = GerarSaidas();
    EXPECT_TRUE(linhas.empty()) << linhas.front();
    EXPECT_EQ(Dm().progresso.posicao, 0);
    EXPECT_EQ(Dm().progresso.maximo, 3);
}

// One line whose CFOP the table marks S accepts the invoice. All three lines are then written,
// including 5202, marked N, and 5910, with no row. The position is 1 after the one invoice.
TEST_F(NotasSaida, CfopDaTabelaQueGeraReceitaAceitaANotaComTodasAsLinhas) {
    Cfop("5949", T("S"));
    Cfop("5202", T("N"));
    Nota(1);
    Item(1, 1, {{"CFOP_SA", T("5202")}});
    Item(1, 2, {{"CFOP_SA", T("5949")}});
    Item(1, 3, {{"CFOP_SA", T("5910")}});
    EXPECT_EQ(GerarSaidas("C170").size(), 3u);
    EXPECT_EQ(Dm().progresso.posicao, 1);
}

// With SERIE_DOCTO_3_DIGITOS, the model-55 invoice's series 1 becomes 001, the model-01 invoice
// keeps 1, and 123 is unchanged.
TEST_F(NotasSaida, SerieComTresDigitosENumeroFiscal) {
    Dm().cdsParams.SERIE_DOCTO_3_DIGITOS = true;
    Nota(1);
    Item(1, 1);
    Nota(2, {{"MODELO_DOC_NS", T("01")}, {"ESPECIE_DOC_NS", T("NF")}, {"CHAVE_NFE_NS", T("")}});
    Item(2, 1);
    Nota(3, {{"SERFISC_NS", T("123")}});
    Item(3, 1);
    std::vector<std::string> series;
    for (const auto& l : GerarSaidas("C100")) series.push_back(Campo(l, 7));
    EXPECT_EQ(series, (std::vector<std::string>{"001", "1", "123"}));
}

// The invoice's PIS and COFINS are what its lines' C170 carry, inside the
// window and outside it (not the invoice's stored 16,50 / 76,00), also for
// a line that writes no C170; a line without a rate adds nothing, whatever
// it stored.
TEST_F(NotasSaida, ValoresDePisECofinsDaNotaSaoASomaDasLinhas) {
    const struct {
        bool janela;
        const char *pis, *cofins;
    } casos[] = {
        // (1000 − 180) × 1,65 % = 13,53 and × 7,6 % = 62,32; 500 × 1,65 % = 8,25 and × 7,6 % = 38,00.
        {true, "21,78", "100,32"},
        {false, "24,75", "114,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.janela);
        // Each pass starts from empty invoices and lines, so both passes write invoice 1 alone.
        banco_.executar("delete from NOTASAI; delete from ITENSNS;");
        Dm().cdsParams.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 1));
        Dm().cdsParams.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 31));
        // Clearing only the end of the window is enough to turn it off.
        if (!c.janela) Dm().cdsParams.DT_FIM_ABAT_ICMS_BC_PIS_COFINS.reset();
        Nota(1);
        Item(1, 1);
        Item(1, 2,
             {{"ALIQ_PIS_SA", N("0")},
              {"ALIQ_COFINS_SA", N("0")},
              {"VALOR_PIS_SA", N("0.4")},
              {"VALOR_COFINS_SA", N("0.9")},
              {"CST_PIS_SA", T("06")},
              {"CST_COFINS_SA", T("06")}});
        Item(1, 3,
             {{"PRREAL_SA", N("500")},
              {"VRICM_SA", N("0")},
              {"VALOR_PIS_SA", N("8.25")},
              {"VALOR_COFINS_SA", N("38")},
              {"QTDE_SA", N("0")},
              {"QTDE_REAL_SA", N("0")}});  // no C170
        const auto c100 = GerarSaidas("C100");
        ASSERT_EQ(c100.size(), 1u);
        EXPECT_EQ(Campo(c100[0], 26), c.pis);
        EXPECT_EQ(Campo(c100[0], 27), c.cofins);
    }
}

// With the CONTABIL parameter set as here, VL_DESC takes all four amounts: 10 + 1 + 2 + 3 = 16,00.
// VL_ABAT_NT still shows 6,00.
TEST_F(NotasSaida, InstalacaoTrevaniSomaOsAbatimentosAoDesconto) {
    Param("CONTABIL", "COD_CONTABILIDADE", "TREVANI");
    Nota(1, {{"VRDESCTO_NS", N("10")},
             {"VRDESCTOSUFRAMA_NS", N("1")},
             {"VRDESCTOPIS_NS", N("2")},
             {"VRDESCTOCOFINS_NS", N("3")}});
    Item(1, 1);
    const auto c100 = GerarSaidas("C100");
    ASSERT_EQ(c100.size(), 1u);
    EXPECT_EQ(Campo(c100[0], 14), "16,00");
    EXPECT_EQ(Campo(c100[0], 15), "6,00");
}

// Fixture for the C110 and 0450 tests, with nothing beyond SaidasTeste.
class InfComplementar : public SaidasTeste {};

// Builds a text of exactly tamanho characters from palavra repeated with single blanks, cutting
// the last word. A final blank becomes x, so the text never ends in one. For 600 and "palavra", 75
// words make 599 characters, and the 600th, a blank, becomes x.
std::string Palavras(std::size_t tamanho, const std::string& palavra) {
    std::string s;
    while (s.size() < tamanho) s += (s.empty() ? "" : " ") + palavra;
    s.resize(tamanho);
    if (s.back() == ' ') s.back() = 'x';
    return s;
}

// The words text splits at blanks into three pieces of at most 255 that rejoin with one blank
// each. The 300 blankless characters are cut at 255 and 45. C110 codes run 000001 to 000005 across
// both invoices, one per 0450.
TEST_F(InfComplementar, TextoLongoViraPedacosCadaUmComSeu0450) {
    // 600 characters with blanks: three pieces cut at the last blank.
    const std::string texto = Palavras(600, "palavra");
    Nota(1, {{"OBSERVACOES_NS", T(texto.c_str())}});
    Item(1, 1);
    // 300 characters without blanks: 255 and 45.
    const std::string corrido(300, 'x');
    Nota(2, {{"OBSERVACOES_NS", T(corrido.c_str())}});
    Item(2, 1);
    const auto c110 = GerarSaidas("C110");
    EXPECT_EQ(c110, (std::vector<std::string>{"|C110|000001||", "|C110|000002||", "|C110|000003||", "|C110|000004||",
                                              "|C110|000005||"}));
    const auto notas = Linhas("0450");
    ASSERT_EQ(notas.size(), 5u);
    std::string junto;
    // The blank at each cut is dropped, so it is put back between pieces.
    for (int k = 0; k < 3; ++k) {
        const std::string t = Campo(notas[k], 3);
        EXPECT_LE(t.size(), 255u);
        junto += (k ? " " : "") + t;
    }
    EXPECT_EQ(junto, texto);
    EXPECT_EQ(Campo(notas[3], 3), std::string(255, 'x'));
    EXPECT_EQ(Campo(notas[4], 3), std::string(45, 'x'));
}

TEST_F(InfComplementar, LinhasDeInformacaoAntesDasObservacoes) {
    // Inserts a complementary-information line for an invoice of establishment 1, series 1,
    // partner 0, with its code, register type and text.
    auto inf = [&](std::int64_t docto, const char* cod, const char* tipo, const char* texto) {
        Inserir(banco_.conexao(), "INFCOMPL_NF",
                {{"FILIAL_IC", I(1)},
                 {"FORNEC_IC", I(0)},
                 {"DOCTO_IC", I(docto)},
                 {"SERIE_IC", T("1")},
                 {"COD_INF_IC", T(cod)},
                 {"TIPO_REG_IC", T(tipo)},
                 {"TXT_COMPL_IC", T(texto)}});
    };
    // Inserts one adjustment, sequence 1, under a line's code on the same invoice.
    auto ajuste = [&](std::int64_t docto, const char* cod) {
        Inserir(banco_.conexao(), "INFCOMPL_NF_AJUSTES",
                {{"FILIAL_AJ", I(1)},
                 {"FORNEC_AJ", I(0)},
                 {"DOCTO_AJ", I(docto)},
                 {"SERIE_AJ", T("1")},
                 {"SEQ_AJ", I(1)},
                 {"COD_INF_AJ", T(cod)}});
    };
    // 1: the first line wins over the observations; only one line becomes C110.
    Nota(1, {{"OBSERVACOES_NS", T("OBSERVACAO DA NOTA 1")}});
    inf(1, "000001", "C110", "INFORMACAO A");
    inf(1, "000002", "C110", "INFORMACAO B");
    // 2: a "C195" line writes nothing; the next line does.
    Nota(2, {{"EMISSAO_NS", D(2024, 3, 11)}});
    inf(2, "000001", "C195", "OBSERVACAO FISCAL");
    inf(2, "000002", "C110", "INFORMACAO C");
    // 3: a line with adjustments stops the lines; the observations are written instead.
    Nota(3, {{"EMISSAO_NS", D(2024, 3, 12)}, {"OBSERVACOES_NS", T("OBSERVACAO DA NOTA 3")}});
    inf(3, "000001", "C110", "INFORMACAO D");
    ajuste(3, "000001");
    // 4: an empty NF-e element leaves nothing to write.
    Nota(4, {{"EMISSAO_NS", D(2024, 3, 13)},
             {"OBSERVACOES_NS", T(" <infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/> ")}});
    // 5: a cancelled invoice has no C110.
    Nota(5, {{"EMISSAO_NS", D(2024, 3, 14)}, {"TPNOTA_NS", T("C")}, {"OBSERVACOES_NS", T("CANCELADA")}});
    // Each invoice gets one default line so it has revenue to be written.
    for (std::int64_t d = 1; d <= 5; ++d) Item(d, 1);
    GerarSaidas();
    std::vector<std::string> textos;
    for (const auto& l : Linhas("0450")) textos.push_back(Campo(l, 3));
    // Three texts in invoice order: invoice 1's first line, invoice 2's C110 line, and invoice 3's
    // observations.
    EXPECT_EQ(textos, (std::vector<std::string>{"INFORMACAO A", "INFORMACAO C", "OBSERVACAO DA NOTA 3"}));
    EXPECT_EQ(Linhas("C110").size(), 3u);
}

// ProcessarInfComplementar is called on its own for document 8, establishment 1, series 1. It
// returns whether it found a line, and the two successful calls write two C110.
TEST_F(InfComplementar, ProcessarInfComplementarLeUmDocumento) {
    Inserir(banco_.conexao(), "INFCOMPL_NF",
            {{"FILIAL_IC", I(1)},
             {"FORNEC_IC", I(0)},
             {"DOCTO_IC", I(8)},
             {"SERIE_IC", T("1")},
             {"COD_INF_IC", T("000001")},
             {"TIPO_REG_IC", T("C110")},
             {"TXT_COMPL_IC", T("NOTA PROPRIA")}});
    // A fresh run must exist before the direct calls.
    TdmPrinc& dm = NovaGeracao();
    EXPECT_TRUE(ProcessarInfComplementar(dm, Run(), 1, 0, 8, "1", 'S'));
    // An incoming invoice the company issued itself falls back to partner 0.
    EXPECT_FALSE(ProcessarInfComplementar(dm, Run(), 1, 44, 8, "1", 'E', false));
    EXPECT_TRUE(ProcessarInfComplementar(dm, Run(), 1, 44, 8, "1", 'E', true));
    EXPECT_EQ(Linhas("C110").size(), 2u);
}

// 31/02/2024 is not a date, so DT_INI stays empty while the ISO end is read. The check reports
// under C170 with the parameter's name and raw text.
TEST_F(NotasSaida, DataDaJanelaIlegivelNoParamGeraErroComNomeEValor) {
    Param("SPED", "DT_INI_ABAT_ICMS_BC_PIS_COFINS", "31/02/2024");
    Param("SPED", "DT_FIM_ABAT_ICMS_BC_PIS_COFINS", "2024-03-31");
    TdmPrinc& dm = NovaGeracao();
    EXPECT_FALSE(dm.cdsParams.DT_INI_ABAT_ICMS_BC_PIS_COFINS);
    ASSERT_TRUE(dm.cdsParams.DT_FIM_ABAT_ICMS_BC_PIS_COFINS);
    VerificarJanelaExclusaoIcms(dm, Run().parametros);
    const auto erros = Erros("C170");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("DT_INI_ABAT_ICMS_BC_PIS_COFINS"), std::string::npos) << erros[0];
    EXPECT_NE(erros[0].find("31/02/2024"), std::string::npos) << erros[0];
}

// One date in each format. Both ends count as inside the window, the day before the start does
// not, and the check reports nothing.
TEST_F(NotasSaida, DatasDaJanelaNoFormatoBrasileiroOuIso) {
    Param("SPED", "DT_INI_ABAT_ICMS_BC_PIS_COFINS", "15/03/2017");
    Param("SPED", "DT_FIM_ABAT_ICMS_BC_PIS_COFINS", "2030-12-31");
    TdmPrinc& dm = NovaGeracao();
    EXPECT_TRUE(NaJanelaExclusaoIcms(dm.cdsParams, FazerDia(2017, 3, 15)));
    EXPECT_TRUE(NaJanelaExclusaoIcms(dm.cdsParams, FazerDia(2030, 12, 31)));
    EXPECT_FALSE(NaJanelaExclusaoIcms(dm.cdsParams, FazerDia(2017, 3, 14)));
    VerificarJanelaExclusaoIcms(dm, Run().parametros);
    EXPECT_TRUE(dm.cdsErros.empty());
}

}  // namespace
}  // namespace sped::test
