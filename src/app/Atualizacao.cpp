/*
 * Asks the update service for the newest version over HTTP, compares it with the version built
 * into the program, and, when there is something newer, builds the launcher's command list and
 * starts the launcher detached from this process. A failed query is written to the log and
 * replaced by the program's own version, so the comparison then finds nothing new. The caller goes
 * through VersaoDisponivel, then HaVersaoNova on its answer, then MontarListaComandosLauncher and
 * IniciarLauncher.
 */
#include "app/Atualizacao.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "nexo/HttpCliente.h"
#include "support/URotinas.h"

extern char** environ;

namespace sped {

namespace {

constexpr const char* kCaminhoVersao = "/services/index.php/versao/listar?programa=";

// Carriage returns and line feeds become spaces so the message cannot split its log line. If the
// log cannot be opened, the stream writes nothing and throws nothing.
void RegistrarFalha(const std::filesystem::path& pastaLog, std::string texto) {
    // One failure, one dated line.
    for (char& c : texto) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    char data[32];
    // The 32-byte buffer holds the 19 characters of "dd/mm/yyyy hh:mm:ss" plus the terminator.
    std::strftime(data, sizeof data, "%d/%m/%Y %H:%M:%S", &local);
    // A log that cannot be written must not stop the program's start.
    std::ofstream log(pastaLog / "log.log", std::ios::app | std::ios::binary);
    log << '\n' << data << '\t' << texto << '\n';
}

// Destroys the file actions on every return path of IniciarLauncher. Copying is deleted so the
// object is destroyed exactly once.
class AcoesSpawn {
public:
    AcoesSpawn() { posix_spawn_file_actions_init(&acoes_); }
    ~AcoesSpawn() { posix_spawn_file_actions_destroy(&acoes_); }
    AcoesSpawn(const AcoesSpawn&) = delete;
    AcoesSpawn& operator=(const AcoesSpawn&) = delete;
    posix_spawn_file_actions_t* get() { return &acoes_; }

private:
    posix_spawn_file_actions_t acoes_;
};

// Same ownership rule as AcoesSpawn, for the spawn attributes.
class AtributosSpawn {
public:
    AtributosSpawn() { posix_spawnattr_init(&atributos_); }
    ~AtributosSpawn() { posix_spawnattr_destroy(&atributos_); }
    AtributosSpawn(const AtributosSpawn&) = delete;
    AtributosSpawn& operator=(const AtributosSpawn&) = delete;
    posix_spawnattr_t* get() { return &atributos_; }

private:
    posix_spawnattr_t atributos_;
};

}  // namespace

// The timeout applies to reading the answer. The key is URL-encoded before it is appended, and the
// body is returned untouched. Any std::exception, from building the client or from the request,
// goes to the fallback.
std::string VersaoDisponivel(const std::string& enderecoServico, std::string_view chave,
                             std::chrono::milliseconds tempoLimite, const std::filesystem::path& pastaLog) {
    try {
        nexo::HttpCliente http;
        http.DefinirTempoLeitura(tempoLimite);
        return http.Get(enderecoServico + kCaminhoVersao + nexo::HttpCliente::CodificarParaUrl(chave)).corpo;
    } catch (const std::exception& e) {
        RegistrarFalha(pastaLog, e.what());
    }
    // For example "\"1.0.10\"". HaVersaoNova strips the quotes, finds the same version and returns
    // false.
    return fmt::format("\"{}\"", VERSAO_PROGRAMA);
}

bool HaVersaoNova(std::string_view resultado) {
    // Two characters or fewer leave nothing between the quotes, for example an answer of just two
    // quote marks.
    if (resultado.size() <= 2) return false;
    try {
        // Drops the first and last character, so "\"1.0.11\"" becomes "1.0.11". If VersaoMaior
        // throws, the answer counts as no update.
        return VersaoMaior(resultado.substr(1, resultado.size() - 2), VERSAO_PROGRAMA);
    } catch (const std::exception&) {
        return false;
    }
}

std::string MontarListaComandosLauncher(std::string_view enderecoServico) {
    std::string lista =
        fmt::format(R"([{{"command":"download","url":"{}/atualizacoes/TALVENO.exe","path":"TALVENO_update.exe"}},)"
                    R"({{"command":"closeapp","source":"TALVENO.exe","retry":1,"interval":1000}},)"
                    R"({{"command":"wait","time":1000}},)"
                    R"({{"command":"delete","source":"TALVENO.exe"}},)"
                    R"({{"command":"move","source":"TALVENO_update.exe","destiny":"TALVENO.exe"}},)"
                    R"({{"command":"wait","internaval":500}},)"
                    R"({{"command":"runfile","source":"TALVENO.exe","directory":"","show":0,"params":""}}])",
                    enderecoServico);
    // The result has no double quotes or backslashes: {"command":...} becomes {'command':...}, and
    // any backslash in the service address becomes a slash.
    for (char& c : lista) {
        if (c == '\\') c = '/';
        if (c == '"') c = '\'';
    }
    // Trims spaces at both ends. The empty return covers a string made only of spaces.
    const auto inicio = lista.find_first_not_of(' ');
    if (inicio == std::string::npos) return {};
    return lista.substr(inicio, lista.find_last_not_of(' ') - inicio + 1);
}

bool LauncherPresente(const std::filesystem::path& pasta) {
    std::error_code erro;
    return std::filesystem::is_regular_file(pasta / NOME_LAUNCHER, erro);
}

bool IniciarLauncher(const std::filesystem::path& pasta, const std::string& listaComandos) {
    if (!LauncherPresente(pasta)) return false;
    std::string programa = (pasta / NOME_LAUNCHER).string();
    std::string argumento = listaComandos;
    // posix_spawn takes non-const char pointers, so argv points into local copies that live until
    // after the fork.
    std::vector<char*> argv{programa.data(), argumento.data(), nullptr};

    // Everything that allocates is prepared before fork: the intermediate
    // child only spawns and exits.
    AcoesSpawn acoes;
    AtributosSpawn atributos;
    // The working folder changes only in the spawned launcher, not in this process.
    if (posix_spawn_file_actions_addchdir_np(acoes.get(), pasta.c_str()) != 0) return false;
    // The launcher gets a session of its own, separate from this program's session.
    if (posix_spawnattr_setflags(atributos.get(), POSIX_SPAWN_SETSID) != 0) return false;

    // The launcher is spawned by a short-lived intermediate child, which we
    // reap at once; the launcher then belongs to init, which reaps it.
    const pid_t intermediario = fork();
    if (intermediario < 0) return false;
    if (intermediario == 0) {
        pid_t launcher = 0;
        const int rc = posix_spawn(&launcher, programa.c_str(), acoes.get(), atributos.get(), argv.data(), environ);
        // _exit skips atexit handlers and does not flush stdio buffers copied from the parent.
        // Status 127 reports that posix_spawn failed.
        _exit(rc == 0 ? 0 : 127);
    }
    int status = 0;
    // Retries when a signal interrupts the wait. Any other error gives false.
    while (waitpid(intermediario, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // True only when the intermediate child exited normally with 0, that is, when posix_spawn
    // succeeded. The launcher's own result is not observed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace sped
