// Natures of operation (0400), complementary notes (0450) and accounts (0500).
#include "EmpresaTeste.h"

namespace sped::test {
namespace {

// Adds four accounts to the chart, each a case for the 0500 tests: a seven-digit file code (1101),
// a null one (1102), a two-digit one (1103) and an empty one (1104). They share the nature, the
// reference account and the level that every expected 0500 line repeats.
class NaturezasNotasContas : public Bloco0Teste {
protected:
    void SetUp() override {
        Bloco0Teste::SetUp();
        // A null pointer stores a database null, not an empty string, so 1102 and 1104 test two
        // different ways of lacking a file code.
        auto conta = [&](const char* cod, const char* sped, const char* desc) {
            Inserir(banco_.conexao(), "CONTACONTABIL",
                    {{"COD_CC", std::string(cod)},
                     {"DESC_CC", std::string(desc)},
                     {"AS_CC", std::string("A")},
                     {"CODCONTAB_SPED_CC", sped ? db::Value{std::string(sped)} : NULO},
                     {"COD_NATUREZA_CC", std::string("01")},
                     {"COD_CONTA_REF_CC", std::string("1.01.01.01.01")},
                     {"NIVEL_CC", std::int64_t{4}}});
        };
        conta("1101", "1234567", "Caixa");
        conta("1102", nullptr, "Bancos");
        conta("1103", "12", "Aplicações");
        conta("1104", "", "Clientes");
    }
};

// 0400 codes are six zero-padded digits taken per run in the order each exact text is first used.
// The code is shared by all establishments, and the 0400 line is written once under each
// establishment that uses it.
TEST_F(NaturezasNotasContas, NaturezaGanhaCodigoNaOrdemDoPrimeiroUso) {
    NovaGeracao();
    Estabelecimento(1);
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "Venda de produção", "NF 1"), "000001");
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "Venda de produção", "NF 2"), "000001");
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "Remessa para industrialização", "NF 3"), "000002");
    // Another establishment keeps the code and gets the same 0400 under its
    // own 0140, once.
    Estabelecimento(2);
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "Venda de produção", "NF 4"), "000001");
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "Venda de produção", "NF 6"), "000001");
    // Exact text: another spelling is another nature.
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "VENDA DE PRODUÇÃO", "NF 5"), "000003");
    // A nature first met in establishment 2 and then used by 1 keeps its code.
    NaFilial(1);
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "VENDA DE PRODUÇÃO", "NF 7"), "000003");
    // File order groups lines by establishment, not by the time they were written. Establishment
    // 1's 000003 is written last but sits in 1's group, before the second 0140.
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"0140", "0400", "0400", "0400", "0140", "0400", "0400"}));
    EXPECT_EQ(Linhas("0400"), (std::vector<std::string>{
                                  "|0400|000001|Venda de produção|", "|0400|000002|Remessa para industrialização|",
                                  "|0400|000003|VENDA DE PRODUÇÃO|", "|0400|000001|Venda de produção|",
                                  "|0400|000003|VENDA DE PRODUÇÃO|"}));
    EXPECT_TRUE(dm_->cdsErros.empty());

    // Codes start again in a new run.
    NovaGeracao();
    NaFilial(1);
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "Remessa para industrialização", "NF 3"), "000001");
}

// A 0140 written while a document of establishment 1 is being written goes
// under its own establishment; the document's next lines stay under 1.
TEST_F(NaturezasNotasContas, Reg0140NaoLevaAsLinhasSeguintesParaSuaFilial) {
    // GerarReg0140 may write another establishment's 0140 in the middle of a document. The current
    // establishment stays 1, so the next 0400 still goes into 1's group.
    NovaGeracao();
    Estabelecimento(1);
    GerarReg0140(*dm_, Run(), 2);
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "Venda de produção", "NF 1"), "000001");
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"0140", "0400", "0140"}));
    // 21 characters are "|0140|", the 14 digits of the CNPJ and the closing bar; 11222333000262 is
    // establishment 2's CNPJ.
    EXPECT_EQ(Linhas("0140").at(1).substr(0, 21), "|0140|11222333000262|");
}

// A line kept per establishment and written with none current is refused,
// not filed under an establishment by chance; a line of the whole file needs none.
TEST_F(NaturezasNotasContas, LinhaDeEstabelecimentoSemEstabelecimentoERecusada) {
    // No Estabelecimento or NaFilial call here, so no establishment is current.
    NovaGeracao();
    EXPECT_THROW(GerarReg0400(*dm_, Run(), "Venda de produção", "NF 1"), std::logic_error);
    // M001 is built by hand and written straight through Gravar; it is accepted with no
    // establishment.
    TRegistroEFD m001;
    AtribuirValor(m001, "REG", "M001");
    AtribuirValor(m001, "IND_MOV", "1");
    Run().Gravar(m001);
    EXPECT_EQ(Codigos(), std::vector<std::string>{"M001"});
}

// An empty nature returns an empty code and writes nothing. It gives one message per document: NF
// 12 twice yields a single message.
TEST_F(NaturezasNotasContas, NaturezaVaziaDaMensagemPorDocumentoESemCodigo) {
    NovaGeracao();
    NaFilial(1);
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "", "NF 12"), "");
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "", "NF 12"), "");
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "", "NF 13"), "");
    EXPECT_EQ(Erros("0400"), (std::vector<std::string>{"Natureza da operação inválida para o docto \"NF 12\" .",
                                                       "Natureza da operação inválida para o docto \"NF 13\" ."}));
    EXPECT_TRUE(Linhas("0400").empty());
    // The counter was not touched.
    EXPECT_EQ(GerarReg0400(*dm_, Run(), "Venda", "NF 14"), "000001");
}

// texto is the note as given; txt is the text expected in the 0450 line.
struct CasoNota {
    const char* texto;
    const char* txt;
};

// Every call takes the next number, even the empty text, which ends as "|0450|000011||". A bar
// becomes a slash, tabs, CR, LF and control bytes become blanks, runs of blanks shrink to one, and
// the ends are trimmed.
TEST_F(NaturezasNotasContas, NotaLimpaENumeradaACadaChamada) {
    const CasoNota casos[] = {
        {"A|B", "A/B"},
        {"linha um\r\nlinha dois", "linha um linha dois"},
        {"  muitos     brancos   aqui ", "muitos brancos aqui"},
        {"fim com quebra\r\n", "fim com quebra"},
        {"a \r\n b", "a b"},
        {"\r\n\r\ncomeço", "começo"},
        {"tab\taqui", "tab aqui"},
        {"só\nLF", "só LF"},
        {"só\rCR", "só CR"},
        {"a\t\n\x01z", "a z"},
        {"", ""},
    };
    NovaGeracao();
    Estabelecimento(1);
    int n = 0;
    for (const auto& caso : casos) {
        // Seven bytes hold the six digits of %06d plus the terminator.
        char esperado[7];
        std::snprintf(esperado, sizeof esperado, "%06d", ++n);
        EXPECT_EQ(GerarReg0450(*dm_, Run(), caso.texto), esperado);
    }
    const auto linhas = Linhas("0450");
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        char esperado[64];
        std::snprintf(esperado, sizeof esperado, "|0450|%06zu|%s|", i + 1, casos[i].txt);
        EXPECT_EQ(linhas[i], esperado) << casos[i].texto;
    }
}

// Unlike 0400, equal texts are not merged: each call gives a new code and a new line.
TEST_F(NaturezasNotasContas, TextosIguaisDaoNotasDistintas) {
    NovaGeracao();
    Estabelecimento(1);
    for (const char* esperado : {"000001", "000002", "000003"})
        EXPECT_EQ(GerarReg0450(*dm_, Run(), "Pedido 12"), esperado);
    EXPECT_EQ(Linhas("0450"), (std::vector<std::string>{"|0450|000001|Pedido 12|", "|0450|000002|Pedido 12|",
                                                        "|0450|000003|Pedido 12|"}));
}

// formatado and mascara are copied into the installation; codCta is the code GerarReg0500 must
// return; escreve says whether a 0500 line is expected.
struct CasoConta {
    const char* contaErp;
    bool formatado;
    std::vector<int> mascara;
    const char* codCta;
    bool escreve;
};

TEST_F(NaturezasNotasContas, ContaPeloCodigoSpedEPelaMascara) {
    const CasoConta casos[] = {
        {"1101", false, {1, 1, 2, 3}, "1234567", true},  // the switch is off: the mask is not used
        {"1101", true, {1, 1, 2, 3}, "1.2.34.567", true},
        {"1101", true, {2, 5}, "12.34567", true},
        {"1101", true, {}, "1234567", true},          // no segments: unchanged
        {"1103", true, {1, 1, 2, 3}, "1.2..", true},  // shorter than the mask
        {"1102", false, {}, "1102", true},            // no file code: the ERP's
        {"1102", true, {2, 2}, "11.02", true},
        {"1104", false, {}, "1104", true},            // an empty file code too
        {"9999", true, {1, 1, 2, 3}, "9999", false},  // not in the chart: reported below
        {"", true, {1, 1, 2, 3}, "", false},
    };
    for (const auto& caso : casos) {
        dm_->instalacao.codContabFormatado = caso.formatado;
        dm_->instalacao.mascaraConta = caso.mascara;
        // Each case gets its own run, so Linhas("0500") sees only that case's line. No
        // establishment is set, and 0500 is written anyway.
        NovaGeracao();
        EXPECT_EQ(GerarReg0500(*dm_, Run(), caso.contaErp, "NF 1"), caso.codCta) << caso.contaErp;
        const auto linhas = Linhas("0500");
        if (caso.escreve) {
            ASSERT_EQ(linhas.size(), 1u) << caso.contaErp;
            const std::string desc = caso.contaErp == std::string("1101")   ? "Caixa"
                                     : caso.contaErp == std::string("1102") ? "Bancos"
                                     : caso.contaErp == std::string("1103") ? "Aplicações"
                                                                            : "Clientes";
            EXPECT_EQ(linhas[0], "|0500|01032024|01|A|4|" + std::string(caso.codCta) + "|" + desc + "|1.01.01.01.01||");
        } else {
            EXPECT_TRUE(linhas.empty()) << caso.contaErp;
        }
        // Only an account missing from the chart reports an error; an empty account writes nothing
        // and reports nothing.
        EXPECT_EQ(dm_->cdsErros.empty(), caso.escreve || *caso.contaErp == '\0') << caso.contaErp;
    }
}

// A code missing from the chart is returned unchanged and writes no 0500. The message comes once
// per document: two calls for NF 10 give one message.
TEST_F(NaturezasNotasContas, ContaForaDoPlanoMantemCodigoEApareceNoRelatorioPorDocumento) {
    NovaGeracao();
    Estabelecimento(1);
    EXPECT_EQ(GerarReg0500(*dm_, Run(), "9999", "NF 10"), "9999");
    EXPECT_EQ(GerarReg0500(*dm_, Run(), "9999", "NF 10"), "9999");  // a second line of the document
    EXPECT_EQ(GerarReg0500(*dm_, Run(), "9999", "NF 11"), "9999");
    EXPECT_TRUE(Linhas("0500").empty());
    EXPECT_EQ(Erros("0500"),
              (std::vector<std::string>{
                  "Conta contábil \"9999\" não está no plano de contas (CONTACONTABIL); o documento NF 10 a usa sem "
                  "registro 0500.",
                  "Conta contábil \"9999\" não está no plano de contas (CONTACONTABIL); o documento NF 11 a usa sem "
                  "registro 0500."}));
}

// An account is written once per run, whatever the establishment, and its 0500 lines come after
// all the establishment groups. The four-digit 1102 under {1,1,2,3} gives 1.1.02 with an empty
// last segment.
TEST_F(NaturezasNotasContas, UmaContaPorGeracaoDepoisDasFiliais) {
    dm_->instalacao.codContabFormatado = true;
    dm_->instalacao.mascaraConta = {1, 1, 2, 3};
    NovaGeracao();
    Estabelecimento(2);
    EXPECT_EQ(GerarReg0500(*dm_, Run(), "1101", "NF 1"), "1.2.34.567");
    Estabelecimento(1);
    EXPECT_EQ(GerarReg0500(*dm_, Run(), "1101", "NF 1"), "1.2.34.567");
    EXPECT_EQ(GerarReg0500(*dm_, Run(), "1102", "NF 1"), "1.1.02.");
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"0140", "0140", "0500", "0500"}));
}

// The switch and the mask are read from PARAM rows when the data module is created. The result on
// 1101's file code 1234567 is 1.2.34567.
TEST_F(NaturezasNotasContas, MascaraLidaDaInstalacao) {
    Inserir(banco_.conexao(), "PARAM",
            {{"GRUPO_PA", std::string("SPED")},
             {"PARAM_PA", std::string("COD_CONTAB_FORMATADO")},
             {"VALOR_PA", std::string("S")}});
    Inserir(banco_.conexao(), "PARAM",
            {{"GRUPO_PA", std::string("CONTA_CONTABIL")},
             {"PARAM_PA", std::string("FORMATO")},
             {"VALOR_PA", std::string("0101xx0005")}});
    // A data module of its own is built on a new connection, not the fixture's dm_, so the
    // installation comes from the rows just inserted.
    auto dm = CriarDataModule(db::Connection::open(banco_.configuracao()),
                              {{}, std::nullopt, std::nullopt, FazerDia(2024, 4, 10)});
    // FILIAL is set before PrepararGeracao, which prepares the run for establishment 1.
    dm->cdsParams.FILIAL = 1;
    const auto run = PrepararGeracao(*dm);
    EXPECT_EQ(GerarReg0500(*dm, *run, "1101", "NF 1"), "1.2.34567");
}

}  // namespace
}  // namespace sped::test
