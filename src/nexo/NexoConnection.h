#pragma once
// Client of the connection-manager server's directory: which companies the
// installation has and where each company's databases are. Asked once at
// start-up; the program then opens the database found here.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nexo/HttpCliente.h"
#include "nexo/NexoCredenciais.h"

namespace sped::nexo {

// The one-letter "type" of a directory entry. Any other letter is G.
// The start-up finds the company by its G entry and opens its A entry.
enum class TipoBanco : int { G = 0, A = 1, O = 2, C = 3, F = 4, X = 5 };

TipoBanco TipoBancoDaLetra(std::string_view letra);

struct TDatabaseInfo {
    int id = 0;
    std::string host;  // the database location as the database client expects it
    std::string password;
    TipoBanco tipo = TipoBanco::G;
    std::string description;
    int parent = 0;
    std::size_t indiceEmpresa = 0;  // its company: TNexoConnection::Empresa(indiceEmpresa)
};

struct TCompanyInfo {
    int codigo = 0;
    std::string nome;
    std::vector<TDatabaseInfo> bancos;
};

class TNexoConnection {
public:
    static constexpr const char* CAMINHO_LISTA = "/services/rest/TAccessMethods/ListDatabases";

    explicit TNexoConnection(NexoCredenciais credenciais,
                             std::chrono::milliseconds tempoLeitura = HttpCliente::TEMPO_LEITURA_PADRAO);

    // "host" or "host:port"; a port that is not an integer gives 8080.
    void SetHost(std::string_view valor);
    const std::string& Host() const { return host_; }
    int Porta() const { return porta_; }
    const std::string& EnderecoBase() const { return enderecoBase_; }

    // True until a directory request succeeds, and again after one fails.
    bool Offline() const { return offline_; }
    // Answers are always enciphered.
    bool Encrypt() const { return true; }

    // Asks the server for the directory and replaces the company list. Never
    // throws: on any failure (no answer, HTTP error, time-out, damaged answer)
    // the list is left empty, Offline() true and UltimoErro() says why.
    void ListarBancos() noexcept;
    const std::string& UltimoErro() const { return ultimoErro_; }

    const std::vector<TCompanyInfo>& Empresas() const { return empresas_; }
    // Throws std::out_of_range past the end of the list.
    const TCompanyInfo& Empresa(std::size_t indice) const;

    // The company's entries of that kind, in list order; parent <= 0 takes
    // every entry of the kind, otherwise only those whose parent is `parent`.
    static std::vector<TDatabaseInfo> BancosDoTipo(const TCompanyInfo& empresa, TipoBanco tipo, int parent);
    // The first of BancosDoTipo; when there is none and `qualquerPai` is set,
    // the first entry of the kind whatever its parent.
    static std::optional<TDatabaseInfo> PrimeiroBancoDoTipo(const TCompanyInfo& empresa, TipoBanco tipo, int parent,
                                                            bool qualquerPai);

private:
    NexoCredenciais credenciais_;
    HttpCliente http_;
    std::string host_;
    int porta_ = 8080;
    std::string enderecoBase_;
    bool offline_ = true;
    std::string ultimoErro_;
    std::vector<TCompanyInfo> empresas_;
};

// Reads the deciphered directory text (single-byte, a JSON array of
// companies). Every field read must be present; a text field may be null
// (empty text), an integer field may also be written as a numeric string.
// Throws on anything else.
std::vector<TCompanyInfo> LerDiretorioNexo(std::string_view textoClaro);

}  // namespace sped::nexo
