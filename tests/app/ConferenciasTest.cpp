// What is said to the operator before and after a run: the database's
// failures in Portuguese, the folder that cannot take the file, the last
// run's problems kept for the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BancoTeste.h"
#include "app/Inicializacao.h"
#include "app/PastaSaida.h"
#include "app/UltimaGeracao.h"
#include "framework/ListaErros.h"
#include "support/Codificacao.h"

namespace sped {
namespace {

// Each case pairs a database location and an engine message with a fragment that the explanation
// must contain. When the location carries a server prefix, the text names only the path and says
// the file is missing on the server. When a server holds the file, the explanation suggests the
// localhost: form.
TEST(ExplicarFalhaBanco, MensagensDoFirebirdEmPortuguesComOCaminho) {
    struct Caso {
        const char* local;
        const char* mensagem;  // as the engine gives it
        const char* trecho;    // nullptr: the message comes back as it was
    };
    const Caso casos[] = {
        {"/dados/erp.fdb",
         "Não foi possível abrir o banco de dados \"/dados/erp.fdb\": I/O error during \"open\" operation for file "
         "\"/dados/erp.fdb\"\n-Error while trying to open file\n-No such file or directory",
         "O banco de dados \"/dados/erp.fdb\" não existe. Confira o caminho em --database ou no Parametros.Ini"},
        {"servidor:/dados/erp.fdb", "I/O error ... -No such file or directory",
         "O banco de dados \"/dados/erp.fdb\" não existe no servidor."},
        // A server holds the file: the message names the server's form.
        {"/dados/erp.fdb",
         "I/O error during \"lock\" operation for file \"/dados/erp.fdb\"\n-Database already opened with engine "
         "instance, incompatible with current",
         "está em uso por outro programa: um servidor Firebird o mantém aberto, e o arquivo não pode ser aberto "
         "diretamente ao mesmo tempo. Acesse-o pelo servidor, com --database localhost:/dados/erp.fdb"},
        {"/dados/erp.fdb", "I/O error during \"open\" operation ...\n-Permission denied",
         "O sistema não permite a este usuário abrir o banco de dados \"/dados/erp.fdb\""},
        {"srv:/dados/erp.fdb",
         "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
         "usuário ou senha errados. Confira ISC_USER e ISC_PASSWORD"},
        {"srv:/dados/erp.fdb", "no permission for read/select access to TABLE FILIAL",
         "não tem permissão de acesso em \"srv:/dados/erp.fdb\" (no permission for read/select access to TABLE "
         "FILIAL)"},
        {"srv/3051:/dados/erp.fdb", "Unable to complete network request to host \"srv\".",
         "O servidor do banco de dados \"srv/3051:/dados/erp.fdb\" não respondeu"},
        {"/dados/erp.fdb", "arithmetic exception, numeric overflow", nullptr},
    };
    // Only a substring is checked, so the wording around each fragment may change without breaking
    // the test.
    for (const auto& c : casos) {
        const std::string r = ExplicarFalhaBanco(c.local, c.mensagem);
        if (c.trecho == nullptr)
            EXPECT_EQ(r, c.mensagem);
        else
            EXPECT_NE(r.find(c.trecho), std::string::npos) << r;
    }
}

// Opening a missing file for real must raise ErroInicializacao whose text carries the same wording
// as the first table case.
TEST(ExplicarFalhaBanco, BancoQueNaoExisteNaAberturaReal) {
    test::BancoTeste banco;
    const auto inexistente = banco.pasta() / "nao-existe.fdb";
    try {
        ConectarPeloAmbiente(inexistente.string());
        FAIL() << "abriu um banco que não existe";
    } catch (const ErroInicializacao& e) {
        EXPECT_NE(std::string(e.what()).find("não existe. Confira o caminho"), std::string::npos) << e.what();
    }
}

TEST(RecusaPastaSaida, PastaQueNaoRecebeOArquivoEDitaAntes) {
    test::BancoTeste banco;
    const auto pasta = banco.pasta();
    // A regular file created here serves as a target that is not a folder.
    std::ofstream(pasta / "arquivo") << "x";
    // An existing folder is accepted, and so is a missing nested path, because the run creates it.
    EXPECT_EQ(RecusaPastaSaida(pasta), std::nullopt);
    EXPECT_EQ(RecusaPastaSaida(pasta / "nova" / "sub"), std::nullopt);  // created by the run
    const auto arquivo = RecusaPastaSaida(pasta / "arquivo");
    ASSERT_TRUE(arquivo.has_value());
    EXPECT_NE(arquivo->find("não é uma pasta; escolha outra pasta."), std::string::npos) << *arquivo;
    // A path beneath a regular file can never become a folder and is refused with the same advice.
    const auto abaixo = RecusaPastaSaida(pasta / "arquivo" / "sub");
    ASSERT_TRUE(abaixo.has_value());
    EXPECT_NE(abaixo->find("escolha outra pasta"), std::string::npos) << *abaixo;
    // An empty path is refused.
    EXPECT_TRUE(RecusaPastaSaida("").has_value());
}

// The document label is cut from the message: "num." is dropped, "docto" becomes "documento", and
// a message that names no document gives an empty string.
TEST(UltimaGeracao, DocumentoDaMensagemDoProdutor) {
    const std::pair<const char*, const char*> casos[] = {
        {"1234 - NF saída num. 000123, Item 2", "NF saída 000123"},
        {"CST de ICMS do item 1 da NF entrada num. 77 inválido.", "NF entrada 77"},
        {"Cod. Ativ. Econ. NF 55 item 1 não informado", "NF 55"},
        {"Natureza da operação inválida para o docto \"9\" .", "documento 9"},
        {"E-mail do contabilista não informado.", ""},
    };
    for (const auto& [mensagem, documento] : casos) EXPECT_EQ(DocumentoDaMensagem(mensagem), documento) << mensagem;
}

TEST(UltimaGeracao, ProblemasComDetalhesSobrevivemAoReinicio) {
    TListaErros erros;
    // The entries come in the order error, layout problem, warning, and ProblemasDaLista keeps
    // that order. Index 1 is the layout problem, whose detail list supplies documento, campo and
    // valor.
    erros.AdicionarErro("C170", "CST de ICMS do item 1 da NF saída num. 10 inválido.");
    erros.AdicionarProblemaLeiaute("C100", "linha 27, campo 02 IND_OPER: \"1\": o leiaute espera 0 [documento 55/1/10]",
                                   "C100.EMIT_OPER", {"documento 55/1/10", "IND_OPER", "1"});
    erros.AdicionarAvisoLeiaute("M210", "linha 40, campo 03 ALIQ: aviso", "M210.ALIQ", {"", "ALIQ_PIS", "0"});
    TUltimaGeracao g;
    // The path is converted from CP1252 so that the JSON round trip has to preserve an accented
    // character.
    g.arquivo = Cp1252ParaUtf8("/tmp/saída/SPED_EFD_2024_03.TXT");  // a path as the file system gives it
    g.linhas = 113;
    g.milissegundos = 2345;
    g.quando = "15/04/2024 10:05";
    g.problemas = ProblemasDaLista(erros);
    ASSERT_EQ(g.problemas.size(), 3u);
    EXPECT_EQ(g.problemas[0].documento, "NF saída 10");
    EXPECT_EQ(g.problemas[1].documento, "documento 55/1/10");
    // The document has its own column: not repeated at the end of the message.
    EXPECT_EQ(g.problemas[1].mensagem, "linha 27, campo 02 IND_OPER: \"1\": o leiaute espera 0");
    EXPECT_EQ(g.problemas[1].campo, "IND_OPER");
    EXPECT_EQ(g.problemas[1].valor, "1");
    // Only the entry added through AdicionarAvisoLeiaute counts as a warning.
    EXPECT_EQ(g.Quantidade(TProblemaGeracao::Tipo::Aviso), 1u);

    test::BancoTeste banco;
    const auto arquivo = banco.pasta() / "ultima.json";
    // The record is saved and read back from a real file, so the checks below cover the serialized
    // form.
    SalvarUltimaGeracao(g, arquivo);
    const TUltimaGeracao lida = CarregarUltimaGeracao(arquivo);
    EXPECT_EQ(lida.arquivo, g.arquivo);
    EXPECT_EQ(lida.linhas, 113);
    EXPECT_EQ(lida.milissegundos, 2345);
    ASSERT_EQ(lida.problemas.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lida.problemas[i].tipo, g.problemas[i].tipo);
        EXPECT_EQ(lida.problemas[i].documento, g.problemas[i].documento);
        EXPECT_EQ(lida.problemas[i].mensagem, g.problemas[i].mensagem);
        EXPECT_EQ(lida.problemas[i].valor, g.problemas[i].valor);
    }
    // None or a damaged one: nothing to show, no failure.
    EXPECT_TRUE(CarregarUltimaGeracao(banco.pasta() / "nada.json").arquivo.empty());
    // Invalid JSON must load as an empty record instead of raising.
    std::ofstream(banco.pasta() / "ruim.json") << "{ nao";
    EXPECT_TRUE(CarregarUltimaGeracao(banco.pasta() / "ruim.json").arquivo.empty());
}

}  // namespace
}  // namespace sped
