/*
 * Fetches and parses the connection-manager directory. ListarBancos asks HttpCliente for the list
 * path under the base address built by SetHost, then deciphers the body with DecifrarRespostaNexo.
 * The clear text is converted to UTF-8 for the JSON parser and read into companies and their
 * database entries, with text fields converted back to single-byte. Campo, CampoInteiro and
 * CampoTexto turn every missing or mistyped field into std::runtime_error, which ListarBancos
 * catches and keeps as UltimoErro. BancosDoTipo and PrimeiroBancoDoTipo select entries from a
 * company already read.
 */
#include "nexo/NexoConnection.h"

#include <charconv>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "nexo/CifraNexo.h"
#include "support/Codificacao.h"

namespace sped::nexo {

namespace {

constexpr int kPortaPadrao = 8080;

// Accepts only a text that is wholly an integer within int range: "8081" gives 8081, while "",
// "80a" or a number too large give nothing.
std::optional<int> Inteiro(std::string_view texto) {
    int valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc{} || fim != texto.data() + texto.size()) return std::nullopt;
    return valor;
}

// Throws when the element is not an object as well as when the field is absent, so callers can
// pass list elements without checking their kind.
const nlohmann::json& Campo(const nlohmann::json& objeto, const char* nome) {
    if (!objeto.is_object()) throw std::runtime_error("diretório: elemento não é um objeto");
    const auto it = objeto.find(nome);
    if (it == objeto.end()) throw std::runtime_error(fmt::format("diretório: falta o campo \"{}\"", nome));
    return *it;
}

// The JSON number 12 and the string "12" both give 12; a fraction, a boolean or "12a" throws.
int CampoInteiro(const nlohmann::json& objeto, const char* nome) {
    const auto& v = Campo(objeto, nome);
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) {
        if (const auto valor = Inteiro(v.get_ref<const std::string&>())) return *valor;
    }
    throw std::runtime_error(fmt::format("diretório: o campo \"{}\" não é um número inteiro", nome));
}

// null reads as empty text; other values are converted back to the program's single-byte text, so
// a character that code page lacks comes back as '?'.
std::string CampoTexto(const nlohmann::json& objeto, const char* nome) {
    const auto& v = Campo(objeto, nome);
    if (v.is_null()) return {};
    if (!v.is_string()) throw std::runtime_error(fmt::format("diretório: o campo \"{}\" não é um texto", nome));
    return Utf8ParaCp1252(v.get_ref<const std::string&>());
}

}  // namespace

// Compares the whole text, so "a", "AA" or an empty text also give G.
TipoBanco TipoBancoDaLetra(std::string_view letra) {
    if (letra == "A") return TipoBanco::A;
    if (letra == "O") return TipoBanco::O;
    if (letra == "C") return TipoBanco::C;
    if (letra == "F") return TipoBanco::F;
    if (letra == "X") return TipoBanco::X;
    return TipoBanco::G;
}

std::vector<TCompanyInfo> LerDiretorioNexo(std::string_view textoClaro) {
    nlohmann::json raiz;
    try {
        // The deciphered text is single-byte while the parser expects UTF-8, hence the conversion
        // before parsing.
        raiz = nlohmann::json::parse(Cp1252ParaUtf8(textoClaro));
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own text quotes the bytes it stopped at, which may be
        // a database password: only the position goes on.
        throw std::runtime_error(fmt::format("diretório: JSON inválido perto do byte {}", e.byte));
    }
    if (!raiz.is_array()) throw std::runtime_error("diretório: a resposta não é uma lista de empresas");
    std::vector<TCompanyInfo> empresas;
    empresas.reserve(raiz.size());
    for (const auto& e : raiz) {
        TCompanyInfo empresa;
        empresa.codigo = CampoInteiro(e, "codigo");
        empresa.nome = CampoTexto(e, "nome");
        const auto& bancos = Campo(e, "bancos");
        if (!bancos.is_array()) throw std::runtime_error("diretório: \"bancos\" não é uma lista");
        for (const auto& b : bancos) {
            TDatabaseInfo banco;
            banco.id = CampoInteiro(b, "id");
            banco.host = CampoTexto(b, "host");
            banco.password = CampoTexto(b, "password");
            banco.tipo = TipoBancoDaLetra(CampoTexto(b, "type"));
            banco.description = CampoTexto(b, "description");
            banco.parent = CampoInteiro(b, "parent");
            // The index this company will have once it is pushed below, since empresas holds only
            // the companies before it: entries of the third company get 2.
            banco.indiceEmpresa = empresas.size();
            empresa.bancos.push_back(std::move(banco));
        }
        empresas.push_back(std::move(empresa));
    }
    return empresas;
}

TNexoConnection::TNexoConnection(NexoCredenciais credenciais, std::chrono::milliseconds tempoLeitura)
    : credenciais_(std::move(credenciais)) {
    http_.DefinirTempoLeitura(tempoLeitura);
    // With an empty host the port is 8080 and the base address has no host name until SetHost
    // receives a real one.
    SetHost("");
}

// Splits at the first colon: "srv:9090" gives port 9090, while "srv" and "srv:x" give 8080; only
// the name goes into the base address, and Host() keeps the text as given.
void TNexoConnection::SetHost(std::string_view valor) {
    host_ = valor;
    const auto doisPontos = valor.find(':');
    const std::string_view nome = valor.substr(0, doisPontos);
    porta_ = doisPontos == std::string_view::npos ? kPortaPadrao
                                                  : Inteiro(valor.substr(doisPontos + 1)).value_or(kPortaPadrao);
    enderecoBase_ = fmt::format("http://{}:{}", nome, porta_);
}

void TNexoConnection::ListarBancos() noexcept {
    try {
        // State is reset first, so a throw anywhere below leaves the connection offline with no
        // companies; offline_ turns false only after the whole list has been read.
        empresas_.clear();
        offline_ = true;
        ultimoErro_.clear();
        // Credentials are set again on every call, so each request authenticates with those given
        // at construction.
        http_.DefinirCredenciais(credenciais_.usuario, credenciais_.senha);
        const auto resposta = http_.Get(enderecoBase_ + CAMINHO_LISTA);
        empresas_ = LerDiretorioNexo(DecifrarRespostaNexo(resposta.corpo, credenciais_.chave));
        offline_ = false;
    } catch (const std::exception& e) {
        empresas_.clear();
        // Copying the message may itself throw; that is swallowed to keep the noexcept promise,
        // and UltimoErro stays as cleared above.
        try {
            ultimoErro_ = e.what();
        } catch (...) {
        }
    } catch (...) {
        // An exception not derived from std::exception leaves UltimoErro empty.
        empresas_.clear();
    }
}

const TCompanyInfo& TNexoConnection::Empresa(std::size_t indice) const {
    if (indice >= empresas_.size()) {
        throw std::out_of_range(
            fmt::format("Empresa {} fora da lista do servidor de conexões ({} empresas)", indice, empresas_.size()));
    }
    return empresas_[indice];
}

std::vector<TDatabaseInfo> TNexoConnection::BancosDoTipo(const TCompanyInfo& empresa, TipoBanco tipo, int parent) {
    std::vector<TDatabaseInfo> encontrados;
    for (const auto& b : empresa.bancos) {
        if (b.tipo == tipo && (parent <= 0 || b.parent == parent)) encontrados.push_back(b);
    }
    return encontrados;
}

std::optional<TDatabaseInfo> TNexoConnection::PrimeiroBancoDoTipo(const TCompanyInfo& empresa, TipoBanco tipo,
                                                                  int parent, bool qualquerPai) {
    auto bancos = BancosDoTipo(empresa, tipo, parent);
    // Passing -1 removes the parent filter, so the fallback takes the first entry of the kind in
    // list order.
    if (bancos.empty() && qualquerPai) bancos = BancosDoTipo(empresa, tipo, -1);
    if (bancos.empty()) return std::nullopt;
    return std::move(bancos.front());
}

}  // namespace sped::nexo
