#include "framework/ArquivoTxt.h"
#include "framework/ArquivoTemporario.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

extern char** environ;

namespace sped {

namespace {

namespace fs = std::filesystem;

std::string TextoPeriodo(Dia data) {
    std::chrono::year_month_day ymd{data};
    return fmt::format("{:04}_{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()));
}

std::string ErroSistema(int erro) { return std::generic_category().message(erro); }

// Copies the file to the first free backup name; a failing copy is skipped.
// The copy appears under its name only once complete, so a full disk leaves
// no empty or partial backup.
void FazerBackup(const TParametrosArquivo& params, const fs::path& arquivo) {
    std::error_code ec;
    if (!fs::exists(arquivo, ec)) return;
    for (int numero = 1; numero <= 99; ++numero) {
        fs::path backup = NomeBackup(params, numero);
        fs::create_directories(backup.parent_path(), ec);
        if (fs::exists(backup, ec)) continue;
        try {
            ArquivoTemporario copia(backup);
            LerEmBlocos(arquivo, [&](std::string_view bloco) { copia.Escrever(bloco); });
            if (copia.ColocarSemSubstituir()) return;
        } catch (const ErroArquivoTxt&) {
            return;
        }
    }
}

}  // namespace

fs::path NomeArquivoTxt(const TParametrosArquivo& params) {
    std::string nome = "SPED_EFD_";
    if (params.separarArqPorFilial) nome += std::to_string(params.filial) + "_";
    nome += TextoPeriodo(params.dataIni) + ".TXT";
    return params.dirGeracao / nome;
}

fs::path NomeBackup(const TParametrosArquivo& params, int numero) {
    fs::path arquivo = NomeArquivoTxt(params);
    fs::path nome = arquivo.filename();
    nome.replace_extension(fmt::format(".{:03}", numero));
    return arquivo.parent_path() / "backup" / nome;
}

void GravarArquivoTxt(const fs::path& arquivo, const FonteLinhas& fonte, TProgresso& progresso) {
    constexpr std::size_t kTamanhoBuffer = std::size_t{1} << 20;
    ArquivoTemporario saida(arquivo);
    std::string buffer;
    buffer.reserve(kTamanhoBuffer + 4096);
    std::string linha;
    while (fonte(linha)) {
        buffer += linha;
        buffer += "\r\n";
        if (buffer.size() >= kTamanhoBuffer) {
            saida.Escrever(buffer);
            buffer.clear();
        }
        progresso.Avancar(1);
    }
    saida.Escrever(buffer);
    saida.Colocar();
}

void GerarArquivoTxt(db::Connection& con, std::int64_t chaveGeracao, std::int64_t linhasGravadas,
                     const TParametrosArquivo& params, TProgresso& progresso) {
    // One snapshot for the count and the lines: what another run commits or
    // deletes meanwhile cannot make the file differ from the count.
    auto tx = con.beginSnapshot();
    db::Statement qtde(con, "select count(*) as QTREG from SPED_EFD where CHAVE_SE=:CHAVE");
    auto cursorQtde = qtde.set("CHAVE", chaveGeracao).open(tx);
    std::int64_t total = cursorQtde.next() ? cursorQtde.getInt("QTREG") : 0;
    cursorQtde.close();
    auto conferir = [&](std::int64_t lidas) {
        if (lidas != linhasGravadas)
            throw ErroLinhasGeracao(fmt::format(
                "A geração gravou {} linhas no banco de dados, mas encontrou {} ao lê-las de volta: outro programa "
                "apagou ou alterou as linhas desta geração (chave {}). O arquivo não foi gravado; gere-o novamente.",
                linhasGravadas, lidas, chaveGeracao));
    };
    conferir(total);
    progresso.minimo = 0;
    progresso.maximo = static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
    progresso.posicao = 0;
    progresso.SetTexto("Gravando registros no arquivo TXT ...");

    fs::path arquivo = NomeArquivoTxt(params);
    std::error_code ec;
    fs::create_directories(arquivo.parent_path(), ec);
    if (ec)
        throw ErroArquivoTxt(
            fmt::format("Erro ao criar a pasta \"{}\": {}", arquivo.parent_path().string(), ec.message()));
    FazerBackup(params, arquivo);

    db::Statement sqlSped(con, "select * from SPED_EFD where CHAVE_SE=:CHAVE order by ORDEM_SE");
    auto cursor = sqlSped.set("CHAVE", chaveGeracao).open(tx);
    std::size_t conteudo = cursor.columnIndex("CONTEUDO_SE");
    std::int64_t lidas = 0;
    GravarArquivoTxt(
        arquivo,
        [&](std::string& linha) {
            if (!cursor.next()) {
                conferir(lidas);
                return false;
            }
            linha = cursor.getString(conteudo);
            ++lidas;
            return true;
        },
        progresso);
    cursor.close();
    tx.commit();
}

std::vector<std::string> ComandoEditor() {
    for (const char* variavel : {"VISUAL", "EDITOR"}) {
        const char* valor = std::getenv(variavel);
        if (valor == nullptr) continue;
        std::vector<std::string> palavras;
        std::istringstream in(valor);
        for (std::string p; in >> p;) palavras.push_back(p);
        if (!palavras.empty()) return palavras;
    }
    return {"xdg-open"};
}

void AbrirNoEditor(const fs::path& arquivo) {
    std::vector<std::string> comando = ComandoEditor();
    comando.push_back(arquivo.string());
    std::vector<char*> argv;
    for (auto& p : comando) argv.push_back(p.data());
    argv.push_back(nullptr);

    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t vazio;
    sigemptyset(&vazio);
    posix_spawnattr_setsigmask(&atributos, &vazio);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);

    // The intermediate child starts the editor and ends at once; the editor,
    // orphaned, is reaped by init, so nothing waits for it and no zombie stays.
    pid_t filho = ::fork();
    if (filho == 0) {
        pid_t editor;
        int r = posix_spawnp(&editor, argv[0], nullptr, &atributos, argv.data(), environ);
        ::_exit(r);
    }
    int erroFork = errno;
    posix_spawnattr_destroy(&atributos);
    if (filho < 0) throw ErroArquivoTxt(fmt::format("Erro ao abrir o arquivo: {}", ErroSistema(erroFork)));
    int status = 0;
    while (::waitpid(filho, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw ErroArquivoTxt(
            fmt::format("Erro ao abrir o arquivo \"{}\" com \"{}\": {}", arquivo.string(), comando.front(),
                        WIFEXITED(status) ? ErroSistema(WEXITSTATUS(status)) : "processo interrompido"));
}

void AbrirArquivoGerado(const TParametrosArquivo& params, const AbridorArquivo& abridor) {
    fs::path arquivo = NomeArquivoTxt(params);
    std::error_code ec;
    if (!fs::is_regular_file(arquivo, ec)) {
        std::chrono::year_month_day ymd{params.dataIni};
        throw ErroArquivoNaoGerado(fmt::format("Não Existe Arquivo Gerado para o Mês/Ano \"{:02}/{:04}\".",
                                               static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year())));
    }
    abridor(arquivo);
}

}  // namespace sped
