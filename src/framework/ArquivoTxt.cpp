/*
 * Writes the SPED_EFD text file of one generation from the lines stored in the database. The name
 * comes from the output folder, an optional branch number and the year and month of dataIni, and
 * VerificarDestinoArquivo rejects unusable destinations before anything is written.
 * GerarArquivoTxt counts and reads the generation's lines under one snapshot, checks both against
 * the expected count, and streams them with CRLF endings through an ArquivoTemporario. Just before
 * the new file takes the name, GuardarArquivoAnterior hard-links or copies the earlier file to a
 * numbered name in a "backup" subfolder. AbrirArquivoGerado hands an existing file to a
 * caller-supplied opener.
 */
#include "framework/ArquivoTxt.h"
#include "framework/ArquivoTemporario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include <fmt/format.h>

namespace sped {

namespace {

namespace fs = std::filesystem;

std::string TextoPeriodo(Dia data) {
    std::chrono::year_month_day ymd{data};
    // The year is padded to four digits and the month to two, joined by an underscore, so month 3
    // appears as "03" after the year.
    return fmt::format("{:04}_{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()));
}

std::string ErroSistema(int erro) { return std::generic_category().message(erro); }

// A path's kind without following a FIFO or device: a regular file, a
// folder, something else, or nothing there (ENOENT). Other errors raise.
enum class Tipo { Nada, Regular, Pasta, Outro };
Tipo TipoDe(const fs::path& p, std::string& erro) {
    struct stat st {};
    // stat follows symbolic links. A missing path gives Nada; any other stat error gives Outro
    // with erro set from errno, which callers put in their messages.
    if (::stat(p.c_str(), &st) != 0) {
        if (errno == ENOENT) return Tipo::Nada;
        erro = ErroSistema(errno);
        return Tipo::Outro;
    }
    if (S_ISREG(st.st_mode)) return Tipo::Regular;
    if (S_ISDIR(st.st_mode)) return Tipo::Pasta;
    erro = "não é um arquivo comum (é um dispositivo, FIFO ou socket)";
    return Tipo::Outro;
}

// The nearest folder of the path that exists (the path itself when it is one).
fs::path PastaExistente(fs::path p) {
    if (p.empty()) p = ".";
    std::error_code ec;
    while (!fs::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
    return p;
}

// Copies a regular file under a new name that must not exist yet; false when
// one appeared meanwhile. The copy appears only once complete.
bool CopiarSemSubstituir(const fs::path& origem, const fs::path& destino) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then rejects anything
    // that is not a regular file.
    const int fd = ::open(origem.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ErroArquivoTxt(fmt::format("Erro ao ler o arquivo \"{}\": {}", origem.string(), ErroSistema(errno)));
    struct Fechar {
        int fd;
        ~Fechar() { ::close(fd); }
    } fechar{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ErroArquivoTxt(fmt::format("O arquivo \"{}\" não é um arquivo comum.", origem.string()));
    // The temporary is made in the backup folder beside destino, so placing it needs no move
    // across file systems.
    ArquivoTemporario copia(destino);
    std::vector<char> bloco(std::size_t{1} << 20);
    for (;;) {
        const ssize_t n = ::read(fd, bloco.data(), bloco.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw ErroArquivoTxt(fmt::format("Erro ao ler o arquivo \"{}\": {}", origem.string(), ErroSistema(errno)));
        if (n == 0) break;
        copia.Escrever(std::string_view(bloco.data(), static_cast<std::size_t>(n)));
    }
    return copia.ColocarSemSubstituir();
}

}  // namespace

std::optional<fs::path> GuardarArquivoAnterior(const TParametrosArquivo& params) {
    const fs::path arquivo = NomeArquivoTxt(params);
    std::string erro;
    const Tipo tipo = TipoDe(arquivo, erro);
    // With no earlier file there is nothing to keep.
    if (tipo == Tipo::Nada) return std::nullopt;
    if (tipo != Tipo::Regular)
        throw ErroArquivoTxt(fmt::format("O arquivo anterior \"{}\" {}; ele não foi substituído.", arquivo.string(),
                                         tipo == Tipo::Pasta ? "é uma pasta" : erro));
    // The backup folder is the "backup" subfolder of the output folder.
    const fs::path pasta = NomeBackup(params, 1).parent_path();
    auto falha = [&](const std::string& motivo) {
        return ErroArquivoTxt(
            fmt::format("Não foi possível guardar a cópia de segurança do arquivo anterior em \"{}\": {}. O arquivo "
                        "anterior \"{}\" "
                        "não foi alterado.",
                        pasta.string(), motivo, arquivo.string()));
    };
    std::error_code ec;
    fs::create_directories(pasta, ec);
    // The path must also turn out to be a folder, not just raise no error on creation.
    if (ec || TipoDe(pasta, erro) != Tipo::Pasta)
        throw falha(ec ? ec.message() : std::string("o caminho existe e não é uma pasta"));
    // The first free number from 1 to kMaiorNumeroBackup is taken.
    for (int numero = 1; numero <= kMaiorNumeroBackup; ++numero) {
        const fs::path backup = NomeBackup(params, numero);
        // A hard link keeps the earlier bytes without copying them, and AT_SYMLINK_FOLLOW links
        // the file a symbolic link names. A taken number gives EEXIST, and the next number is
        // tried.
        if (::linkat(AT_FDCWD, arquivo.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) == 0) return backup;
        const int e = errno;
        if (e == EEXIST) continue;
        // Only errors meaning hard links are unavailable here fall through to copying; any other
        // error stops the backup.
        if (e != EXDEV && e != EPERM && e != EOPNOTSUPP && e != EMLINK && e != ENOSYS) throw falha(ErroSistema(e));
        // A folder on another file system, or one without hard links: a copy.
        if (fs::exists(backup, ec)) continue;
        try {
            // false means a file took that name after the exists check, so the loop goes on to the
            // next number.
            if (CopiarSemSubstituir(arquivo, backup)) return backup;
        } catch (const ErroArquivoTxt& copia) {
            // Copy errors are rewrapped, so the message names the backup folder and says the
            // earlier file is unchanged.
            throw falha(copia.what());
        }
    }
    throw falha(fmt::format("todos os nomes até .{} estão ocupados", kMaiorNumeroBackup));
}

fs::path NomeArquivoTxt(const TParametrosArquivo& params) {
    std::string nome = "SPED_EFD_";
    // With separarArqPorFilial and filial 7, the name starts "SPED_EFD_7_", followed by the period
    // and ".TXT".
    if (params.separarArqPorFilial) nome += std::to_string(params.filial) + "_";
    nome += TextoPeriodo(params.dataIni) + ".TXT";
    return params.dirGeracao / nome;
}

fs::path NomeBackup(const TParametrosArquivo& params, int numero) {
    fs::path arquivo = NomeArquivoTxt(params);
    fs::path nome = arquivo.filename();
    // ".TXT" becomes the zero-padded number, so backup 1 is "backup/SPED_EFD_<period>.001"; past
    // 999 the width grows.
    nome.replace_extension(fmt::format(".{:03}", numero));
    return arquivo.parent_path() / "backup" / nome;
}

void VerificarDestinoArquivo(const TParametrosArquivo& params) {
    const fs::path arquivo = NomeArquivoTxt(params);
    std::string erro;
    const Tipo tipo = TipoDe(arquivo, erro);
    if (tipo == Tipo::Pasta)
        throw ErroArquivoTxt(
            fmt::format("\"{}\" é uma pasta; o arquivo não pode ser gravado com esse nome.", arquivo.string()));
    if (tipo == Tipo::Outro)
        throw ErroArquivoTxt(
            fmt::format("\"{}\" {}; o arquivo não pode ser gravado com esse nome.", arquivo.string(), erro));
    const fs::path backup = NomeBackup(params, 1).parent_path();
    // A missing backup folder is accepted, because GuardarArquivoAnterior creates it; anything
    // else than a folder there would block the backup.
    if (const Tipo t = TipoDe(backup, erro); t != Tipo::Nada && t != Tipo::Pasta)
        throw ErroArquivoTxt(fmt::format(
            "\"{}\" deveria ser a pasta das cópias de segurança do arquivo, mas {}; o arquivo anterior não teria "
            "cópia. Renomeie-o ou escolha outra pasta.",
            backup.string(), t == Tipo::Regular ? "é um arquivo" : erro));
    // The output folder may not exist yet, so its nearest existing ancestor decides whether it can
    // be created and written.
    const fs::path pasta = PastaExistente(arquivo.parent_path());
    if (TipoDe(pasta, erro) != Tipo::Pasta)
        throw ErroArquivoTxt(fmt::format("\"{}\" não é uma pasta; o arquivo não pode ser gravado em \"{}\".",
                                         pasta.string(), arquivo.parent_path().string()));
    // access checks write and search permission using the process's real user and group ids.
    if (::access(pasta.c_str(), W_OK | X_OK) != 0)
        throw ErroArquivoTxt(fmt::format("A pasta \"{}\" não permite gravar: {}.", pasta.string(), ErroSistema(errno)));
}

void GravarArquivoTxt(const fs::path& arquivo, const FonteLinhas& fonte, TProgresso& progresso,
                      const std::function<void()>& antesDeColocar, const CopiaBytes& copia) {
    constexpr std::size_t kTamanhoBuffer = std::size_t{1} << 20;
    ArquivoTemporario saida(arquivo);
    std::string buffer;
    // One line may push the buffer past 1 MiB before it is flushed; the extra 4096 bytes avoid
    // regrowth for lines up to that size.
    buffer.reserve(kTamanhoBuffer + 4096);
    std::string linha;
    while (fonte(linha)) {
        buffer += linha;
        buffer += "\r\n";
        if (buffer.size() >= kTamanhoBuffer) {
            saida.Escrever(buffer);
            // copia receives the same bytes as the file, in the same chunks, after they are
            // written.
            if (copia) copia(buffer);
            buffer.clear();
        }
        progresso.Avancar(1);
    }
    // Writes the remaining partial buffer; Escrever does nothing when it is empty.
    saida.Escrever(buffer);
    if (copia && !buffer.empty()) copia(buffer);
    // The content is durable before antesDeColocar runs, so a backup made there exists only for a
    // complete new file; if the hook throws, the temporary is removed.
    saida.Concluir();
    if (antesDeColocar) antesDeColocar();
    saida.Colocar();
}

void GerarArquivoTxt(db::Connection& con, std::int64_t chaveGeracao, std::int64_t linhasGravadas,
                     const TParametrosArquivo& params, TProgresso& progresso) {
    // A single range covering every int32 value.
    GerarArquivoTxt(con, chaveGeracao, linhasGravadas,
                    {{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}}, params,
                    progresso);
}

void GerarArquivoTxt(db::Connection& con, const TArmazemRegistros& armazem, const TParametrosArquivo& params,
                     TProgresso& progresso, const CopiaBytes& copia) {
    GerarArquivoTxt(con, armazem.chaveGeracao(), armazem.QuantidadeLinhas(), armazem.FaixasArquivo(), params, progresso,
                    copia);
}

void GerarArquivoTxt(db::Connection& con, std::int64_t chaveGeracao, std::int64_t linhasGravadas,
                     const std::vector<TFaixaOrdem>& faixas, const TParametrosArquivo& params, TProgresso& progresso,
                     const CopiaBytes& copia) {
    // One snapshot for the count and the lines: what another run commits or
    // deletes meanwhile cannot make the file differ from the count.
    auto tx = con.beginSnapshot();
    db::Statement qtde(con, "select count(*) as QTREG from SPED_EFD where CHAVE_SE=:CHAVE");
    auto cursorQtde = qtde.set("CHAVE", chaveGeracao).open(tx);
    // No row gives 0, which conferir rejects unless no lines were expected.
    std::int64_t total = cursorQtde.next() ? cursorQtde.getInt("QTREG") : 0;
    cursorQtde.close();
    // Called on the count before writing and on the lines actually read at the end, so a change in
    // either one aborts the file.
    auto conferir = [&](std::int64_t lidas) {
        if (lidas != linhasGravadas)
            throw ErroLinhasGeracao(fmt::format(
                "A geração gravou {} linhas no banco de dados, mas encontrou {} ao lê-las de volta: outro programa "
                "apagou ou alterou as linhas desta geração (chave {}). O arquivo não foi gravado; gere-o novamente.",
                linhasGravadas, lidas, chaveGeracao));
    };
    conferir(total);
    progresso.minimo = 0;
    // The progress maximum is an int, so counts above its maximum are clamped.
    progresso.maximo = static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
    progresso.posicao = 0;
    progresso.SetTexto("Gravando registros no arquivo TXT ...");

    fs::path arquivo = NomeArquivoTxt(params);
    // Runs after the count has been checked and before the folder is created.
    VerificarDestinoArquivo(params);
    std::error_code ec;
    fs::create_directories(arquivo.parent_path(), ec);
    if (ec)
        throw ErroArquivoTxt(
            fmt::format("Erro ao criar a pasta \"{}\": {}", arquivo.parent_path().string(), ec.message()));

    // The reader uses the same snapshot as the count.
    TLeitorLinhas leitor(con, tx, chaveGeracao, faixas);
    std::optional<std::size_t> conteudo;
    std::int64_t lidas = 0;
    // The earlier file is kept only once the new one is complete and about to
    // take its name: a run that fails before adds no backup.
    std::optional<fs::path> backup;
    try {
        GravarArquivoTxt(
            arquivo,
            [&](std::string& linha) {
                if (!leitor.Proxima()) {
                    // Checked when the source runs out, still inside GravarArquivoTxt, so a
                    // mismatch throws before Concluir and no backup is made.
                    conferir(lidas);
                    return false;
                }
                // The column index is looked up once, on the first line.
                if (!conteudo) conteudo = leitor.linha().columnIndex("CONTEUDO_SE");
                linha = leitor.linha().getString(*conteudo);
                ++lidas;
                return true;
            },
            progresso, [&] { backup = GuardarArquivoAnterior(params); }, copia);
    } catch (...) {
        // The new file did not take the name: the earlier one is still there.
        if (backup) fs::remove(*backup, ec);
        throw;
    }
    // The snapshot is committed only after the new file holds the name.
    tx.commit();
}

void AbrirArquivoGerado(const TParametrosArquivo& params, const AbridorArquivo& abridor) {
    fs::path arquivo = NomeArquivoTxt(params);
    std::error_code ec;
    // is_regular_file follows symbolic links, and an error counts as no file.
    if (!fs::is_regular_file(arquivo, ec)) {
        std::chrono::year_month_day ymd{params.dataIni};
        // The month is padded to two digits and followed by the four-digit year.
        throw ErroArquivoNaoGerado(fmt::format("Não Existe Arquivo Gerado para o Mês/Ano \"{:02}/{:04}\".",
                                               static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year())));
    }
    abridor(arquivo);
}

}  // namespace sped
