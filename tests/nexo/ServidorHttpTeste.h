#pragma once
// A real HTTP/1.1 server on 127.0.0.1 (ephemeral port) inside the test
// process: one thread, one connection at a time, each answered by a handler
// the test gives. Every wait is bounded, so a client bug cannot hang a test.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sped::nexo::teste {

struct RequisicaoRecebida {
    std::string metodo;
    std::string alvo;         // path and query, as sent
    std::string autorizacao;  // the Authorization header's value, or empty
};

struct RespostaTeste {
    enum class Parada {
        Nenhuma,        // send everything
        AntesDeTudo,    // send nothing and keep the connection open
        NoMeioDoCorpo,  // send the headers and half the body, then nothing
    };
    int status = 200;
    std::string motivo = "OK";
    std::vector<std::string> cabecalhos;  // "Name: value"
    std::string corpo;
    Parada parada = Parada::Nenhuma;
};

// A reply with this body, status and reason.
inline RespostaTeste Corpo(std::string corpo, int status = 200, std::string motivo = "OK") {
    RespostaTeste r;
    r.status = status;
    r.motivo = std::move(motivo);
    r.corpo = std::move(corpo);
    return r;
}

class ServidorHttpTeste {
public:
    using Tratador = std::function<RespostaTeste(const RequisicaoRecebida&)>;

    explicit ServidorHttpTeste(Tratador tratador);
    ~ServidorHttpTeste();
    ServidorHttpTeste(const ServidorHttpTeste&) = delete;
    ServidorHttpTeste& operator=(const ServidorHttpTeste&) = delete;

    int Porta() const { return porta_; }
    std::string Endereco() const;  // "http://127.0.0.1:<port>"
    std::vector<RequisicaoRecebida> Requisicoes() const;

private:
    void Rodar();
    void Atender(int conexao);

    Tratador tratador_;
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    mutable std::mutex mutex_;
    std::vector<RequisicaoRecebida> requisicoes_;
    std::thread thread_;
};

// A handler that insists on basic authentication: 401 with a Basic challenge
// until the request carries `usuario`:`senha`, then `resposta`.
ServidorHttpTeste::Tratador ExigirBasic(std::string usuario, std::string senha, RespostaTeste resposta);

}  // namespace sped::nexo::teste
