#pragma once
// The program's start: where the ERP database is, the run context with the
// saved parameter record, the update hand-off, the window, and the record
// saved again at exit.
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Inicializacao.h"

class QApplication;

namespace sped::gui {

class TMensagens;

struct TOpcoesPrograma {
    std::filesystem::path ini;            // Parametros.Ini (beside the executable unless --ini)
    std::optional<std::string> banco;     // --database: the ERP database, not looked up
    std::filesystem::path registro;       // the saved parameter record (--parametros)
    std::filesystem::path pastaPrograma;  // where the launcher and log.log are
};

class ErroOpcaoPrograma : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line without the program's name.
TOpcoesPrograma LerOpcoesPrograma(const QStringList& argumentos);
QString AjudaPrograma();
// Where the window keeps the last run: beside the parameter record.
std::filesystem::path ArquivoUltimaGeracao(const std::filesystem::path& registro);

// A saved record that cannot be read: the operator chooses between starting
// from the defaults (the damaged file is kept aside as "<name>.danificado")
// and ending the program (false).
bool PrepararRegistroSalvo(const std::filesystem::path& registro, TMensagens& mensagens);

// Connects and builds the run context. A failure is shown in a message box and
// gives nullptr.
std::unique_ptr<TdmPrinc> IniciarDataModule(const TOpcoesPrograma& opcoes, const TSegredosInstalacao& segredos,
                                            Dia hoje, TMensagens& mensagens);

enum class TDestinoInicio {
    AbrirJanela,
    Atualizando,  // the launcher took over: the program ends
    SemLauncher,  // the launcher is missing: the program ends after the message
};

// The update check, for an installation that names an update service: with
// a newer version the record is saved and the launcher takes over.
TDestinoInicio VerificarAtualizacao(TdmPrinc& dm, const std::string& enderecoServico, const TOpcoesPrograma& opcoes,
                                    TMensagens& mensagens,
                                    std::chrono::milliseconds tempoLimite = std::chrono::seconds(10));

// The whole program over the command line (without the program's name);
// returns its exit code.
int ExecutarPrograma(QApplication& aplicacao, const QStringList& argumentos, TMensagens& mensagens);

}  // namespace sped::gui
