#pragma once
// The update check of the program's start: ask the update service for the
// latest version and, when it is newer, hand the update over to the launcher
// and end.
//
// The caller looks for the launcher only when an update service address is
// configured: without one there is nothing to check and nothing to hand over.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace sped {

const char* const VERSAO_PROGRAMA = "1.0.10";
const char* const CHAVE_PROGRAMA = "TALVENO";

// The launcher keeps its Windows name on every platform, so one update
// service serves all installations; on Linux it is an executable file (a
// native program or a script with "#!") of that name in the program folder.
const char* const NOME_LAUNCHER = "CorvataLauncher.exe";

// The whole body of the update service's answer for the program key (the
// version in double quotes). On any failure a blank line and a line with the
// local date and time ("dd/mm/yyyy hh:mm:ss"), a tab and the error text are
// appended to pastaLog/"log.log", and the result is the program's own version
// in double quotes, so that no update follows.
std::string VersaoDisponivel(const std::string& enderecoServico, std::string_view chave,
                             std::chrono::milliseconds tempoLimite, const std::filesystem::path& pastaLog);

// True when the answer of VersaoDisponivel, without its first and last
// character, is a version newer than VERSAO_PROGRAMA. An empty or unreadable
// version counts as no update.
bool HaVersaoNova(std::string_view resultado);

// The command list the launcher carries out: download the new executable
// from the service, close and replace the program, start it again.
std::string MontarListaComandosLauncher(std::string_view enderecoServico);

bool LauncherPresente(const std::filesystem::path& pasta);

// Starts pasta/NOME_LAUNCHER with the command list as its one argument and
// pasta as its working folder (the list names the program files without a
// folder), in a session of its own, and does not wait for it. The launcher
// is not our child, so it is never left as a zombie. False when the file is
// missing or cannot be started.
bool IniciarLauncher(const std::filesystem::path& pasta, const std::string& listaComandos);

}  // namespace sped
