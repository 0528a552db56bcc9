/*
 * Loads the connection-manager credentials from the installation file. LerArquivoProtegido opens
 * the file, checks on the open descriptor that it is a regular file with no group or other
 * permission bits, and reads it whole. LerPares splits the text into key-value pairs with their
 * line numbers. CarregarCredenciaisNexo then checks each value and decodes the key pad from
 * hexadecimal. Every refusal goes through Recusar, whose message names the file and, where it
 * applies, the line, but never a value.
 */
#include "nexo/NexoCredenciais.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "support/Texto.h"

namespace sped::nexo {

namespace {

constexpr std::size_t kDigitosSenha = 32;

// Closes the descriptor on every exit, including the throws from Recusar while the file is still
// open.
class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void Recusar(const std::filesystem::path& arquivo, std::string_view motivo) {
    throw std::runtime_error(
        fmt::format("Arquivo de credenciais do servidor de conexões \"{}\": {}", arquivo.string(), motivo));
}

// Opens the file and checks its mode on the open descriptor, so the file read
// is the file checked.
std::string LerArquivoProtegido(const std::filesystem::path& arquivo) {
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Recusar(arquivo, fmt::format("não pode ser aberto ({})", std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        Recusar(arquivo, fmt::format("não pode ser examinado ({})", std::strerror(errno)));
    if (!S_ISREG(info.st_mode)) Recusar(arquivo, "não é um arquivo comum");
    // Any group or other bit refuses the file: modes 0600 and 0400 pass, while 0640 is refused and
    // the message shows 0640.
    if ((info.st_mode & 077) != 0) {
        Recusar(arquivo, fmt::format("tem permissões {:04o}; outros usuários não podem ter acesso a ele (chmod 600)",
                                     info.st_mode & 07777));
    }
    std::string conteudo;
    char bloco[4096];
    for (;;) {
        const ssize_t lidos = ::read(fd.get(), bloco, sizeof bloco);
        // A read interrupted by a signal is retried; a result of 0 is end of file.
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos < 0) Recusar(arquivo, fmt::format("falha de leitura ({})", std::strerror(errno)));
        if (lidos == 0) break;
        conteudo.append(bloco, static_cast<std::size_t>(lidos));
    }
    return conteudo;
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool SoHex(std::string_view s) {
    for (char c : s) {
        if (ValorHex(c) < 0) return false;
    }
    return true;
}

// key -> (value, line number)
std::map<std::string, std::pair<std::string, int>> LerPares(const std::filesystem::path& arquivo,
                                                            std::string_view conteudo) {
    std::map<std::string, std::pair<std::string, int>> pares;
    int numero = 0;
    // Lines are counted before blank and comment lines are skipped, so reported numbers match the
    // file; a last line without a newline is still read.
    while (!conteudo.empty()) {
        const auto fim = conteudo.find('\n');
        const std::string_view linha = ApararVista(conteudo.substr(0, fim));
        conteudo = fim == std::string_view::npos ? std::string_view{} : conteudo.substr(fim + 1);
        ++numero;
        if (linha.empty() || linha.front() == '#' || linha.front() == ';') continue;
        // The first '=' splits key from value, so a value may itself contain '='.
        const auto igual = linha.find('=');
        if (igual == std::string_view::npos) Recusar(arquivo, fmt::format("linha {} sem \"=\"", numero));
        const std::string chave(ApararVista(linha.substr(0, igual)));
        if (chave != "usuario" && chave != "senha" && chave != "chave_hex") {
            Recusar(arquivo, fmt::format("linha {}: chave desconhecida (aceitas: usuario, senha, chave_hex)", numero));
        }
        // emplace fails when the key is already present, which is how a repeated key is refused;
        // the message quotes only the key, one of the three known names.
        if (!pares.emplace(chave, std::pair{std::string(ApararVista(linha.substr(igual + 1))), numero}).second) {
            Recusar(arquivo, fmt::format("linha {}: \"{}\" repetida", numero, chave));
        }
    }
    return pares;
}

}  // namespace

NexoCredenciais CarregarCredenciaisNexo(const std::filesystem::path& arquivo) {
    const auto pares = LerPares(arquivo, LerArquivoProtegido(arquivo));
    // The returned reference points into pares, which lives until the function returns.
    auto valor = [&](const std::string& chave) -> const std::pair<std::string, int>& {
        const auto it = pares.find(chave);
        if (it == pares.end()) Recusar(arquivo, fmt::format("falta a linha \"{}=\"", chave));
        return it->second;
    };

    NexoCredenciais credenciais;
    credenciais.usuario = valor("usuario").first;
    if (credenciais.usuario.empty()) Recusar(arquivo, fmt::format("linha {}: usuário vazio", valor("usuario").second));

    const auto& [senha, linhaSenha] = valor("senha");
    // The password must be exactly 32 hexadecimal digits in either case; it is stored as that
    // text, not decoded to bytes.
    if (senha.size() != kDigitosSenha || !SoHex(senha)) {
        Recusar(arquivo, fmt::format("linha {}: a senha deve ter {} dígitos hexadecimais", linhaSenha, kDigitosSenha));
    }
    credenciais.senha = senha;

    const auto& [hex, linhaChave] = valor("chave_hex");
    if (hex.size() != 2 * TAMANHO_CHAVE_NEXO || !SoHex(hex)) {
        Recusar(arquivo,
                fmt::format("linha {}: a chave deve ter {} dígitos hexadecimais", linhaChave, 2 * TAMANHO_CHAVE_NEXO));
    }
    // Each pair of digits gives one byte, high digit first: "a0" gives 160 and "0F" gives 15.
    for (std::size_t i = 0; i < TAMANHO_CHAVE_NEXO; ++i) {
        credenciais.chave[i] = static_cast<std::uint8_t>(ValorHex(hex[2 * i]) * 16 + ValorHex(hex[2 * i + 1]));
    }
    return credenciais;
}

}  // namespace sped::nexo
