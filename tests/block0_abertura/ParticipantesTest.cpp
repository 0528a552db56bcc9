// Participants (0150): the code, the master data of each kind, the clean-up
// of documents, the installation code rules, and one query per participant
// and run.
#include "EmpresaTeste.h"

namespace sped::test {
namespace {

// Each party inserted here is a case for the tests below. Supplier 45 has a formatted CNPJ and an
// IE of ISENTO, supplier 46 a formatted CPF, outsourced 4 a plain CPF with ISENTO, outsourced 5 a
// formatted CPF, and customer 12 a document of five digits.
class Participantes : public Bloco0Teste {
protected:
    void SetUp() override {
        Bloco0Teste::SetUp();
        // 030 is the PAIS code that CriarEmpresa maps to 1058, the value written in the country
        // field.
        const std::string br = "030";
        // Customers: CNPJ and exempt IE; city looked up by name; formatted
        // CNPJ and "isento" in lower case; foreign; no country; unknown code
        // that is literally Brazil's; a city that does not exist.
        InserirCliente(banco_, 5, std::string("11222333000262"), std::string("ISENTO"), br, NULO,
                       std::string("SÃO PAULO"));
        // The municipality has blanks around it and the line shows 12345, so it is trimmed. The
        // lower-case "isento" is not dropped as ISENTO is.
        InserirCliente(banco_, 6, std::string("11.222.333/0001-81"), std::string("isento"), br, std::string(" 12345 "),
                       std::string("CAMPINAS"));
        // Country 249 maps to 2496; a foreign customer keeps its municipality but loses its CNPJ
        // and IE.
        InserirCliente(banco_, 7, std::string("11222333000181"), std::string("123"), std::string("249"),
                       std::string("9999999"), NULO);
        InserirCliente(banco_, 8, std::string("11144477735"), std::string("123"), NULO, std::string("3550308"), NULO);
        // 1058 is not a COD_PA in PAIS, so it is written as it is. The CNPJ and IE stay in the
        // line.
        InserirCliente(banco_, 9, std::string("11222333000181"), std::string("456"), std::string("1058"),
                       std::string("3550308"), NULO);
        // A blank municipality and a city name missing from CIDADE leave the municipality empty;
        // with no IE the field is empty too.
        InserirCliente(banco_, 11, std::string("11144477735"), NULO, br, std::string("   "),
                       std::string("CIDADE NENHUMA"));
        db::Connection& con = banco_.conexao();
        Inserir(con, "FORNECEDOR",
                {{"CODIGO", std::int64_t{45}},
                 {"NOME", std::string("Fornecedor Ltda")},
                 {"CNPJ_FO", std::string("44.555.666/0001-77")},
                 {"INSCRESTADUAL", std::string("ISENTO")},
                 {"PAIS_FO", br},
                 {"CODMUNICIPIO_FO", std::string("3509502")},
                 {"RUA", std::string("Rua F")},
                 {"ENDER_NUMERO_FO", std::string("5")},
                 {"ENDER_COMPL_FO", std::string("")},
                 {"BAIRRO", std::string("Industrial")},
                 {"UF", std::string("SP")}});
        Inserir(con, "FORNECEDOR",
                {{"CODIGO", std::int64_t{46}},
                 {"NOME", std::string("Fornecedor Pessoa")},
                 {"CNPJ_FO", std::string("111.444.777-35")},
                 {"PAIS_FO", br},
                 {"CODMUNICIPIO_FO", std::string("3509502")}});
        Inserir(con, "REPRESENTANTE",
                {{"COD_RE", std::int64_t{3}},
                 {"NOME_RE", std::string("Representações Silva")},
                 {"CNPJ_RE", std::string("55666777000188")},
                 {"INSC_RE", std::string("77")},
                 {"PAIS_RE", br},
                 {"CODMUNICIPIO_RE", std::string("3550308")},
                 {"RUA_RE", std::string("Rua R")},
                 {"ENDER_NUMERO_RE", std::string("3")},
                 {"ENDER_COMPL_RE", std::string("fundos")},
                 {"BAIRRO_RE", std::string("Lapa")},
                 {"UF_RE", std::string("SP")}});
        Inserir(con, "TERCEIRIZADO",
                {{"COD_BA", std::int64_t{4}},
                 {"NOME_BA", std::string("Facção Ana")},
                 {"CNPJ_BA", std::string("22255588846")},
                 {"INSC_BA", std::string("ISENTO")},
                 {"PAIS_BA", br},
                 {"CODMUNICIPIO_BA", std::string("3509502")},
                 {"RUA_BA", std::string("Rua T")},
                 {"ENDER_NUMERO_BA", std::string("4")},
                 {"ENDER_COMPL_BA", std::string("")},
                 {"BAIRRO_BA", std::string("Jardim")},
                 {"UF_BA", std::string("SP")}});
        Inserir(con, "TERCEIRIZADO",
                {{"COD_BA", std::int64_t{5}},
                 {"NOME_BA", std::string("Facção Bia")},
                 {"CNPJ_BA", std::string("222.555.888-46")},
                 {"PAIS_BA", br},
                 {"CODMUNICIPIO_BA", std::string("3509502")}});
        InserirCliente(banco_, 12, std::string("12.345"), NULO, br, std::string("3550308"), NULO);
    }

    // Sets the installation code and a 28-day period (start plus 27 days). It then opens a new run
    // on establishment 1. The parameters must be set first, since NovaGeracao takes them as they
    // are at that moment.
    void Iniciar(const char* instalacao = "", Dia inicio = FazerDia(2024, 3, 1)) {
        dm_->instalacao.codContabilidade = instalacao;
        dm_->cdsParams.DATA_INI = inicio;
        dm_->cdsParams.DATA_FIM = inicio + std::chrono::days{27};
        NovaGeracao();
        Estabelecimento(1);
    }
};

struct CasoParticipante {
    const char* tipo;
    int codigo;
    const char* codPart;
    const char* linha;
};

// Field order after the code: name, country, CNPJ, CPF, IE, municipality, SUFRAMA, street, number,
// complement, district. The code is the kind letter and six zero-padded digits. Customer 5's
// municipality is found by its city name: "SÃO PAULO" gives 3550308.
TEST_F(Participantes, CadastroDeCadaTipo) {
    const CasoParticipante casos[] = {
        // "ISENTO" goes; the municipality comes from the city table.
        {"C", 5, "C000005", "|0150|C000005|Cliente 5|1058|11222333000262|||3550308|SUF1|Rua A|10|Sala 2|Centro|"},
        // A formatted number is reduced to its digits, for every kind: 14 are a CNPJ.
        {"C", 6, "C000006", "|0150|C000006|Cliente 6|1058|11222333000181||isento|12345|SUF1|Rua A|10|Sala 2|Centro|"},
        // Foreign: no CNPJ and no IE.
        {"C", 7, "C000007", "|0150|C000007|Cliente 7|2496||||9999999|SUF1|Rua A|10|Sala 2|Centro|"},
        // No country at all counts as foreign; the CPF stays.
        {"C", 8, "C000008", "|0150|C000008|Cliente 8|||11144477735||3550308|SUF1|Rua A|10|Sala 2|Centro|"},
        // A code missing from the country table is written as it is.
        {"C", 9, "C000009", "|0150|C000009|Cliente 9|1058|11222333000181||456|3550308|SUF1|Rua A|10|Sala 2|Centro|"},
        // Blank municipality and an unknown city: empty.
        {"C", 11, "C000011", "|0150|C000011|Cliente 11|1058||11144477735|||SUF1|Rua A|10|Sala 2|Centro|"},
        // A supplier's number is reduced to its digits first.
        {"F", 45, "F000045", "|0150|F000045|Fornecedor Ltda|1058|44555666000177|||3509502||Rua F|5||Industrial|"},
        {"F", 46, "F000046", "|0150|F000046|Fornecedor Pessoa|1058||11144477735||3509502||||||"},
        {"R", 3, "R000003", "|0150|R000003|Representações Silva|1058|55666777000188||77|3550308||Rua R|3|fundos|Lapa|"},
        {"T", 4, "T000004", "|0150|T000004|Facção Ana|1058||22255588846||3509502||Rua T|4||Jardim|"},
        // An outsourced party's formatted CPF (14 characters) is a CPF.
        {"T", 5, "T000005", "|0150|T000005|Facção Bia|1058||22255588846||3509502||||||"},
        // The company itself: the declared establishment.
        {"P", 0, "P000000",
         "|0150|P000000|Tecelagem São João Ltda|1058|11222333000181||110042490114|3550308||Rua das Flores|100|"
         "Galpão 2|Brás|"},
    };
    Iniciar();
    for (const auto& caso : casos) {
        EXPECT_EQ(GerarReg0150(*dm_, Run(), caso.tipo, caso.codigo, "NF 1"), caso.codPart);
    }
    const auto linhas = Linhas("0150");
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (std::size_t i = 0; i < linhas.size(); ++i) EXPECT_EQ(linhas[i], casos[i].linha) << casos[i].codPart;
    EXPECT_TRUE(dm_->cdsErros.empty());
}

// tabela is the table named in the not-found message for each kind letter.
struct CasoNaoLocalizado {
    const char* tipo;
    const char* tabela;
};

// A missing party still gets its code, but writes no line. It gives two messages: one that the
// record was not found, one that the 0150 is invalid.
TEST_F(Participantes, NaoLocalizadoDaDuasMensagensENenhumRegistro) {
    const CasoNaoLocalizado casos[] = {
        {"C", "CLIENTE"}, {"F", "FORNECEDOR"}, {"R", "REPRESENTANTE"}, {"T", "TERCEIRIZADO"}};
    Iniciar();
    for (const auto& caso : casos) {
        // Errors are cleared in each round so Erros compares only that kind's two messages.
        dm_->cdsErros.Limpar();
        const std::string codPart = std::string(caso.tipo) + "001234";
        EXPECT_EQ(GerarReg0150(*dm_, Run(), caso.tipo, 1234, "NF 77 serie 1"), codPart);
        EXPECT_EQ(Erros("0150"),
                  (std::vector<std::string>{
                      std::string("Registro não localizado para o código \"1234\" na tabela ") + caso.tabela +
                          ". Origem = NF 77 serie 1",
                      "Tamanho do registro 0150 inválido para o codigo \"" + codPart + "\". Origem = NF 77 serie 1"}));
    }
    EXPECT_TRUE(Linhas("0150").empty());
}

// Four messages are the two for NF 1 and the two for NF 2; repeating NF 2 adds none.
TEST_F(Participantes, NaoLocalizadoEhAvisadoParaCadaDocumento) {
    Iniciar();
    GerarReg0150(*dm_, Run(), "C", 1234, "NF 1");
    GerarReg0150(*dm_, Run(), "C", 1234, "NF 2");
    GerarReg0150(*dm_, Run(), "C", 1234, "NF 2");
    EXPECT_EQ(Erros("0150").size(), 4u);
}

// "12.345" has five digits, so CNPJ and CPF are both left empty and the line is still written. It
// is written once, and there is a single message even with two documents.
TEST_F(Participantes, DocumentoSemOnzeNemQuatorzeDigitosVaiAoRelatorio) {
    Iniciar();
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "C", 12, "NF 1"), "C000012");
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "C", 12, "NF 2"), "C000012");
    EXPECT_EQ(Linhas("0150"),
              (std::vector<std::string>{"|0150|C000012|Cliente 12|1058||||3550308|SUF1|Rua A|10|Sala 2|Centro|"}));
    EXPECT_EQ(Erros("0150"), (std::vector<std::string>{"Participante C000012 (tabela CLIENTE, código 12): CNPJ/CPF "
                                                       "\"12.345\" não tem 14 nem 11 dígitos; o participante foi "
                                                       "escrito sem ele."}));
}

// Names and addresses with "|", line breaks, tabs and undefined bytes keep
// the register's 13 fields on one line.
TEST_F(Participantes, TextoHostilNaoQuebraORegistro) {
    // The null byte is added as a char because a literal would end the string there.
    const std::string hostil = std::string("A|B\r\nC\tD\x81") + '\0' + "E\x7F'; --";
    Inserir(banco_.conexao(), "CLIENTE",
            {{"COD_CL", std::int64_t{66}},
             {"NOME_CL", hostil},
             {"CGC_CL", std::string("11222333000181\r\n")},
             {"INSC_CL", std::string("1|2")},
             {"PAIS_CL", std::string("030")},
             {"CODMUNICIPIO_CL", std::string("3550308")},
             {"RUA_CL", hostil},
             {"ENDER_NUMERO_CL", std::string("\n")},
             {"ENDER_COMPL_CL", hostil},
             {"BAIRRO_CL", hostil},
             {"UF_CL", std::string("SP")}});
    Iniciar();
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "C", 66, "NF 1"), "C000066");
    // The expected text traces the cleaning: a bar becomes a slash, CR and LF each become a blank
    // (two blanks, not merged as in 0450), a tab becomes a blank, and the bytes 0x81, 0x00 and
    // 0x7F are dropped. "1|2" gives 1/2, the trailing CRLF leaves the CNPJ's digits, and the
    // number made of a lone LF becomes empty.
    const std::string limpo = "A/B  C DE'; --";
    EXPECT_EQ(Linhas("0150"),
              (std::vector<std::string>{"|0150|C000066|" + limpo + "|1058|11222333000181||1/2|3550308||" + limpo +
                                        "||" + limpo + "|" + limpo + "|"}));
}

// An unknown letter, lower-case c included, still builds a code. It skips the not-found lookup and
// gives only the size message.
TEST_F(Participantes, TipoDesconhecidoSoDaAMensagemDeTamanho) {
    Iniciar();
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "X", 12, "NF 9"), "X000012");
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "c", 5, "NF 9"), "c000005");  // letters are compared exactly
    EXPECT_EQ(Erros("0150"), (std::vector<std::string>{"Tamanho do registro 0150 inválido para o codigo \"X000012\". "
                                                       "Origem = NF 9",
                                                       "Tamanho do registro 0150 inválido para o codigo \"c000005\". "
                                                       "Origem = NF 9"}));
    EXPECT_TRUE(Linhas("0150").empty());
}

// One 0150 per party and establishment: the second calls under establishment 1 write nothing.
// NaFilial(1) makes 1 current again, and its lines join 1's group, which comes first in the file.
TEST_F(Participantes, UmRegistroPorParticipanteEFilial) {
    Iniciar();
    GerarReg0150(*dm_, Run(), "C", 5, "NF 1");
    GerarReg0150(*dm_, Run(), "C", 5, "NF 2");
    Estabelecimento(2);
    GerarReg0150(*dm_, Run(), "C", 5, "NF 3");
    GerarReg0150(*dm_, Run(), "F", 45, "NF 3");
    NaFilial(1);  // as the invoice producers do for each document
    GerarReg0150(*dm_, Run(), "C", 5, "NF 4");
    GerarReg0150(*dm_, Run(), "F", 45, "NF 4");
    // Establishment 1's group first (C5, F45), then establishment 2's.
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"0140", "0150", "0150", "0140", "0150", "0150"}));
    const auto linhas = Linhas("0150");
    EXPECT_EQ(linhas[0].substr(0, 14), "|0150|C000005|");
    EXPECT_EQ(linhas[1].substr(0, 14), "|0150|F000045|");
    EXPECT_EQ(linhas[2].substr(0, 14), "|0150|C000005|");
    EXPECT_EQ(linhas[3].substr(0, 14), "|0150|F000045|");
}

// Parties are kept in memory for the run once read. After their rows are deleted, both codes still
// come back with no errors, and establishment 2's lines match 1's.
TEST_F(Participantes, ParticipanteRepetidoNaoConsultaOBancoDeNovo) {
    Iniciar();
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "C", 5, "NF 1"), "C000005");
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "T", 4, "NF 1"), "T000004");

    // Were they read again, they would now be missing.
    banco_.executar("delete from CLIENTE where COD_CL = 5; delete from TERCEIRIZADO where COD_BA = 4;");
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "C", 5, "NF 2"), "C000005");
    Estabelecimento(2);
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "C", 5, "NF 3"), "C000005");
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "T", 4, "NF 3"), "T000004");
    EXPECT_TRUE(dm_->cdsErros.empty());
    // Still one register under each establishment, the second from memory.
    const auto linhas = Linhas("0150");
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[2], linhas[0]);
    EXPECT_EQ(linhas[3], linhas[1]);

    // A new run reads them again.
    NovaGeracao();
    Estabelecimento(1);
    GerarReg0150(*dm_, Run(), "C", 5, "NF 4");
    EXPECT_EQ(Erros("0150").size(), 2u);
    EXPECT_TRUE(Linhas("0150").empty());
}

struct CasoInstalacao {
    const char* instalacao;
    Dia inicio;
    const char* tipo;
    int codigo;
    const char* codPart;
};

// The code comes from the document for the installation codes listed, from the cut-over dates
// shown on. Before 2012, CNPJ 11222333000262 gives the root 11222333 and 02 from its branch
// digits, making 1122233302; CPF 22255588846 gives its first ten characters, 2225558884. Later it
// is the whole CNPJ or CPF. A party with no document left, and any other installation, keep the
// letter code.
TEST_F(Participantes, CodigoPeloDocumentoNasInstalacoesQueOUsam) {
    const Dia antes2012 = FazerDia(2011, 12, 1);
    const Dia em2012 = FazerDia(2012, 1, 1);
    const CasoInstalacao casos[] = {
        // Until 2011: CNPJ root and the last two digits of the branch; the
        // first ten characters of anything else.
        {"TREVANI", antes2012, "C", 5, "1122233302"},
        {"TREVANI", antes2012, "T", 4, "2225558884"},
        {"TREVANI", antes2012, "C", 6, "1122233301"},  // a formatted CNPJ counts by its digits
        {"TREVANI", antes2012, "C", 7, "C000007"},     // foreign, no document left
        {"TREVANI", antes2012, "P", 0, "1122233301"},
        // From 2012: the whole CNPJ, else the CPF.
        {"TREVANI", em2012, "C", 5, "11222333000262"},
        {"TREVANI", em2012, "F", 46, "11144477735"},
        {"TREVANI", em2012, "C", 7, "C000007"},
        {"QUARDELO", FazerDia(2016, 9, 30), "C", 5, "C000005"},
        {"QUARDELO", FazerDia(2016, 10, 1), "C", 5, "11222333000262"},
        {"VIRSO", FazerDia(2017, 8, 31), "F", 45, "F000045"},
        {"VIRSO", FazerDia(2017, 9, 1), "F", 45, "44555666000177"},
        {"OUTRA", FazerDia(2024, 3, 1), "C", 5, "C000005"},
        {"", FazerDia(2024, 3, 1), "C", 5, "C000005"},
    };
    for (const auto& caso : casos) {
        // Each case opens a new run, whose error list starts empty, so the checks below see only
        // that case.
        Iniciar(caso.instalacao, caso.inicio);
        const std::string rotulo = std::string(caso.instalacao) + " " + FormatarData(caso.inicio) + " " + caso.tipo;
        EXPECT_EQ(GerarReg0150(*dm_, Run(), caso.tipo, caso.codigo, "NF 1"), caso.codPart) << rotulo;
        const auto linhas = Linhas("0150");
        ASSERT_EQ(linhas.size(), 1u) << rotulo;
        // The prefix length is "|0150|" (6 characters), the code, and one bar.
        EXPECT_EQ(linhas[0].substr(0, 7 + std::string(caso.codPart).size()), std::string("|0150|") + caso.codPart + "|")
            << rotulo;
        EXPECT_TRUE(dm_->cdsErros.empty()) << rotulo;
    }
}

// Under document codes, customer 5 and supplier 47 share a CNPJ, so they have one code and one
// line. The line keeps the data of the first one written, the customer.
TEST_F(Participantes, ClienteEFornecedorComOMesmoCnpjSaoUmSoParticipante) {
    Inserir(banco_.conexao(), "FORNECEDOR",
            {{"CODIGO", std::int64_t{47}},
             {"NOME", std::string("Mesmo CNPJ")},
             {"CNPJ_FO", std::string("11222333000262")},
             {"PAIS_FO", std::string("030")}});
    Iniciar("TREVANI", FazerDia(2020, 1, 1));
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "C", 5, "NF 1"), "11222333000262");
    EXPECT_EQ(GerarReg0150(*dm_, Run(), "F", 47, "NF 2"), "11222333000262");
    const auto linhas = Linhas("0150");
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].substr(0, 31), "|0150|11222333000262|Cliente 5|");
}

// Under document codes, a missing party gives only the not-found message and falls back to the
// letter code.
TEST_F(Participantes, NaoLocalizadoNasInstalacoesQueUsamODocumentoDaSoUmaMensagem) {
    const CasoInstalacao casos[] = {
        {"TREVANI", FazerDia(2011, 1, 1), "C", 1234, "C001234"},
        {"TREVANI", FazerDia(2015, 1, 1), "F", 1234, "F001234"},
        {"QUARDELO", FazerDia(2016, 10, 1), "R", 1234, "R001234"},
        {"VIRSO", FazerDia(2017, 9, 1), "T", 1234, "T001234"},
    };
    for (const auto& caso : casos) {
        Iniciar(caso.instalacao, caso.inicio);
        EXPECT_EQ(GerarReg0150(*dm_, Run(), caso.tipo, caso.codigo, "NF 8"), caso.codPart) << caso.instalacao;
        const auto erros = Erros("0150");
        ASSERT_EQ(erros.size(), 1u) << caso.instalacao;
        EXPECT_EQ(erros[0].rfind("Registro não localizado para o código \"1234\" na tabela ", 0), 0u) << erros[0];
        EXPECT_TRUE(Linhas("0150").empty()) << caso.instalacao;
    }
}

}  // namespace
}  // namespace sped::test
