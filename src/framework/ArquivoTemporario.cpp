/*
 * Writes a file under its final name in one step, and reads files back in blocks.
 * ArquivoTemporario names a temporary beside the final name from that name, this machine and the
 * process id, sweeps leftovers of dead processes, then opens it. Escrever appends, Concluir
 * flushes to disk and closes, and Colocar or ColocarSemSubstituir give the file its final name,
 * after which the destructor no longer unlinks it. Failures raise ErroArquivoTxt naming the final
 * file. GravarArquivoInteiro chains these steps, and LerArquivoInteiro collects the 1 MiB blocks
 * of LerEmBlocos.
 */
#include "framework/ArquivoTemporario.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace sped {

namespace fs = std::filesystem;

namespace {

std::string ErroSistema(int erro) { return std::generic_category().message(erro); }

// This machine's name, as temporary names carry it: a folder shared by
// several machines holds temporary files of processes this one cannot see.
std::string NomeMaquina() {
    char nome[256] = {};
    // The buffer is zeroed and one byte is held back, so a truncated name still ends in NUL; a
    // failure or an empty name gives "local".
    if (::gethostname(nome, sizeof nome - 1) != 0 || nome[0] == '\0') return "local";
    std::string r(nome);
    for (char& c : r)
        if (c == '.' || c == '/') c = '_';
    return r;
}

// ".<name>.<machine>.<process>.tmp" beside the final name.
std::string PrefixoTemporario(const fs::path& final) {
    return fmt::format(".{}.{}.", final.filename().string(), NomeMaquina());
}

// Temporary files of the same final name left by a process of this machine
// that no longer exists (a killed run) are removed.
void RemoverTemporariosAbandonados(const fs::path& final) {
    const std::string prefixo = PrefixoTemporario(final);
    std::error_code ec;
    fs::directory_iterator it(final.parent_path().empty() ? fs::path(".") : final.parent_path(), ec);
    if (ec) return;
    for (const auto& entrada : it) {
        const std::string nome = entrada.path().filename().string();
        if (!nome.starts_with(prefixo) || !nome.ends_with(".tmp")) continue;
        // The text between the prefix and ".tmp": final "a.TXT" on machine "m" gives prefix
        // ".a.TXT.m.", so ".a.TXT.m.123.tmp" yields "123".
        const std::string numero = nome.substr(prefixo.size(), nome.size() - prefixo.size() - 4);
        // At most nine digits keeps std::stol and the pid_t cast in range.
        if (numero.empty() || numero.size() > 9 || numero.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(numero));
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 only probes the process. The process counts as gone only on ESRCH, so EPERM
        // (alive, but another user's) keeps the file.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        fs::remove(entrada.path(), ec);
    }
}

}  // namespace

ArquivoTemporario::ArquivoTemporario(const fs::path& final)
    : final_(final), caminho_(final.parent_path() / (PrefixoTemporario(final) + std::to_string(::getpid()) + ".tmp")) {
    RemoverTemporariosAbandonados(final);
    // O_TRUNC reuses a leftover of this same process id; O_CLOEXEC keeps the descriptor out of
    // child processes.
    fd_ = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) Falhar("criar", errno);
}

ArquivoTemporario::~ArquivoTemporario() {
    if (fd_ >= 0) ::close(fd_);
    // Without a successful Colocar, the temporary is removed even after Concluir.
    if (!colocado_) ::unlink(caminho_.c_str());
}

void ArquivoTemporario::Escrever(std::string_view dados) {
    while (!dados.empty()) {
        // write may take fewer bytes than asked; the loop sends the rest and retries on EINTR.
        ssize_t n = ::write(fd_, dados.data(), dados.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Falhar("gravar", errno);
        }
        dados.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ArquivoTemporario::Concluir() {
    // Fechar leaves fd_ at -1, so a second call does nothing.
    if (fd_ >= 0) Fechar();
}

void ArquivoTemporario::Colocar() {
    Concluir();
    // Both names are in the same folder, so rename swaps the name in one step and replaces an
    // existing file.
    if (std::rename(caminho_.c_str(), final_.c_str()) != 0) Falhar("substituir", errno);
    colocado_ = true;
}

bool ArquivoTemporario::ColocarSemSubstituir() {
    Concluir();
    // link fails with EEXIST instead of overwriting, so checking for the name and taking it are
    // one step; on false the destructor unlinks the temporary.
    if (::link(caminho_.c_str(), final_.c_str()) != 0) {
        if (errno == EEXIST) return false;
        Falhar("criar", errno);
    }
    ::unlink(caminho_.c_str());
    colocado_ = true;
    return true;
}

void ArquivoTemporario::Fechar() {
    // fsync runs before close and rename, so the name never points at data not yet on disk.
    if (::fsync(fd_) != 0) Falhar("gravar", errno);
    int fd = fd_;
    // fd_ is cleared before close, so a throwing close leaves nothing for the destructor to close
    // again.
    fd_ = -1;
    if (::close(fd) != 0) Falhar("gravar", errno);
}

void ArquivoTemporario::Falhar(std::string_view acao, int erro) const {
    throw ErroArquivoTxt(fmt::format("Erro ao {} o arquivo \"{}\": {}", acao, final_.string(), ErroSistema(erro)));
}

void LerEmBlocos(const fs::path& arquivo, const std::function<void(std::string_view)>& usar) {
    int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ErroArquivoTxt(fmt::format("Erro ao ler o arquivo \"{}\": {}", arquivo.string(), ErroSistema(errno)));
    // Closes the descriptor on every exit, including exceptions thrown by usar.
    struct Fechar {
        int fd;
        ~Fechar() { ::close(fd); }
    } fechar{fd};
    std::vector<char> bloco(std::size_t{1} << 20);
    for (;;) {
        ssize_t n = ::read(fd, bloco.data(), bloco.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw ErroArquivoTxt(fmt::format("Erro ao ler o arquivo \"{}\": {}", arquivo.string(), ErroSistema(errno)));
        if (n == 0) return;
        // The view points into the reused block and is valid only during the call.
        usar(std::string_view(bloco.data(), static_cast<std::size_t>(n)));
    }
}

std::string LerArquivoInteiro(const fs::path& arquivo) {
    std::string conteudo;
    LerEmBlocos(arquivo, [&](std::string_view bloco) { conteudo.append(bloco); });
    return conteudo;
}

void GravarArquivoInteiro(const fs::path& arquivo, std::string_view conteudo) {
    // If Escrever or Colocar throws, the destructor removes the temporary and any earlier file
    // keeps its name.
    ArquivoTemporario saida(arquivo);
    saida.Escrever(conteudo);
    saida.Colocar();
}

}  // namespace sped
