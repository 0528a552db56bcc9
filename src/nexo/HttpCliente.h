#pragma once
// A small blocking HTTP GET client (libcurl) for the two services the program
// talks to at start-up: the connection-manager server and the update service.
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sped::nexo {

struct RespostaHttp {
    long status = 0;
    std::string corpo;  // the body bytes as received
};

// A request that failed: no connection, no data within the read time-out, or
// an answer with status 400 or above (status() then holds it, else 0). The
// text names the address and the cause, never the password.
class ErroHttp : public std::runtime_error {
public:
    explicit ErroHttp(const std::string& mensagem, long status = 0) : std::runtime_error(mensagem), status_(status) {}
    long status() const { return status_; }

private:
    long status_;
};

class HttpCliente {
public:
    static constexpr std::chrono::milliseconds TEMPO_LEITURA_PADRAO{5000};

    // Basic authentication; an empty user sends none. When the server asks
    // for authorisation it gets these credentials.
    void DefinirCredenciais(std::string usuario, std::string senha);

    // Longest wait for the connection and, after it, for the next bytes of
    // the answer; a request that stalls that long fails.
    void DefinirTempoLeitura(std::chrono::milliseconds tempo) { tempoLeitura_ = tempo; }
    std::chrono::milliseconds TempoLeitura() const { return tempoLeitura_; }

    // Throws ErroHttp.
    RespostaHttp Get(const std::string& url) const;

    // Percent-encodes everything but the unreserved characters (RFC 3986), for
    // a value inside a query string.
    static std::string CodificarParaUrl(std::string_view texto);

private:
    std::string usuario_;
    std::string senha_;
    std::chrono::milliseconds tempoLeitura_ = TEMPO_LEITURA_PADRAO;
};

}  // namespace sped::nexo
