/*
 * Decides whether a path for the error report would overwrite the database, the file being written
 * or anything directly in its backup folder, and moves an earlier report away. Paths are compared
 * after being made absolute and resolved through links and "..", with a filesystem equivalence
 * test added for names that resolve differently. A database location counts only when it names
 * this machine.
 */
#include "cli/DestinoRelatorio.h"

#include <fmt/format.h>

#include <system_error>

namespace sped::cli {
namespace {

namespace fs = std::filesystem;

// weakly_canonical resolves the part of the path that exists and normalises the rest; on an error,
// the lexically normalised absolute path is compared instead.
fs::path Resolvido(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? fs::absolute(p).lexically_normal() : r;
}

bool MesmoArquivo(const fs::path& a, const fs::path& b) {
    if (Resolvido(a) == Resolvido(b)) return true;
    std::error_code ec;
    // An error, such as one of the files not existing, counts as not the same file.
    return fs::equivalent(a, b, ec) && !ec;  // hard links
}

}  // namespace

std::optional<fs::path> ArquivoLocalDoBanco(const std::string& local) {
    if (local.empty()) return std::nullopt;
    if (local.front() == '/') return fs::path(local);
    const auto doisPontos = local.find(':');
    if (doisPontos == std::string::npos) return fs::path(local);
    std::string servidor = local.substr(0, doisPontos);
    servidor = servidor.substr(0, servidor.find('/'));
    if (servidor != "localhost" && servidor != "127.0.0.1") return std::nullopt;
    return fs::path(local.substr(doisPontos + 1));
}

std::optional<std::string> RecusaRelatorio(const fs::path& relatorio, const fs::path& arquivo,
                                           const fs::path& pastaBackup, const std::string& localBanco) {
    const std::string nome = relatorio.string();
    if (nome.empty()) return std::string("--relatorio precisa do caminho de um arquivo");
    std::error_code ec;
    // The checks run in this order and the first match wins; an error while checking for a folder
    // counts as not a folder.
    if (fs::is_directory(relatorio, ec))
        return fmt::format("--relatorio \"{}\" é uma pasta; informe o caminho de um arquivo", nome);
    if (auto banco = ArquivoLocalDoBanco(localBanco); banco && MesmoArquivo(relatorio, *banco))
        return fmt::format("--relatorio \"{}\" é o banco de dados; o relatório o destruiria", nome);
    if (MesmoArquivo(relatorio, arquivo))
        return fmt::format("--relatorio \"{}\" é o próprio arquivo da escrituração; escolha outro nome", nome);
    // Only the parent folder is compared, so a report directly inside the backup folder is refused
    // but one in a subfolder of it is not.
    if (Resolvido(relatorio).parent_path() == Resolvido(pastaBackup))
        return fmt::format("--relatorio \"{}\" fica na pasta das cópias de segurança do arquivo; escolha outra pasta",
                           nome);
    return std::nullopt;
}

std::optional<std::string> AfastarRelatorioAntigo(const fs::path& relatorio, const fs::path& pastaBackup) {
    std::error_code ec;
    // A missing path, a folder or an unreadable path means there is nothing to move.
    if (!fs::is_regular_file(relatorio, ec)) return std::nullopt;
    fs::create_directories(pastaBackup, ec);
    // For example, "erros.txt" goes to "erros.txt.001", or to ".002" when that name is taken; any
    // filesystem error ends the search.
    for (int numero = 1; numero <= 99 && !ec; ++numero) {
        fs::path destino = pastaBackup / fmt::format("{}.{:03}", relatorio.filename().string(), numero);
        if (fs::exists(destino, ec)) continue;
        fs::rename(relatorio, destino, ec);
        if (!ec) return std::nullopt;
    }
    // Reached when all 99 names are taken or a step failed: the old report is deleted instead, and
    // only a failed deletion returns a message.
    ec.clear();
    fs::remove(relatorio, ec);
    if (ec)
        return fmt::format("O relatório de erros de uma geração anterior \"{}\" não pôde ser removido: {}",
                           relatorio.string(), ec.message());
    return std::nullopt;
}

}  // namespace sped::cli
