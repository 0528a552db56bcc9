/*
 * Tests for the parameter record: the establishment filter fragment, validation order and
 * messages, the structured refusal, the reactions to field changes, text-to-field conversion,
 * saving to and loading from JSON, and the account mask. DuasFiliais and Validos give a baseline
 * that passes validation. Each case changes only what it checks, on a fresh copy. The saved-file
 * tests share the RegistroSalvo fixture's temporary folder. CamposParametros lists every field
 * with a typed member pointer, and those tests use it to visit every field and to compare values
 * through their text form.
 */
#include "app/Parametros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/DPrinc.h"
#include "app/Filiais.h"

namespace sped {
namespace {

// Establishment 2 copies 1 but has an empty FANTASIA_FI, which validation requires.
TFiliais DuasFiliais() {
    TFiliais f;
    TFilial a;
    a.COD_FI = 1;
    a.NOME_FI = "MATRIZ";
    a.CGC_FI = "11222333000181";
    a.INSC_FI = "123456789";
    a.FANTASIA_FI = "Matriz";
    a.EMISNOTA_FORMA_AGRUP_ITENS_FI = "PRODPAD";
    // Copies every field, so the two differ only in the fields set below.
    TFilial b = a;
    b.COD_FI = 2;
    b.NOME_FI = "FILIAL SEM FANTASIA";
    b.FANTASIA_FI = "";
    f.Definir({a, b});
    return f;
}

// A record that validation accepts against DuasFiliais and kHoje: the whole month of March 2024
// with every required code filled.
TParametros Validos() {
    TParametros p;
    p.FILIAL = 1;
    p.INCID_TRIB = "1";
    p.IND_REG_CUM = "9";
    p.TIPO_ESCRITURACAO = "0";
    p.TIPO_CONTRIB = "1";
    p.APROP_CRED = "1";
    p.DATA_INI = FazerDia(2024, 3, 1);
    p.DATA_FIM = FazerDia(2024, 3, 31);
    return p;
}

// A fixed today keeps the future-period check deterministic. A period starting 16/04/2024 is
// refused, while 01/04 to 30/04, which ends after it, is accepted.
const Dia kHoje = FazerDia(2024, 4, 15);

TEST(FiltroFiliais, UsaAsFiliaisAdicionaisSoQuandoASegundaEstaPreenchida) {
    struct Caso {
        int f2, f3, f4;
        const char* esperado;
    };
    // An empty FILIAL_2 makes the filter a plain equality. Zeros among FILIAL_3 and FILIAL_4 are
    // left out, and the order of the list is kept.
    const Caso casos[] = {
        {0, 0, 0, " FILIAL_SA=1"},
        {0, 5, 7, " FILIAL_SA=1"},  // FILIAL_2 empty: the others are not used
        {3, 0, 0, " FILIAL_SA in (1, 3)"},
        {3, 5, 0, " FILIAL_SA in (1, 3, 5)"},
        {3, 0, 9, " FILIAL_SA in (1, 3, 9)"},
        {3, 5, 9, " FILIAL_SA in (1, 3, 5, 9)"},
    };
    for (const auto& c : casos) {
        TParametros p;
        p.FILIAL = 1;
        p.FILIAL_2 = c.f2;
        p.FILIAL_3 = c.f3;
        p.FILIAL_4 = c.f4;
        EXPECT_EQ(FiltroFiliais(p, "FILIAL_SA"), c.esperado) << c.f2 << "," << c.f3 << "," << c.f4;
    }
}

TEST(ValidarParametros, MensagensNaOrdemDasVerificacoes) {
    const TFiliais filiais = DuasFiliais();
    struct Caso {
        std::function<void(TParametros&)> alterar;
        std::optional<std::string> mensagem;
    };
    // The messages are compared whole, so the cases fix both the text and which check runs first.
    const Caso casos[] = {
        {[](TParametros&) {}, std::nullopt},
        {[](TParametros& p) { p.FILIAL = 7; }, "Filial inválida: o código 7 não está no cadastro de filiais."},
        {[](TParametros& p) {
             p.FILIAL = 2;
             // With both faults present, the establishment's missing fantasy name is the message
             // reported.
             p.INCID_TRIB.clear();  // the establishment is checked first
         },
         "O campo \"Nome Fantasia\" da filial é de preenchimento obrigatório.\n"
         "caso não possua nome de fantasia, preencher com parte da razão social pela qual é conhecida."},
        {[](TParametros& p) { p.INCID_TRIB.clear(); }, "Selecione uma opção no campo \"Incidencia Tributária\" ."},
        {[](TParametros& p) { p.IND_REG_CUM.clear(); }, "Selecione uma opção no campo \"Indicador de crédito\" ."},
        {[](TParametros& p) { p.IND_REG_CUM = "1"; },
         "\"Indicador de crédito\" não suportado.\n"
         "O sistema está preparado para gerar apenas arquivos de Escrituração detalhada pelo Regime de Competência."},
        {[](TParametros& p) { p.IND_REG_CUM = "2"; },
         "\"Indicador de crédito\" não suportado.\n"
         "O sistema está preparado para gerar apenas arquivos de Escrituração detalhada pelo Regime de Competência."},
        // Not a code at all (once cut to its first character it passed as "9").
        {[](TParametros& p) { p.IND_REG_CUM = "91"; },
         "O campo \"Indicador de crédito\" (IND_REG_CUM) não aceita \"91\"; as opções são 1 (regime de caixa), 2 "
         "(regime de competência, consolidada), 9 (regime de competência, detalhada)."},
    };
    // A fresh Validos per case keeps the changes from adding up.
    for (const auto& c : casos) {
        TParametros p = Validos();
        c.alterar(p);
        EXPECT_EQ(ValidarParametros(p, filiais, kHoje), c.mensagem);
    }
}

// Fields with a list of codes take only their codes, the period must be in
// order and within the life of the filing, an amending filing needs the
// receipt of the one it amends.
TEST(ValidarParametros, CodigosPeriodoERecibo) {
    const TFiliais filiais = DuasFiliais();
    // The receipt of the amended filing must be exactly 41 characters.
    const std::string recibo(41, '7');
    struct Caso {
        std::function<void(TParametros&)> alterar;
        const char* trecho;  // nullptr: accepted
    };
    const Caso casos[] = {
        {[](TParametros& p) { p.INCID_TRIB = "7"; }, "\"Incidencia Tributária\" (INCID_TRIB) não aceita \"7\""},
        {[](TParametros& p) { p.INCID_TRIB = "3"; }, nullptr},
        {[](TParametros& p) { p.TIPO_ESCRITURACAO = "5"; }, "(TIPO_ESCRITURACAO) não aceita \"5\"; as opções são 0"},
        {[](TParametros& p) { p.TIPO_ESCRITURACAO.clear(); }, "Selecione uma opção no campo \"Tipo de escrituração\""},
        {[](TParametros& p) { p.APROP_CRED = "x"; }, "(APROP_CRED) não aceita \"x\""},
        {[](TParametros& p) { p.APROP_CRED = "2"; }, nullptr},
        {[](TParametros& p) { p.TIPO_CONTRIB.clear(); }, "(TIPO_CONTRIB)"},
        {[](TParametros& p) { p.GERAR_SAIDAS = "X"; }, "(GERAR_SAIDAS) não aceita \"X\""},
        {[](TParametros& p) { p.IND_NAT_ACAO_REG_1010 = "10"; }, "(IND_NAT_ACAO_REG_1010) não aceita \"10\""},
        {[](TParametros& p) { p.IND_NAT_ACAO_REG_1010 = "19"; }, nullptr},
        {[](TParametros& p) { p.DATA_FIM = FazerDia(2024, 2, 29); },
         "A data inicial do período (01/03/2024) é posterior à data final (29/02/2024)."},
        {[](TParametros& p) {
             // March 2011 is refused and April 2011 accepted, so April 2011 is the earliest
             // allowed month.
             p.DATA_INI = FazerDia(2011, 3, 1);
             p.DATA_FIM = FazerDia(2011, 3, 31);
         },
         "antes de 04/2011"},
        {[](TParametros& p) {
             p.DATA_INI = FazerDia(2011, 4, 1);
             p.DATA_FIM = FazerDia(2011, 4, 30);
         },
         nullptr},
        {[](TParametros& p) {
             p.DATA_INI = FazerDia(2024, 4, 16);
             p.DATA_FIM = FazerDia(2024, 4, 30);
         },
         "depois de hoje (15/04/2024)"},
        {[](TParametros& p) {
             p.DATA_INI = FazerDia(2024, 4, 1);
             p.DATA_FIM = FazerDia(2024, 4, 30);
         },
         nullptr},
        {[](TParametros& p) { p.TIPO_ESCRITURACAO = "1"; }, "informe o número do recibo"},
        {[&](TParametros& p) {
             p.TIPO_ESCRITURACAO = "1";
             // 40 characters: the message states both the actual and the required length.
             p.NUM_REC_ANTERIOR = recibo.substr(1);
         },
         "tem 40 caracteres; o recibo tem 41"},
        {[&](TParametros& p) {
             p.TIPO_ESCRITURACAO = "1";
             p.NUM_REC_ANTERIOR = recibo;
         },
         nullptr},
        // Codes are checked whole and the refusal quotes the whole value.
        {[](TParametros& p) { p.INCID_TRIB = "21"; }, "(INCID_TRIB) não aceita \"21\""},
        {[](TParametros& p) { p.GERAR_SAIDAS = "Nunca"; }, "(GERAR_SAIDAS) não aceita \"Nunca\""},
        {[](TParametros& p) { p.TIPO_CONTRIB = "1.5"; }, "(TIPO_CONTRIB) não aceita \"1.5\""},
        {[](TParametros& p) { p.IND_NAT_ACAO_REG_1010 = "019"; }, "(IND_NAT_ACAO_REG_1010) não aceita \"019\""},
        {[&](TParametros& p) {
             p.TIPO_ESCRITURACAO = "1";
             // 42 characters is caught by the maximum-width check, whose message quotes the value.
             p.NUM_REC_ANTERIOR = recibo + "8";
         },
         "O campo NUM_REC_ANTERIOR aceita no máximo 41 caracteres; \"777777777777777777777777777777777777777778\" tem "
         "42."},
        {[](TParametros& p) { p.COD_RECEITA_M205 = "6912012"; },
         "O campo COD_RECEITA_M205 aceita no máximo 6 caracteres; \"6912012\" tem 7."},
        {[](TParametros& p) { p.REG_1011_CFOP_SAIDA = std::string(198, ',') + "5101"; },
         "REG_1011_CFOP_SAIDA aceita no máximo 200 caracteres"},
        // The non-cumulative regime needs the appropriation method (0110 APROP_CRED).
        {[](TParametros& p) { p.APROP_CRED.clear(); }, "(APROP_CRED): o regime não-cumulativo o exige"},
        {[](TParametros& p) {
             // APROP_CRED is required for INCID_TRIB 1 and 3, but not for 2.
             p.INCID_TRIB = "3";
             p.APROP_CRED.clear();
         },
         "(APROP_CRED)"},
        {[](TParametros& p) {
             p.INCID_TRIB = "2";
             p.APROP_CRED.clear();
         },
         nullptr},
        // One whole month, never part of one: the file declares no special situation.
        {[](TParametros& p) { p.DATA_INI = FazerDia(2024, 3, 15); },
         "O período de 15/03/2024 a 31/03/2024 não é um mês inteiro: a escrituração é mensal, de 01/03/2024 a "
         "31/03/2024."},
        {[](TParametros& p) { p.DATA_FIM = FazerDia(2024, 3, 30); }, "de 01/03/2024 a 30/03/2024 não é um mês inteiro"},
        {[](TParametros& p) { p.DATA_FIM = FazerDia(2024, 4, 30); }, "não é um mês inteiro"},
        {[](TParametros& p) {
             // February 2024 has 29 days, so 01 to 29 is a whole month.
             p.DATA_INI = FazerDia(2024, 2, 1);
             p.DATA_FIM = FazerDia(2024, 2, 29);
         },
         nullptr},
        // Revenue codes of M205/M605: six digits when outgoing invoices give a contribution.
        {[](TParametros& p) {
             // A six-digit revenue code is required only when GERAR_SAIDAS is "S". With "N",
             // "5856" passes.
             p.GERAR_SAIDAS = "S";
             p.COD_RECEITA_M205 = "6912-1";
         },
         "O código de receita COD_RECEITA_M205 \"6912-1\" não tem a forma do código da DCTF: seis dígitos"},
        {[](TParametros& p) {
             p.GERAR_SAIDAS = "S";
             p.COD_RECEITA_M605 = "5856";
         },
         "COD_RECEITA_M605 \"5856\""},
        {[](TParametros& p) {
             p.GERAR_SAIDAS = "N";
             p.COD_RECEITA_M605 = "5856";
         },
         nullptr},
        {[](TParametros& p) {
             p.GERAR_SAIDAS = "S";
             p.COD_RECEITA_M205 = "691201";
             p.COD_RECEITA_M605 = "585601";
         },
         nullptr},
    };
    for (const auto& c : casos) {
        TParametros p = Validos();
        c.alterar(p);
        const auto mensagem = ValidarParametros(p, filiais, kHoje);
        // nullptr means the record must be accepted; otherwise the message must contain the given
        // text.
        if (c.trecho == nullptr) {
            EXPECT_EQ(mensagem, std::nullopt);
        } else {
            // ASSERT ends the test at the first unexpected acceptance, so the remaining cases are
            // not run.
            ASSERT_TRUE(mensagem.has_value()) << c.trecho;
            EXPECT_NE(mensagem->find(c.trecho), std::string::npos) << *mensagem;
        }
    }
}

// What the command line needs to name the option: the field, the value as
// given and the codes it takes.
TEST(ValidarParametros, RecusaNomeiaOCampoEAsOpcoes) {
    const TFiliais filiais = DuasFiliais();
    struct Caso {
        std::function<void(TParametros&)> alterar;
        const char* campo;
        const char* valor;
        const char* opcoes;
    };
    // An empty campo marks a refusal that is not about one field, such as a partial month. FILIAL
    // gives no options.
    const Caso casos[] = {
        {[](TParametros& p) { p.INCID_TRIB.clear(); }, "INCID_TRIB", "", "1|2|3"},
        {[](TParametros& p) { p.INCID_TRIB = "21"; }, "INCID_TRIB", "21", "1|2|3"},
        {[](TParametros& p) { p.IND_REG_CUM = "1"; }, "IND_REG_CUM", "1", "9"},
        {[](TParametros& p) { p.APROP_CRED.clear(); }, "APROP_CRED", "", "1|2"},
        {[](TParametros& p) { p.TIPO_CONTRIB = "x"; }, "TIPO_CONTRIB", "x", "1|2"},
        {[](TParametros& p) { p.FILIAL = 0; }, "FILIAL", "", ""},
        {[](TParametros& p) { p.DATA_INI = FazerDia(2024, 3, 2); }, "", "", ""},
    };
    for (const auto& c : casos) {
        TParametros p = Validos();
        c.alterar(p);
        // ConferirParametros returns the field, the value as given, the codes joined by '|' and
        // the message. The next check requires ValidarParametros to return the same message.
        const auto recusa = ConferirParametros(p, filiais, kHoje);
        ASSERT_TRUE(recusa.has_value()) << c.campo;
        EXPECT_EQ(recusa->campo, c.campo);
        EXPECT_EQ(recusa->valor, c.valor);
        EXPECT_EQ(recusa->opcoes, c.opcoes);
        EXPECT_EQ(ValidarParametros(p, filiais, kHoje), recusa->mensagem);
    }
    // Field names are matched without regard to case, and a field without fixed codes gives an
    // empty list.
    EXPECT_EQ(OpcoesDoCampo("incid_trib"), "1|2|3");
    EXPECT_EQ(OpcoesDoCampo("TIPO_ESCRITURACAO"), "0|1");
    EXPECT_EQ(OpcoesDoCampo("CODCONT_PREV"), "");
}

TEST(Reacoes, FilialPreencheOuLimpaOsCamposDoEstabelecimento) {
    const TFiliais filiais = DuasFiliais();
    TParametros p;
    p.FILIAL = 1;
    // CGC_FI digits 11222333000181 come back formatted as 11.222.333/0001-81.
    AoAlterarFilial(p, filiais);
    EXPECT_EQ(p.CNPJ_FIL, "11.222.333/0001-81");
    EXPECT_EQ(p.INSC_FIL, "123456789");
    EXPECT_EQ(p.FORMA_AGRUP_ITENS, "PRODPAD");
    p.FILIAL = 99;
    // An unknown code clears the three fields instead of keeping the previous establishment's
    // values.
    AoAlterarFilial(p, filiais);
    EXPECT_EQ(p.CNPJ_FIL, "");
    EXPECT_EQ(p.INSC_FIL, "");
    EXPECT_EQ(p.FORMA_AGRUP_ITENS, "");
}

TEST(Reacoes, RegimeCumulativoDesligaAsEntradas) {
    TParametros p;
    p.GERAR_ENTRADAS = "S";
    p.INCID_TRIB = "2";
    // INCID_TRIB "2" turns GERAR_ENTRADAS off, and "1" turns it back on.
    AoAlterarIncidTrib(p);
    EXPECT_EQ(p.GERAR_ENTRADAS, "N");
    p.INCID_TRIB = "1";
    AoAlterarIncidTrib(p);
    EXPECT_EQ(p.GERAR_ENTRADAS, "S");
}

TEST(DefinirCampoTexto, ConverteCadaTipoERecusaNomesEValoresInvalidos) {
    TParametros p;
    // Field names ignore case. Dates are accepted as yyyy-mm-dd or dd/mm/yyyy, and the date-time
    // field as yyyy-mm-dd hh:mm:ss.
    DefinirCampoTexto(p, "filial", "12");
    DefinirCampoTexto(p, "DATA_INI", "2024-03-01");
    DefinirCampoTexto(p, "DATA_FIM", "31/03/2024");
    DefinirCampoTexto(p, "SEPARAR_ARQ_POR_FILIAL", "S");
    DefinirCampoTexto(p, "DT_SETENCA_JUD_REG_1010", "2023-05-04 10:11:12");
    DefinirCampoTexto(p, "INCID_TRIB", "123");  // a code: kept whole for validation to refuse
    EXPECT_EQ(p.FILIAL, 12);
    EXPECT_EQ(p.DATA_INI, FazerDia(2024, 3, 1));
    EXPECT_EQ(p.DATA_FIM, FazerDia(2024, 3, 31));
    EXPECT_TRUE(p.SEPARAR_ARQ_POR_FILIAL);
    EXPECT_EQ(p.DT_SETENCA_JUD_REG_1010, FazerDataHora(FazerDia(2023, 5, 4), 10, 11, 12));
    EXPECT_EQ(p.INCID_TRIB, "123");
    // Free text is cut to its width.
    DefinirCampoTexto(p, "NUM_PROCESSO_REG_1010", std::string(25, '9'));
    EXPECT_EQ(p.NUM_PROCESSO_REG_1010, std::string(20, '9'));
    // Establishment codes: the whole INTEGER range of COD_FI, never a sign.
    DefinirCampoTexto(p, "FILIAL", "2147483647");
    EXPECT_EQ(p.FILIAL, 2147483647);

    EXPECT_THROW(DefinirCampoTexto(p, "NAO_EXISTE", "1"), ErroParametro);
    EXPECT_THROW(DefinirCampoTexto(p, "FILIAL", "-1"), ErroParametro);
    EXPECT_THROW(DefinirCampoTexto(p, "FILIAL", "2147483648"), ErroParametro);
    EXPECT_THROW(DefinirCampoTexto(p, "FILIAL", "um"), ErroParametro);
    EXPECT_THROW(DefinirCampoTexto(p, "DATA_INI", "2024-02-30"), ErroParametro);
    EXPECT_THROW(DefinirCampoTexto(p, "SEPARAR_ARQ_POR_FILIAL", "talvez"), ErroParametro);
}

class RegistroSalvo : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the run's random seed and the test name, so tests in the same run
        // do not share files. TearDown removes it.
        pasta_ = std::filesystem::temp_directory_path() /
                 ("sped-param-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pasta_);
    }
    void TearDown() override { std::filesystem::remove_all(pasta_); }
    std::filesystem::path pasta_;
};

TEST_F(RegistroSalvo, GuardaCadaCampoComSeuTipo) {
    TParametros p;
    // A distinct value in every field, accents and all.
    int n = 0;
    // n counts the fields, so each field gets a value built from its own position.
    for (const auto& campo : CamposParametros()) {
        ++n;
        struct V {
            TParametros& p;
            int n;
            void operator()(std::string TParametros::*m) const { p.*m = ("é" + std::to_string(n)).substr(0, 1); }
            void operator()(int TParametros::*m) const { p.*m = n; }
            // Booleans alternate with the parity of n, dates are 2020-01-01 plus n days, and
            // date-times have n in the day and in the minutes (n % 60).
            void operator()(bool TParametros::*m) const { p.*m = n % 2 == 0; }
            void operator()(Dia TParametros::*m) const { p.*m = FazerDia(2020, 1, 1) + std::chrono::days{n}; }
            void operator()(std::optional<DataHora> TParametros::*m) const {
                p.*m = FazerDataHora(FazerDia(2021, 6, 1) + std::chrono::days{n}, 8, n % 60, 30);
            }
        };
        // std::visit picks the overload that matches the type of the member pointer held in
        // campo.membro.
        std::visit(V{p, n}, campo.membro);
    }
    // A non-ASCII path checks that accented text survives the JSON round trip.
    p.DIR_GERACAO = "/tmp/saída com acentos";
    p.REG_1011_CFOP_SAIDA = "5101,5102";
    const auto arquivo = pasta_ / "parametros.json";
    SalvarParametros(p, arquivo);

    TParametros lido;
    // Loaded into a new record. Every field is then compared through LerCampoTexto, so all types
    // are checked the same way.
    CarregarParametrosSalvos(lido, arquivo);
    for (const auto& campo : CamposParametros()) {
        if (std::string_view(campo.nome) == "FORMA_AGRUP_ITENS") {
            EXPECT_EQ(lido.FORMA_AGRUP_ITENS, "");  // comes from the establishment, not the file
            continue;
        }
        EXPECT_EQ(LerCampoTexto(lido, campo), LerCampoTexto(p, campo)) << campo.nome;
    }
    EXPECT_EQ(lido.DIR_GERACAO, "/tmp/saída com acentos");
}

TEST_F(RegistroSalvo, ArquivoDanificadoDizQualArquivo) {
    const auto arquivo = pasta_ / "danificado.json";
    // The cases are a cut-off document, an array root, a string for an integer and an unreadable
    // date. Each error must name the file.
    for (const char* conteudo : {"{\"campos\": {\"FILIAL\": ", "[1,2]", "{\"campos\": {\"FILIAL\": \"um\"}}",
                                 "{\"campos\": {\"DATA_INI\": \"ontem\"}}"}) {
        // The same file is overwritten for each case.
        std::ofstream(arquivo, std::ios::trunc) << conteudo;
        TParametros p;
        try {
            CarregarParametrosSalvos(p, arquivo);
            FAIL() << "aceitou " << conteudo;
        } catch (const ErroRegistroSalvo& e) {
            EXPECT_NE(std::string(e.what()).find(arquivo.string()), std::string::npos) << e.what();
        }
    }
}

// Values of the wrong type are refused naming the field, never turned into
// another value (4294967297 or true into establishment 1).
TEST_F(RegistroSalvo, TipoErradoOuForaDaFaixaDizOCampo) {
    const auto arquivo = pasta_ / "tipos.json";
    // Each value has the wrong JSON type or lies outside the field's range, including a quoted
    // number, an exponent and 1 for a boolean. The error must contain "campo " followed by the
    // field name.
    const std::pair<const char*, const char*> casos[] = {
        {"FILIAL", "4294967297"},
        {"FILIAL", "true"},
        {"FILIAL", "1.9"},
        {"FILIAL", "-1"},
        {"FILIAL", "\"1\""},
        {"FILIAL_2", "1e3"},
        {"SEPARAR_ARQ_POR_FILIAL", "1"},
        {"INCID_TRIB", "1"},
        {"DATA_INI", "20240301"},
        {"DIR_GERACAO", "[\"a\"]"},
    };
    for (const auto& [campo, valor] : casos) {
        std::ofstream(arquivo, std::ios::trunc) << "{\"campos\": {\"" << campo << "\": " << valor << "}}";
        TParametros p;
        try {
            CarregarParametrosSalvos(p, arquivo);
            // ADD_FAILURE rather than FAIL, so the remaining cases still run; FILIAL is printed to
            // show what the file turned into.
            ADD_FAILURE() << "aceitou " << campo << "=" << valor << " (FILIAL ficou " << p.FILIAL << ")";
        } catch (const ErroRegistroSalvo& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("campo ") + campo), std::string::npos) << e.what();
        }
    }
    std::ofstream(arquivo, std::ios::trunc)
        << "{\"campos\": {\"FILIAL\": 2147483647, \"FILIAL_2\": 0, \"INCID_TRIB\": \"21\"}}";
    TParametros p;
    CarregarParametrosSalvos(p, arquivo);
    EXPECT_EQ(p.FILIAL, 2147483647);
    // A code is loaded whole, for validation to refuse, never cut to "2".
    EXPECT_EQ(p.INCID_TRIB, "21");
}

TEST(MascaraConta, ParesDeDigitosMaioresQueZero) {
    // The mask is read two digits at a time, and pairs that are "00" or not digits are skipped.
    // For example, "02xx0003" splits into 02, xx, 00 and 03, giving {2, 3}.
    EXPECT_EQ(InterpretarMascaraConta("020203"), (std::vector<int>{2, 2, 3}));
    EXPECT_EQ(InterpretarMascaraConta("01010203"), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(InterpretarMascaraConta("02xx0003"), (std::vector<int>{2, 3}));
    EXPECT_EQ(InterpretarMascaraConta(""), (std::vector<int>{}));
}

}  // namespace
}  // namespace sped
