/*
 * Tests the program's startup: reading the command-line options, building the data module from the
 * database and the saved parameters record, handling a damaged record, reporting connection
 * failures as critical boxes, running the whole program until its window closes, and the update
 * check that may hand off to a launcher. The Inicio fixture creates a minimal company, closes its
 * database and points the options at a record file and a program folder beside it. Each test then
 * calls Iniciar, whose "today" is fixed at 15/04/2024. TMensagensGravadas keeps the questions and
 * messages in `perguntas` and `mostradas`, and `resposta` is the answer given to questions.
 * Atualizacao adds an already started data module, a launcher script and a local HTTP test server
 * that answers with a version string.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "EmpresaJanela.h"
#include "Fixture.h"
#include "MensagensGravadas.h"
#include "ServidorHttpTeste.h"
#include "app/Atualizacao.h"
#include "gui/FPrinc.h"
#include "gui/Inicio.h"

using namespace Qt::StringLiterals;

namespace sped::gui {
namespace {

using test::LerArquivo;

// Wraps a body into a test server response; every other field keeps its default.
nexo::teste::RespostaTeste Resposta(std::string corpo) {
    nexo::teste::RespostaTeste r;
    r.corpo = std::move(corpo);
    return r;
}

class Inicio : public ::testing::Test {
protected:
    // The database is closed so that Iniciar opens it by file path. The program folder is created
    // so tests can write Parametros.Ini or the launcher into it, but no ini is written here, so
    // each test starts without one.
    void SetUp() override {
        test::CriarEmpresaMinima(banco_);
        banco_.fechar();
        opcoes_.banco = banco_.arquivo().string();
        opcoes_.registro = banco_.pasta() / "parametros.json";
        opcoes_.pastaPrograma = banco_.pasta() / "programa";
        opcoes_.ini = opcoes_.pastaPrograma / "Parametros.Ini";
        std::filesystem::create_directories(opcoes_.pastaPrograma);
    }

    // Uses empty installation secrets; a null result means startup gave up after asking or showing
    // something.
    std::unique_ptr<TdmPrinc> Iniciar() {
        return IniciarDataModule(opcoes_, TSegredosInstalacao{}, FazerDia(2024, 4, 15), mensagens_);
    }

    test::BancoTeste banco_;
    TOpcoesPrograma opcoes_;
    teste::TMensagensGravadas mensagens_;
};

// Options come as name and value pairs. A name with no value and an unknown name both throw, and
// with no options at all the ini still defaults to a file named Parametros.Ini.
TEST_F(Inicio, OpcoesDaLinhaDeComando) {
    const auto o = LerOpcoesPrograma({u"--ini"_s, u"/etc/x/Parametros.Ini"_s, u"--database"_s, u"/dados/erp.fdb"_s,
                                      u"--parametros"_s, u"/tmp/p.json"_s});
    EXPECT_EQ(o.ini, "/etc/x/Parametros.Ini");
    EXPECT_EQ(o.banco, "/dados/erp.fdb");
    EXPECT_EQ(o.registro, "/tmp/p.json");
    EXPECT_EQ(LerOpcoesPrograma({}).ini.filename(), "Parametros.Ini");
    EXPECT_THROW(LerOpcoesPrograma({u"--ini"_s}), ErroOpcaoPrograma);
    EXPECT_THROW(LerOpcoesPrograma({u"--senha"_s, u"x"_s}), ErroOpcaoPrograma);
}

// The period is derived from "today": 15/04/2024 gives a start of 01/03/2024, the month before.
TEST_F(Inicio, SemRegistroSalvoComecaDosPadroes) {
    auto dm = Iniciar();
    ASSERT_NE(dm, nullptr);
    EXPECT_TRUE(mensagens_.perguntas.empty());
    EXPECT_EQ(dm->cdsParams.GERAR_ENTRADAS, "S");
    EXPECT_EQ(dm->cdsParams.DATA_INI, FazerDia(2024, 3, 1));
}

// A record that is not JSON leads to exactly one question naming the file. Once it is accepted,
// the file is renamed with ".danificado" appended, its content unchanged, and the parameters come
// from the defaults without any message box.
TEST_F(Inicio, RegistroDanificadoAceitoComecaDosPadroesEGuardaOArquivo) {
    std::ofstream(opcoes_.registro) << "{ isto não é json";
    auto guardado = opcoes_.registro;
    guardado += ".danificado";

    auto dm = Iniciar();
    ASSERT_NE(dm, nullptr);
    ASSERT_EQ(mensagens_.perguntas.size(), 1u);
    EXPECT_TRUE(mensagens_.perguntas[0].texto.contains(QString::fromStdString(opcoes_.registro.string())));
    EXPECT_FALSE(std::filesystem::exists(opcoes_.registro));
    EXPECT_EQ(LerArquivo(guardado), "{ isto não é json");
    EXPECT_EQ(dm->cdsParams.GERAR_ENTRADAS, "S");
    EXPECT_TRUE(mensagens_.mostradas.empty());
}

// "[]" is valid JSON but still counts as a damaged record; refusing the question ends startup and
// leaves the file as it was.
TEST_F(Inicio, RegistroDanificadoRecusadoEncerraSemTocarNoArquivo) {
    std::ofstream(opcoes_.registro) << "[]";
    mensagens_.resposta = false;
    EXPECT_EQ(Iniciar(), nullptr);
    EXPECT_EQ(mensagens_.perguntas.size(), 1u);
    EXPECT_EQ(LerArquivo(opcoes_.registro), "[]");
}

// Each case must end in exactly one critical box whose title tells the cases apart: a database
// path that does not exist, no database and no ini, and an ini that points the connection server
// at port 1 on the local host.
TEST_F(Inicio, FalhaDeConexaoMostraCaixaCriticaEEncerra) {
    const struct {
        const char* caso;
        std::optional<std::string> banco;
        std::string ini;
        QString titulo;
    } casos[] = {
        {"banco inexistente", (banco_.pasta() / "nao-existe.fdb").string(), "",
         u"SPED - EFD - Contribuições - Corvata"_s},
        {"sem Parametros.Ini", std::nullopt, "", u"Instalação"_s},
        {"servidor de conexões", std::nullopt, "[NEXOSERVER]\nHOST=127.0.0.1:1\n", u"Falha ao conectar."_s},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Messages from the previous case are cleared so the count of one holds per case.
        mensagens_.mostradas.clear();
        opcoes_.banco = c.banco;
        // The ini is removed on every pass and written only when the case has content, so one
        // case's file never reaches the next.
        std::filesystem::remove(opcoes_.ini);
        if (!c.ini.empty()) std::ofstream(opcoes_.ini) << c.ini;
        EXPECT_EQ(Iniciar(), nullptr);
        ASSERT_EQ(mensagens_.mostradas.size(), 1u);
        EXPECT_EQ(mensagens_.mostradas[0].tipo, TMensagens::Tipo::Critico);
        EXPECT_EQ(mensagens_.mostradas[0].titulo, c.titulo);
        EXPECT_FALSE(mensagens_.mostradas[0].texto.isEmpty());
    }
}

TEST_F(Inicio, ProgramaAbreAJanelaEGravaORegistroAoFechar) {
    // The window is closed as soon as the event loop runs.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmSped*>(w)) w->close();
    });
    const QStringList argumentos{u"--ini"_s,        QString::fromStdString(opcoes_.ini.string()),
                                 u"--database"_s,   QString::fromStdString(*opcoes_.banco),
                                 u"--parametros"_s, QString::fromStdString(opcoes_.registro.string())};
    // The whole program runs its event loop until the timer above closes the window; exit code 0,
    // no messages and a record written on close with the default GERAR_ENTRADAS show a normal
    // session.
    EXPECT_EQ(ExecutarPrograma(*qApp, argumentos, mensagens_), 0);
    EXPECT_TRUE(mensagens_.mostradas.empty());
    ASSERT_TRUE(std::filesystem::exists(opcoes_.registro));
    TParametros salvo;
    CarregarParametrosSalvos(salvo, opcoes_.registro);
    EXPECT_EQ(salvo.GERAR_ENTRADAS, "S");
}

TEST_F(Inicio, OpcaoDesconhecidaMostraOUsoEEncerra) {
    // An unknown option makes the program return 2 with one box whose text holds the usage line.
    EXPECT_EQ(ExecutarPrograma(*qApp, {u"--senha"_s, u"x"_s}, mensagens_), 2);
    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_TRUE(mensagens_.mostradas[0].texto.contains(u"Uso: sped-efd-gui"_s));
}

// Each update test needs a started data module, so it is built here; a failing start stops the
// test at the assertion.
class Atualizacao : public Inicio {
protected:
    void SetUp() override {
        Inicio::SetUp();
        dm_ = Iniciar();
        ASSERT_NE(dm_, nullptr);
    }

    // A launcher that writes down the command list it was given.
    void CriarLauncher() {
        const auto launcher = opcoes_.pastaPrograma / "CorvataLauncher.exe";
        // The script writes its first argument to a temporary file and then renames it, so
        // comandos.txt only appears once it is complete and the waiter never reads half a list.
        // chmod 0755 makes it runnable; a later test removes that bit.
        std::ofstream(launcher) << "#!/bin/sh\nprintf '%s' \"$1\" > comandos.tmp && mv comandos.tmp comandos.txt\n";
        ::chmod(launcher.c_str(), 0755);
    }

    // The launcher does not belong to us: wait (bounded) for its trace.
    std::optional<std::string> ComandosDoLauncher() {
        const auto arquivo = opcoes_.pastaPrograma / "comandos.txt";
        // Polls at most 100 times, 50 ms apart, so it gives up after about five seconds.
        for (int i = 0; i < 100 && !std::filesystem::exists(arquivo); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(arquivo)) return std::nullopt;
        return LerArquivo(arquivo);
    }

    std::unique_ptr<TdmPrinc> dm_;
};

TEST_F(Atualizacao, SemLauncherAvisaEEncerraSemConsultarOServico) {
    nexo::teste::ServidorHttpTeste servico([](const auto&) { return Resposta("\"9.9.9\""); });
    // The launcher is checked before the service, so with no launcher no request is made at all.
    EXPECT_EQ(VerificarAtualizacao(*dm_, servico.Endereco(), opcoes_, mensagens_), TDestinoInicio::SemLauncher);
    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_EQ(mensagens_.mostradas[0].tipo, TMensagens::Tipo::Aviso);
    EXPECT_EQ(mensagens_.mostradas[0].titulo, u"TALVENO"_s);
    EXPECT_EQ(mensagens_.mostradas[0].texto, u"Não foi possível encontrar o CorvataLauncher"_s);
    EXPECT_TRUE(servico.Requisicoes().empty());
}

// The program's own version is 1.0.10, as the status bar test shows: "1.0.10" is equal and
// "0.9.99" is older, so both open the window, while "1.0.11" is newer and hands off to the
// launcher.
TEST_F(Atualizacao, VersaoDoServicoDecideAPassagemAoLauncher) {
    CriarLauncher();
    const struct {
        const char* resposta;
        bool atualiza;
    } casos[] = {{"\"1.0.10\"", false}, {"\"0.9.99\"", false}, {"\"1.0.11\"", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        // The record and the launcher trace are removed each time, so each case sees only what it
        // produced itself.
        std::filesystem::remove(opcoes_.registro);
        std::filesystem::remove(opcoes_.pastaPrograma / "comandos.txt");
        nexo::teste::ServidorHttpTeste servico([&](const auto&) { return Resposta(c.resposta); });
        const auto destino = VerificarAtualizacao(*dm_, servico.Endereco(), opcoes_, mensagens_);
        ASSERT_EQ(servico.Requisicoes().size(), 1u);
        EXPECT_EQ(servico.Requisicoes()[0].alvo, "/services/index.php/versao/listar?programa=TALVENO");
        EXPECT_TRUE(mensagens_.mostradas.empty());
        if (!c.atualiza) {
            EXPECT_EQ(destino, TDestinoInicio::AbrirJanela);
            EXPECT_FALSE(std::filesystem::exists(opcoes_.registro));
            continue;
        }
        EXPECT_EQ(destino, TDestinoInicio::Atualizando);
        EXPECT_TRUE(std::filesystem::exists(opcoes_.registro));  // saved before the hand-off
        const auto comandos = ComandosDoLauncher();
        ASSERT_TRUE(comandos.has_value());
        // The launcher's first argument must be exactly the command list built from the service
        // address.
        EXPECT_EQ(*comandos, MontarListaComandosLauncher(servico.Endereco()));
    }
}

TEST_F(Atualizacao, LauncherQueNaoIniciaAvisaESegueParaAJanela) {
    CriarLauncher();
    ::chmod((opcoes_.pastaPrograma / "CorvataLauncher.exe").c_str(), 0644);
    nexo::teste::ServidorHttpTeste servico([](const auto&) { return Resposta("\"2.0.0\""); });
    EXPECT_EQ(VerificarAtualizacao(*dm_, servico.Endereco(), opcoes_, mensagens_), TDestinoInicio::AbrirJanela);
    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_EQ(mensagens_.mostradas[0].tipo, TMensagens::Tipo::Aviso);
    EXPECT_TRUE(mensagens_.mostradas[0].texto.contains(u"CorvataLauncher"_s));
}

TEST_F(Atualizacao, ServicoInacessivelFicaNoLogESegueParaAJanela) {
    CriarLauncher();
    const auto log = opcoes_.pastaPrograma / "log.log";
    // Nothing is expected to answer on port 1. Two calls check that the log is appended to and not
    // rewritten, and that the launcher never runs.
    EXPECT_EQ(VerificarAtualizacao(*dm_, "http://127.0.0.1:1", opcoes_, mensagens_), TDestinoInicio::AbrirJanela);
    EXPECT_EQ(VerificarAtualizacao(*dm_, "http://127.0.0.1:1", opcoes_, mensagens_), TDestinoInicio::AbrirJanela);
    const std::string texto = LerArquivo(log);
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 4);  // a blank and a dated line per failure
    EXPECT_TRUE(mensagens_.mostradas.empty());
    EXPECT_FALSE(std::filesystem::exists(opcoes_.pastaPrograma / "comandos.txt"));
}

}  // namespace
}  // namespace sped::gui
