/*
 * Checks the paths the command line gives for the error report and the parameter record before a
 * run, and moves an old report aside after a clean one. RecusaRelatorio first compares resolved
 * names (Resolvido, MesmoArquivo) with the run's file, the backup folder, the record and a local
 * database file. It then looks at what already exists with stat (NaoRegular) and, for the report,
 * at its first bytes (PareceRelatorio). Last it tests the nearest existing folder (PastaNaoGrava).
 * Each check returns a message or nothing, and the first refusal wins; AfastarRelatorioAntigo runs
 * on its own after the run.
 */
#include "app/DestinoRelatorio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "framework/ArquivoTxt.h"

namespace sped {
namespace {

namespace fs = std::filesystem;

// Text of a POSIX error number through the generic category, so stat, access and open failures
// read alike in the messages.
std::string ErroSistema(int erro) { return std::generic_category().message(erro); }

// Follows links and ".." in the part of the path that exists and keeps the rest lexically. When
// absolute or weakly_canonical fail (ec set), it falls back to the absolute, lexically normalised
// path.
fs::path Resolvido(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? fs::absolute(p).lexically_normal() : r;
}

// Equal resolved names come first, which also covers files that do not exist yet. Only then does
// fs::equivalent compare the files themselves, which catches a second hard link. A missing path
// makes equivalent fail with ec set, and that counts as different.
bool MesmoArquivo(const fs::path& a, const fs::path& b) {
    if (Resolvido(a) == Resolvido(b)) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;  // hard links
}

// The nearest folder of the path that exists.
fs::path PastaExistente(fs::path p) {
    // Made absolute first, so the walk up ends at the root. For "a/b/c" under /home/u with only
    // /home/u/a present, the loop drops c, then b, and stops at /home/u/a. At the root,
    // parent_path() equals the path, so the loop ends even when nothing exists.
    p = fs::absolute(p);
    std::error_code ec;
    while (!fs::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
    return p;
}

// Why files cannot be created in the folder that will hold `alvo`, or nothing.
std::optional<std::string> PastaNaoGrava(const fs::path& alvo) {
    // A bare file name has an empty parent, so the current folder is tested. stat follows links,
    // so a link to a folder counts as a folder.
    const fs::path pasta = PastaExistente(alvo.parent_path().empty() ? fs::path(".") : alvo.parent_path());
    struct stat st {};
    if (::stat(pasta.c_str(), &st) != 0) return fmt::format("a pasta \"{}\": {}", pasta.string(), ErroSistema(errno));
    if (!S_ISDIR(st.st_mode)) return fmt::format("\"{}\" não é uma pasta", pasta.string());
    // New names need write and search permission on the folder for the real user, which is what
    // access() checks.
    if (::access(pasta.c_str(), W_OK | X_OK) != 0)
        return fmt::format("a pasta \"{}\" não permite gravar ({})", pasta.string(), ErroSistema(errno));
    return std::nullopt;
}

// What an existing path is, when it is not a regular file; nothing for a
// regular file or no file at all. `existe` tells the two apart.
std::optional<std::string> NaoRegular(const fs::path& p, bool& existe) {
    struct stat st {};
    // Set before every return, so the caller never reads a value left from an earlier call.
    existe = false;
    if (::stat(p.c_str(), &st) != 0) {
        // Nothing there (a file where a folder should be is the folder test's).
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        // Any other stat error (no permission on a folder above, a link loop) means something may
        // be there but cannot be examined, so it is refused rather than taken as absent.
        existe = true;
        return fmt::format("não pode ser examinado ({})", ErroSistema(errno));
    }
    existe = true;
    if (S_ISREG(st.st_mode)) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return std::string("é uma pasta");
    if (S_ISFIFO(st.st_mode)) return std::string("é um FIFO, não um arquivo comum");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return std::string("é um dispositivo, não um arquivo comum");
    return std::string("não é um arquivo comum");
}

// Whether a regular file begins as the reports of this program begin. Opened
// without blocking: what stat saw may have been swapped meanwhile.
bool PareceRelatorio(const fs::path& p, std::string& erro) {
    // O_NOCTTY keeps a terminal from becoming the controlling terminal, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        erro = ErroSistema(errno);
        return false;
    }
    struct stat st {};
    std::string inicio(kInicioRelatorio.size(), '\0');
    std::size_t lidos = 0;
    // fstat on the open descriptor sees what was really opened. Anything but a regular file leaves
    // lidos at 0 and fails the test.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // read may return fewer bytes than asked, so it loops until the prefix is full. EINTR
        // retries, while end of file or another error stops. A file shorter than kInicioRelatorio
        // ends with lidos below its size.
        while (lidos < inicio.size()) {
            const ssize_t n = ::read(fd, inicio.data() + lidos, inicio.size() - lidos);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            lidos += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    // erro stays empty on this path, which the caller reads as "exists but is not a report", not
    // as an open failure.
    return lidos == inicio.size() && inicio == kInicioRelatorio;
}

}  // namespace

// replace_extension() with no argument drops only the last extension. "dados/efd.txt" gives
// "dados/efd_erros.txt", "a.b.txt" gives "a.b_erros.txt", and a name without an extension just
// gets the suffix.
fs::path RelatorioPadrao(const fs::path& arquivo) {
    auto r = arquivo;
    r.replace_extension();
    return r.string() + "_erros.txt";
}

std::optional<fs::path> ArquivoLocalDoBanco(const std::string& local) {
    if (local.empty()) return std::nullopt;
    // A leading slash is a local absolute path, even when a colon follows later.
    if (local.front() == '/') return fs::path(local);
    const auto doisPontos = local.find(':');
    // With no colon the location is a plain path on this machine, relative or not.
    if (doisPontos == std::string::npos) return fs::path(local);
    std::string servidor = local.substr(0, doisPontos);
    servidor = servidor.substr(0, servidor.find('/'));
    if (servidor != "localhost" && servidor != "127.0.0.1") return std::nullopt;
    return fs::path(local.substr(doisPontos + 1));
}

std::optional<std::string> RecusaRelatorio(const fs::path& relatorio, const fs::path& arquivo,
                                           const fs::path& pastaBackup, const std::string& localBanco,
                                           const fs::path& registro) {
    const std::string nome = relatorio.string();
    // An empty path is refused before any file system call.
    if (nome.empty()) return std::string("--relatorio precisa do caminho de um arquivo");
    auto recusa = [&](const std::string& motivo) {
        return fmt::format("--relatorio \"{}\" {}; o relatório não o substitui. Escolha outro nome.", nome, motivo);
    };
    // The name checks work even when the targets do not exist yet. Their order only decides which
    // message is shown.
    if (MesmoArquivo(relatorio, arquivo)) return recusa("é o próprio arquivo da escrituração");
    if (Resolvido(relatorio) == Resolvido(pastaBackup)) return recusa("é a pasta das cópias de segurança do arquivo");
    // Any file directly in the backup folder is refused, since AfastarRelatorioAntigo puts
    // numbered copies there.
    if (Resolvido(relatorio).parent_path() == Resolvido(pastaBackup))
        return recusa("fica na pasta das cópias de segurança do arquivo");
    // An empty registro means no parameter record is saved, so there is nothing to compare.
    if (!registro.empty() && MesmoArquivo(relatorio, registro)) return recusa("é o registro de parâmetros");
    // Only a database file that ArquivoLocalDoBanco can name on this machine is compared.
    if (auto banco = ArquivoLocalDoBanco(localBanco); banco && MesmoArquivo(relatorio, *banco))
        return recusa("é o banco de dados");
    bool existe = false;
    // Refuses a folder, FIFO, device or other type, and a path stat cannot examine. existe tells a
    // regular file apart from nothing at all.
    if (auto tipo = NaoRegular(relatorio, existe)) return recusa(*tipo);
    if (existe) {
        std::string erro;
        // An existing regular file is replaced only when it begins with kInicioRelatorio. An empty
        // erro means it opened but did not match; a non-empty one means the open failed.
        if (!PareceRelatorio(relatorio, erro))
            return recusa(erro.empty() ? std::string("já existe e não é um relatório de erros deste programa")
                                       : fmt::format("já existe e não pode ser lido ({})", erro));
    }
    // Tested last, once the target itself is accepted. The message differs because the path is
    // acceptable but its folder is not.
    if (auto pasta = PastaNaoGrava(relatorio))
        return fmt::format("--relatorio \"{}\": {}; o relatório não poderia ser gravado.", nome, *pasta);
    return std::nullopt;
}

// Unlike the report, the record may replace any existing regular file; its content is not
// examined.
std::optional<std::string> RecusaRegistro(const fs::path& registro, const fs::path& arquivo) {
    const std::string nome = registro.string();
    if (MesmoArquivo(registro, arquivo))
        return fmt::format("o registro de parâmetros \"{}\" é o próprio arquivo da escrituração; escolha outro.", nome);
    bool existe = false;
    if (auto tipo = NaoRegular(registro, existe))
        return fmt::format("o registro de parâmetros \"{}\" {}; --salvar não o substitui.", nome, *tipo);
    // An existing record must be readable by the real user, and errno comes from this access call.
    if (existe && ::access(registro.c_str(), R_OK) != 0)
        return fmt::format("o registro de parâmetros \"{}\" não pode ser lido ({}).", nome, ErroSistema(errno));
    if (auto pasta = PastaNaoGrava(registro))
        return fmt::format("o registro de parâmetros \"{}\" não poderia ser salvo: {}.", nome, *pasta);
    return std::nullopt;
}

// Only a regular file is moved. A missing path, another type or a stat error returns nothing, as
// there is nothing to do.
std::optional<std::string> AfastarRelatorioAntigo(const fs::path& relatorio, const fs::path& pastaBackup) {
    std::error_code ec;
    if (!fs::is_regular_file(relatorio, ec)) return std::nullopt;
    // If the folder cannot be created, ec stops the loop before the first try and the message
    // carries the error.
    fs::create_directories(pastaBackup, ec);
    // Names run from 1 to kMaiorNumeroBackup with at least three digits, so number 7 of
    // "erros.txt" is "erros.txt.007". If every name is taken, the loop ends with ec clear and the
    // message says all names are occupied.
    for (int numero = 1; numero <= kMaiorNumeroBackup && !ec; ++numero) {
        const fs::path destino = pastaBackup / fmt::format("{}.{:03}", relatorio.filename().string(), numero);
        // A second name first, so that no backup of another run is replaced.
        if (::link(relatorio.c_str(), destino.c_str()) != 0) {
            const int e = errno;
            // The name already holds an earlier copy, so the next number is tried.
            if (e == EEXIST) continue;
            // Only errors meaning the file system or folder refuses a hard link fall back to
            // rename. Any other error ends the attempt and is reported.
            if (e != EXDEV && e != EPERM && e != EOPNOTSUPP && e != EMLINK && e != ENOSYS) {
                ec.assign(e, std::generic_category());
                break;
            }
            // A folder without hard links: moved under a name that is free.
            if (fs::exists(destino, ec)) continue;
            // rename leaves nothing at the old path, so no remove follows a successful rename.
            fs::rename(relatorio, destino, ec);
            if (!ec) return std::nullopt;
            break;
        }
        // The link succeeded, so the copy exists under destino. Removing the old name completes
        // the move.
        fs::remove(relatorio, ec);
        if (!ec) return std::nullopt;
        // If the old name cannot be removed, the new link is dropped so the folder holds no second
        // copy, and the removal error is reported.
        std::error_code ignorado;
        fs::remove(destino, ignorado);
        break;
    }
    return fmt::format(
        "O relatório de erros de uma geração anterior \"{}\" não pôde ser guardado em \"{}\" e ficou onde estava: {}",
        relatorio.string(), pastaBackup.string(), ec ? ec.message() : std::string("todos os nomes estão ocupados"));
}

}  // namespace sped
