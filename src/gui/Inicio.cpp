/*
 * Runs the program from its command line to its exit code. ExecutarPrograma reads the options and
 * loads the installation secrets from the folder of Parametros.Ini. It then builds the run context
 * through IniciarDataModule, which checks the saved parameter record before it connects. When the
 * secrets name an update service, VerificarAtualizacao may hand the run to the launcher instead of
 * opening the window. The run context outlives the window, and after the event loop ends the
 * record is saved back to the path it was loaded from. Failures reach the operator through
 * TMensagens and give exit code 1, or 2 for a bad command line.
 */
#include "gui/Inicio.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "app/Atualizacao.h"
#include "app/DPrinc.h"
#include "gui/FPrinc.h"
#include "gui/Mensagens.h"
#include "gui/TextoQt.h"
#include "support/URotinas.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

namespace {

// Paths go through the UTF-8 bytes of toStdString; Mostravel turns them back into text for
// messages.
std::filesystem::path Caminho(const QString& s) { return std::filesystem::path(s.toStdString()); }

QString Mostravel(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Without --database, the location comes from the parameters read from Parametros.Ini, and the
// installation secrets are passed along.
db::Connection Conectar(const TOpcoesPrograma& opcoes, const TSegredosInstalacao& segredos) {
    if (!opcoes.banco) return ConectarBancoPrincipal(LerParametrosIni(opcoes.ini), segredos);
    // Given directly: the user and the password come from the environment,
    // never from the command line.
    return ConectarPeloAmbiente(*opcoes.banco);
}

}  // namespace

std::filesystem::path ArquivoUltimaGeracao(const std::filesystem::path& registro) {
    // A bare file name has no parent path, so the current folder is used: "p.json" gives
    // "./sped-efd-ultima-geracao.json".
    const auto pasta = registro.has_parent_path() ? registro.parent_path() : std::filesystem::path(".");
    return pasta / "sped-efd-ultima-geracao.json";
}

QString AjudaPrograma() {
    return u"Uso: sped-efd-gui [--ini ARQUIVO] [--database LOCAL] [--parametros ARQUIVO]\n"
           u"\n"
           u"  --ini ARQUIVO         Parametros.Ini a usar (padrão: ao lado do programa).\n"
           u"  --database LOCAL      banco do ERP, sem consultar o Parametros.Ini; usuário e\n"
           u"                        senha vêm de ISC_USER e ISC_PASSWORD.\n"
           u"  --parametros ARQUIVO  registro de parâmetros salvo a usar.\n"_s;
}

// The defaults are set first and each option overrides its field. An option given twice keeps its
// last value, and "--banco" is read as "--database".
TOpcoesPrograma LerOpcoesPrograma(const QStringList& argumentos) {
    TOpcoesPrograma o;
    o.pastaPrograma = PastaPrograma();
    o.ini = o.pastaPrograma / "Parametros.Ini";
    o.registro = ArquivoParametrosPadrao();
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        // Consumes the next argument by advancing i. For ["--ini", "a.ini"] at i = 0 it returns
        // "a.ini" and leaves i at 1, so the loop resumes at 2. An option in last place throws
        // instead.
        auto valor = [&]() -> QString {
            if (i + 1 >= argumentos.size())
                throw ErroOpcaoPrograma(ParaCp1252(u"A opção %1 precisa de um valor."_s.arg(a)));
            return argumentos[++i];
        };
        if (a == u"--ini"_s)
            o.ini = Caminho(valor());
        else if (a == u"--database"_s || a == u"--banco"_s)
            o.banco = valor().toStdString();
        else if (a == u"--parametros"_s)
            o.registro = Caminho(valor());
        else
            throw ErroOpcaoPrograma(ParaCp1252(u"Opção desconhecida \"%1\"."_s.arg(a)));
    }
    return o;
}

// Reads the record into a throwaway TParametros only to test it. Only ErroRegistroSalvo is handled
// here, so any other exception goes to the caller.
bool PrepararRegistroSalvo(const std::filesystem::path& registro, TMensagens& mensagens) {
    std::error_code erro;
    // A missing file, or one whose existence cannot be checked, needs nothing, and the run starts
    // from the defaults.
    if (!std::filesystem::exists(registro, erro)) return true;
    try {
        TParametros teste;
        CarregarParametrosSalvos(teste, registro);
        return true;
    } catch (const ErroRegistroSalvo& e) {
        std::filesystem::path guardado = registro;
        // The suffix is appended to the whole name: "reg.json" is kept as "reg.json.danificado".
        guardado += ".danificado";
        const QString titulo = u"Parâmetros salvos"_s;
        const QString pergunta = ParaQString(e.what()) +
                                 u"\n\nDeseja começar com os parâmetros padrão? O arquivo atual será guardado "
                                 u"como \"%1\".\nRespondendo Não, o programa é encerrado."_s.arg(Mostravel(guardado));
        if (!mensagens.Perguntar(nullptr, titulo, pergunta)) return false;
        std::filesystem::rename(registro, guardado, erro);
        // When the damaged file cannot be moved aside, the program ends rather than start over it.
        if (erro) {
            mensagens.Mostrar(nullptr, TMensagens::Tipo::Critico, titulo,
                              u"Não foi possível renomear \"%1\": %2"_s.arg(Mostravel(registro),
                                                                            QString::fromStdString(erro.message())));
            return false;
        }
        return true;
    }
}

std::unique_ptr<TdmPrinc> IniciarDataModule(const TOpcoesPrograma& opcoes, const TSegredosInstalacao& segredos,
                                            Dia hoje, TMensagens& mensagens) {
    try {
        // The record is checked before connecting, so an operator who chooses to end the program
        // never opens the database.
        if (!PrepararRegistroSalvo(opcoes.registro, mensagens)) return nullptr;
        TOpcoesInicio inicio;
        inicio.registroSalvo = opcoes.registro;
        inicio.hoje = hoje;
        return CriarDataModule(Conectar(opcoes, segredos), inicio);
    } catch (const ErroInicializacao& e) {
        // An error without its own title is shown under the window's title.
        const QString titulo = e.titulo().empty() ? TfrmSped::Titulo() : ParaQString(e.titulo());
        mensagens.Mostrar(nullptr, TMensagens::Tipo::Critico, titulo, ParaQString(e.what()));
    } catch (const std::exception& e) {
        mensagens.Mostrar(nullptr, TMensagens::Tipo::Critico, TfrmSped::Titulo(), ParaQString(e.what()));
    }
    return nullptr;
}

// The launcher is looked for before the service is asked, so a missing launcher ends the run
// without asking for a version. A failed launch leaves the operator on this version.
TDestinoInicio VerificarAtualizacao(TdmPrinc& dm, const std::string& enderecoServico, const TOpcoesPrograma& opcoes,
                                    TMensagens& mensagens, std::chrono::milliseconds tempoLimite) {
    if (!LauncherPresente(opcoes.pastaPrograma)) {
        mensagens.Mostrar(nullptr, TMensagens::Tipo::Aviso, QString::fromLatin1(CHAVE_PROGRAMA),
                          u"Não foi possível encontrar o CorvataLauncher"_s);
        return TDestinoInicio::SemLauncher;
    }
    const std::string versao = VersaoDisponivel(enderecoServico, CHAVE_PROGRAMA, tempoLimite, opcoes.pastaPrograma);
    if (!HaVersaoNova(versao)) return TDestinoInicio::AbrirJanela;

    const std::string comandos = MontarListaComandosLauncher(enderecoServico);
    // The record is saved before the hand-off because the Atualizando path ends the program
    // without the save at exit. A failure to save throws to ExecutarPrograma, which ends with 1.
    dm.GravarParametros(opcoes.registro);
    if (IniciarLauncher(opcoes.pastaPrograma, comandos)) return TDestinoInicio::Atualizando;
    // The program still works: the operator goes on with this version.
    mensagens.Mostrar(nullptr, TMensagens::Tipo::Aviso, QString::fromLatin1(CHAVE_PROGRAMA),
                      u"Não foi possível iniciar o CorvataLauncher; a atualização não foi feita."_s);
    return TDestinoInicio::AbrirJanela;
}

int ExecutarPrograma(QApplication& aplicacao, const QStringList& argumentos, TMensagens& mensagens) {
    // Help is looked for anywhere in the arguments before they are parsed, so it goes to standard
    // output even when it sits next to an unknown option.
    if (argumentos.contains(u"--help"_s) || argumentos.contains(u"-h"_s)) {
        std::cout << AjudaPrograma().toStdString();
        return 0;
    }
    TOpcoesPrograma opcoes;
    try {
        opcoes = LerOpcoesPrograma(argumentos);
    } catch (const ErroOpcaoPrograma& e) {
        mensagens.Mostrar(nullptr, TMensagens::Tipo::Critico, TfrmSped::Titulo(),
                          ParaQString(e.what()) + u"\n\n"_s + AjudaPrograma());
        // Exit code 2 marks a bad command line; the other failures below return 1.
        return 2;
    }

    TSegredosInstalacao segredos;
    try {
        // The secrets file sits beside Parametros.Ini, in the current folder when the ini path is
        // a bare name.
        const auto pastaIni = opcoes.ini.has_parent_path() ? opcoes.ini.parent_path() : std::filesystem::path(".");
        segredos = CarregarSegredosInstalacao(pastaIni / ARQUIVO_SEGREDOS);
    } catch (const ErroInicializacao& e) {
        mensagens.Mostrar(nullptr, TMensagens::Tipo::Critico, ParaQString(e.titulo()), ParaQString(e.what()));
        return 1;
    }

    auto dm = IniciarDataModule(opcoes, segredos, Hoje(), mensagens);
    if (!dm) return 1;

    // An installation without an update address skips the check and opens the window directly.
    if (!segredos.enderecoAtualizacao.empty()) {
        try {
            switch (VerificarAtualizacao(*dm, segredos.enderecoAtualizacao, opcoes, mensagens)) {
                case TDestinoInicio::Atualizando:
                    // The record was already saved inside VerificarAtualizacao, so the program
                    // ends here with success.
                    return 0;
                case TDestinoInicio::SemLauncher:
                    return 1;
                case TDestinoInicio::AbrirJanela:
                    break;
            }
        } catch (const std::exception& e) {
            mensagens.Mostrar(nullptr, TMensagens::Tipo::Critico, TfrmSped::Titulo(), ParaQString(e.what()));
            return 1;
        }
    }

    int codigo = 0;
    {
        TfrmSped janela(*dm, mensagens);
        // The last run, kept beside the parameter record for the next start.
        janela.DefinirArquivoUltimaGeracao(ArquivoUltimaGeracao(opcoes.registro));
        janela.show();
        codigo = aplicacao.exec();
    }
    try {
        // The record is saved whatever code the event loop returned.
        dm->GravarParametros(opcoes.registro);
    } catch (const std::exception& e) {
        mensagens.Mostrar(nullptr, TMensagens::Tipo::Erro, TfrmSped::Titulo(), ParaQString(e.what()));
        // A failed save turns a clean exit into 1 but keeps a nonzero code from the event loop.
        return codigo == 0 ? 1 : codigo;
    }
    return codigo;
}

}  // namespace sped::gui
