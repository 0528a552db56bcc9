/*
 * Performs one blocking GET through libcurl's multi interface, so that the wait for data can be
 * timed per request. Get builds an easy handle and points its write and header callbacks at a
 * local Transferencia. That record collects the body, the last status line and the time of the
 * last activity. Get then drives the transfer until it ends, stalls past the read time-out or
 * fails. Every failure becomes ErroHttp, and it names the address with its user information
 * removed.
 */
#include "nexo/HttpCliente.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

namespace sped::nexo {

namespace {

using Relogio = std::chrono::steady_clock;

// The static runs curl_global_init once per process; if that failed, every later call throws again
// instead of retrying.
void IniciarCurl() {
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!iniciado) throw ErroHttp("libcurl não pôde ser iniciada");
}

// Deleters for the unique_ptrs in Get, so both handles are freed on every exit path, including the
// throws.
struct LiberaEasy {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaMulti {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// Keeps the transfer inside the multi handle for as long as it runs.
class Anexo {
public:
    Anexo(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) throw ErroHttp("libcurl: falha ao preparar a requisição");
    }
    ~Anexo() { curl_multi_remove_handle(multi_, easy_); }
    Anexo(const Anexo&) = delete;
    Anexo& operator=(const Anexo&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

// State shared by Get and the two callbacks; ultimaAtividade is refreshed on every received chunk
// of body or header, and the stall check measures from it.
struct Transferencia {
    std::string corpo;
    std::string linhaStatus;
    Relogio::time_point ultimaAtividade = Relogio::now();
};

// Runs inside curl_multi_perform, and an exception must not cross back into libcurl; an allocation
// failure therefore returns 0, which libcurl takes as a write error that ends the transfer with a
// failure.
std::size_t ReceberCorpo(char* dados, std::size_t tamanho, std::size_t n, void* contexto) noexcept {
    auto* t = static_cast<Transferencia*>(contexto);
    try {
        t->corpo.append(dados, tamanho * n);
    } catch (...) {
        return 0;  // aborts the transfer
    }
    t->ultimaAtividade = Relogio::now();
    return tamanho * n;
}

std::size_t ReceberCabecalho(char* dados, std::size_t tamanho, std::size_t n, void* contexto) noexcept {
    auto* t = static_cast<Transferencia*>(contexto);
    std::string_view linha(dados, tamanho * n);
    // Only status lines are kept, without their line end; when several responses arrive, such as
    // an interim 100 answer, the last one wins.
    if (linha.starts_with("HTTP/")) {
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.remove_suffix(1);
        try {
            t->linhaStatus.assign(linha);
        } catch (...) {
            return 0;
        }
    }
    t->ultimaAtividade = Relogio::now();
    return tamanho * n;
}

// The address as it may appear in a message: user information ("user:pw@")
// is dropped.
std::string UrlParaMensagem(std::string_view url) {
    const auto esquema = url.find("://");
    const auto inicioHost = esquema == std::string_view::npos ? 0 : esquema + 3;
    const auto fimHost = url.find_first_of("/?#", inicioHost);
    const auto arroba = url.substr(0, fimHost).rfind('@');
    if (arroba == std::string_view::npos || arroba < inicioHost) return std::string(url);
    return std::string(url.substr(0, inicioHost)).append(url.substr(arroba + 1));
}

// Any option libcurl refuses aborts the request before it starts, instead of letting it run with a
// default.
void Configurar(CURL* c, CURLoption opcao, auto valor) {
    if (curl_easy_setopt(c, opcao, valor) != CURLE_OK) throw ErroHttp("libcurl: opção não aceita");
}

}  // namespace

void HttpCliente::DefinirCredenciais(std::string usuario, std::string senha) {
    usuario_ = std::move(usuario);
    senha_ = std::move(senha);
}

RespostaHttp HttpCliente::Get(const std::string& url) const {
    IniciarCurl();
    const std::string endereco = UrlParaMensagem(url);
    // Declared before the handles, which point at them until they are freed.
    Transferencia t;
    char erro[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, LiberaEasy> easy(curl_easy_init());
    std::unique_ptr<CURLM, LiberaMulti> multi(curl_multi_init());
    if (!easy || !multi) throw ErroHttp("libcurl: falha ao criar a requisição");

    CURL* c = easy.get();
    Configurar(c, CURLOPT_URL, url.c_str());
    // Restricts the transfer to plain and secure HTTP, so an address with another scheme is
    // refused.
    Configurar(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals, which matters when requests run outside the main thread.
    Configurar(c, CURLOPT_NOSIGNAL, 1L);
    // The read time-out also bounds connection set-up.
    Configurar(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(tempoLeitura_.count()));
    Configurar(c, CURLOPT_ERRORBUFFER, erro);
    Configurar(c, CURLOPT_WRITEFUNCTION, &ReceberCorpo);
    Configurar(c, CURLOPT_WRITEDATA, &t);
    Configurar(c, CURLOPT_HEADERFUNCTION, &ReceberCabecalho);
    Configurar(c, CURLOPT_HEADERDATA, &t);
    // Without a user no authentication is configured at all.
    if (!usuario_.empty()) {
        Configurar(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        Configurar(c, CURLOPT_USERNAME, usuario_.c_str());
        Configurar(c, CURLOPT_PASSWORD, senha_.c_str());
    }

    // The multi interface lets us watch the time since the last bytes arrived
    // with millisecond precision; libcurl's own low-speed limit counts seconds.
    Anexo anexo(multi.get(), c);
    // The clock restarts here, so the time spent building the handles does not count as a stall.
    t.ultimaAtividade = Relogio::now();
    // ativos starts at 1 only to enter the loop; curl_multi_perform sets it to the number of
    // running transfers, and 0 means this one has finished, whether it succeeded or not.
    for (int ativos = 1;;) {
        const CURLMcode mc = curl_multi_perform(multi.get(), &ativos);
        if (mc != CURLM_OK) throw ErroHttp(fmt::format("Falha no acesso a {}: {}", endereco, curl_multi_strerror(mc)));
        if (ativos == 0) break;
        const auto parado = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - t.ultimaAtividade);
        if (parado >= tempoLeitura_) {
            throw ErroHttp(fmt::format("Tempo esgotado: {} não respondeu em {} ms", endereco, tempoLeitura_.count()));
        }
        // Sleeps until just past the deadline, a second at most; with a 5000 ms limit and 4200 ms
        // idle, for example, the poll waits 801 ms, and socket activity wakes it sooner.
        const auto espera = std::min<long long>((tempoLeitura_ - parado).count() + 1, 1000);
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(espera), nullptr);
    }

    int restantes = 0;
    CURLcode resultado = CURLE_OK;
    // The outcome of the finished transfer comes from the multi handle's message queue; the error
    // buffer, when libcurl filled it, gives a more specific text than curl_easy_strerror.
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &restantes)) {
        if (msg->msg == CURLMSG_DONE) resultado = msg->data.result;
    }
    if (resultado != CURLE_OK) {
        throw ErroHttp(
            fmt::format("Falha no acesso a {}: {}", endereco, erro[0] ? erro : curl_easy_strerror(resultado)));
    }

    RespostaHttp resposta;
    // Any status below 400 is returned with its body as received.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
    if (resposta.status >= 400) {
        const std::string causa = t.linhaStatus.empty() ? fmt::format("HTTP {}", resposta.status) : t.linhaStatus;
        throw ErroHttp(fmt::format("{} respondeu {}", endereco, causa), resposta.status);
    }
    resposta.corpo = std::move(t.corpo);
    return resposta;
}

std::string HttpCliente::CodificarParaUrl(std::string_view texto) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string saida;
    for (char ch : texto) {
        // Each byte is encoded on its own as two upper-case hexadecimal digits, so "a b" gives
        // "a%20b" and a byte above 0x7F becomes one escape.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            saida += ch;
        } else {
            saida += '%';
            saida += kHex[b >> 4];
            saida += kHex[b & 0x0F];
        }
    }
    return saida;
}

}  // namespace sped::nexo
