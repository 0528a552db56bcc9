/*
 * Runs a loopback HTTP server for tests. The constructor binds a listening socket on a
 * kernel-chosen port and starts one thread in Rodar, which accepts one connection at a time and
 * hands it to Atender. Atender reads up to the end of the headers, records the method, target and
 * Authorization value under the mutex, then sends whatever the test's handler returns. The reply's
 * parada field decides whether the headers and body go out in full, partly or not at all. Every
 * wait polls in 50 ms slices and checks parar_, so the destructor's flag is seen within about one
 * slice of any wait.
 */
#include "ServidorHttpTeste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>
#include <string_view>

namespace sped::nexo::teste {

namespace {

// Bound on the whole life of one connection, from its first read to the end of any stall: 10000 ms
// is ten seconds.
constexpr int kEsperaMaximaMs = 10000;

// True only when poll reports the descriptor ready within ms milliseconds; a timeout, an error or
// an interrupted poll all give false, which callers treat as "try again".
bool EsperarLeitura(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

void EnviarTudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        // MSG_NOSIGNAL makes a send to a peer that has already closed fail with an error instead
        // of raising SIGPIPE in the test process.
        const ssize_t n = ::send(fd, dados.data(), dados.size(), MSG_NOSIGNAL);
        // A failed or zero-byte send ends the attempt silently; callers never learn how much went
        // out.
        if (n <= 0) return;
        dados.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Standard base64 with '=' padding, three bytes to four characters per pass. For "ab", v =
// 0x616200, and bits 18, 12 and 6 give "YWI", plus one '=' because there is no third byte.
std::string Base64(std::string_view s) {
    static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string saida;
    for (std::size_t i = 0; i < s.size(); i += 3) {
        // The first byte of a group always exists because i < size; missing later bytes stay zero.
        unsigned v = static_cast<unsigned char>(s[i]) << 16;
        if (i + 1 < s.size()) v |= static_cast<unsigned char>(s[i + 1]) << 8;
        if (i + 2 < s.size()) v |= static_cast<unsigned char>(s[i + 2]);
        saida += kAlfabeto[(v >> 18) & 63];
        saida += kAlfabeto[(v >> 12) & 63];
        // The third character is padding only when the group has one byte, the fourth when it has
        // one or two.
        saida += i + 1 < s.size() ? kAlfabeto[(v >> 6) & 63] : '=';
        saida += i + 2 < s.size() ? kAlfabeto[v & 63] : '=';
    }
    return saida;
}

}  // namespace

ServidorHttpTeste::ServidorHttpTeste(Tratador tratador) : tratador_(std::move(tratador)) {
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (escuta_ < 0) throw std::runtime_error("socket");
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for any free port; getsockname reads the chosen one back into
    // endereco.
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    // A backlog of 8 lets clients connect before the thread reaches accept. Any of the three calls
    // failing closes the socket first, since the destructor does not run for a constructor that
    // throws.
    if (::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || ::listen(escuta_, 8) != 0 ||
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        ::close(escuta_);
        throw std::runtime_error("bind/listen");
    }
    // Set before the thread starts, so Porta and Endereco are valid as soon as the constructor
    // returns.
    porta_ = ntohs(endereco.sin_port);
    // Started last, after every member it reads is set; it captures this, and the destructor's
    // join keeps the object alive until the thread ends.
    thread_ = std::thread([this] { Rodar(); });
}

// Setting parar_ before the join makes Rodar and Atender leave at their next 50 ms check; the
// listening socket is closed only after the thread stops using it.
ServidorHttpTeste::~ServidorHttpTeste() {
    parar_ = true;
    thread_.join();
    ::close(escuta_);
}

std::string ServidorHttpTeste::Endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }

// Returns a copy made under the mutex, because the server thread may be appending at the same
// time.
std::vector<RequisicaoRecebida> ServidorHttpTeste::Requisicoes() const {
    std::lock_guard trava(mutex_);
    return requisicoes_;
}

// Serves strictly one connection at a time: a second client waits in the backlog until Atender
// returns and its socket is closed.
void ServidorHttpTeste::Rodar() {
    while (!parar_) {
        // Polling instead of blocking in accept is what lets parar_ be noticed.
        if (!EsperarLeitura(escuta_, 50)) continue;
        const int conexao = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conexao < 0) continue;
        Atender(conexao);
        ::close(conexao);
    }
}

void ServidorHttpTeste::Atender(int conexao) {
    std::string pedido;
    // One deadline covers both reading the request and any later stall.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaMaximaMs);
    // Giving up here (stop, deadline, end of stream or error) records nothing and sends nothing.
    // Any request body is neither read nor parsed.
    while (pedido.find("\r\n\r\n") == std::string::npos) {
        if (parar_ || std::chrono::steady_clock::now() > limite) return;
        if (!EsperarLeitura(conexao, 50)) continue;
        char bloco[2048];
        const ssize_t n = ::recv(conexao, bloco, sizeof bloco, 0);
        if (n <= 0) return;
        pedido.append(bloco, static_cast<std::size_t>(n));
    }

    RequisicaoRecebida req;
    const std::string_view texto(pedido);
    const auto fimLinha = texto.find("\r\n");
    const std::string_view linha = texto.substr(0, fimLinha);
    const auto espaco1 = linha.find(' ');
    // For "GET /a?b=1 HTTP/1.1", espaco1 is 3 and espaco2 is 10, so metodo is "GET" and alvo is
    // "/a?b=1".
    const auto espaco2 = linha.find(' ', espaco1 + 1);
    req.metodo = linha.substr(0, espaco1);
    req.alvo = linha.substr(espaco1 + 1, espaco2 - espaco1 - 1);
    // Walks the header lines after the request line; the empty line of the final CRLF CRLF breaks
    // the loop before any body.
    for (auto pos = fimLinha + 2; pos < texto.size();) {
        const auto fim = texto.find("\r\n", pos);
        const std::string_view cabecalho = texto.substr(pos, fim - pos);
        if (cabecalho.empty()) break;
        constexpr std::string_view kAuth = "authorization:";
        // Compares the first 14 bytes case-insensitively with "authorization:"; the strict >
        // requires at least one byte after the colon.
        if (cabecalho.size() > kAuth.size()) {
            std::string nome(cabecalho.substr(0, kAuth.size()));
            for (char& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Leading spaces after the colon are dropped and trailing ones kept; a repeated header
            // overwrites the earlier one, so the last one wins.
            if (nome == kAuth) req.autorizacao = cabecalho.substr(cabecalho.find_first_not_of(' ', kAuth.size()));
        }
        pos = fim + 2;
    }
    {
        // Recorded before the handler runs, so the request shows in Requisicoes even when the
        // reply stalls.
        std::lock_guard trava(mutex_);
        requisicoes_.push_back(req);
    }

    const RespostaTeste resposta = tratador_(req);
    std::string cabecalhos = "HTTP/1.1 " + std::to_string(resposta.status) + " " + resposta.motivo + "\r\n";
    // Content-Length always states the full body size, even when only half is sent, so the client
    // sees a body that ends short.
    cabecalhos += "Content-Length: " + std::to_string(resposta.corpo.size()) + "\r\nConnection: close\r\n";
    for (const auto& c : resposta.cabecalhos) cabecalhos += c + "\r\n";
    cabecalhos += "\r\n";

    using Parada = RespostaTeste::Parada;
    // AntesDeTudo sends no byte at all; the other two modes send the status line and headers.
    if (resposta.parada != Parada::AntesDeTudo) EnviarTudo(conexao, cabecalhos);
    if (resposta.parada == Parada::Nenhuma) {
        EnviarTudo(conexao, resposta.corpo);
        return;
    }
    // Half rounds down: a 5-byte body sends 2 bytes.
    if (resposta.parada == Parada::NoMeioDoCorpo)
        EnviarTudo(conexao, resposta.corpo.substr(0, resposta.corpo.size() / 2));
    // Stall until the client gives up (its close reads as end of stream) or
    // the bound runs out.
    while (!parar_ && std::chrono::steady_clock::now() < limite) {
        if (!EsperarLeitura(conexao, 50)) continue;
        char lixo[256];
        // Anything the client sends is discarded; its close (recv returning 0) or an error ends
        // the stall.
        if (::recv(conexao, lixo, sizeof lixo, 0) <= 0) return;
    }
}

// The expected value is built once: usuario "a" and senha "b" give "Basic YTpi".
ServidorHttpTeste::Tratador ExigirBasic(std::string usuario, std::string senha, RespostaTeste resposta) {
    const std::string esperado = "Basic " + Base64(usuario + ":" + senha);
    // The lambda holds copies of esperado and resposta. The comparison is exact, so a missing
    // header (empty value), other letter case or extra spaces all get the 401 with a Basic
    // challenge.
    return [esperado, resposta](const RequisicaoRecebida& req) {
        if (req.autorizacao == esperado) return resposta;
        RespostaTeste negado;
        negado.status = 401;
        negado.motivo = "Unauthorized";
        negado.cabecalhos = {"WWW-Authenticate: Basic realm=\"nexo\""};
        negado.corpo = "negado";
        return negado;
    };
}

}  // namespace sped::nexo::teste
