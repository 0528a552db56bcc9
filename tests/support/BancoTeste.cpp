/*
 * Gives each test its own database: a fresh temporary folder holding a copy of the per-process
 * template, with a connection opened at once and opened again on demand after fechar. The template
 * is the build's SPED_MODELO_ERP when it is at least as new as erp-schema.sql; otherwise the
 * process builds one in a folder of its own, kept until it exits. Every step that creates a folder
 * removes that folder if what follows throws.
 */
#include "BancoTeste.h"

#include <stdlib.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "ModeloErp.h"
#include "db/SqlScript.h"
#include "support/Codificacao.h"

namespace sped::test {

namespace {

std::filesystem::path CriarPastaTemporaria(std::string_view prefixo) {
    // mkdtemp rewrites the trailing XXXXXX of the string in place, so its buffer is passed
    // writable and the changed string becomes the folder's path.
    std::string modelo = (std::filesystem::temp_directory_path() / fmt::format("{}-XXXXXX", prefixo)).string();
    if (mkdtemp(modelo.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + modelo);
    }
    return modelo;
}

db::ConnectionSettings Configuracao(const std::filesystem::path& arquivo) {
    db::ConnectionSettings s;
    s.location = arquivo.string();
    return s;
}

// The empty schema every test database is copied from. The build leaves one
// ready (SPED_MODELO_ERP); a process whose build has none, or whose schema
// script changed after it was made, builds its own, removed when it ends.
class Modelo {
public:
    Modelo() {
        // When the build's file is current it is used where it lies and pasta_ stays empty, which
        // tells the destructor there is nothing to remove.
        if (Pronto()) {
            arquivo_ = SPED_MODELO_ERP;
            return;
        }
        pasta_ = CriarPastaTemporaria("sped-modelo");
        arquivo_ = pasta_ / "erp.fdb";
        try {
            CriarModeloErp(arquivo_);
        } catch (...) {
            std::error_code ec;
            std::filesystem::remove_all(pasta_, ec);
            throw;
        }
    }
    ~Modelo() {
        if (pasta_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    const std::filesystem::path& arquivo() const { return arquivo_; }

private:
    // A missing template or schema script sets ec and yields false; equal modification times count
    // as current.
    static bool Pronto() {
        std::error_code ec;
        const auto feito = std::filesystem::last_write_time(SPED_MODELO_ERP, ec);
        if (ec) return false;
        const auto esquema = std::filesystem::last_write_time(BancoTeste::pastaScripts() / "erp-schema.sql", ec);
        return !ec && feito >= esquema;
    }

    std::filesystem::path pasta_;
    std::filesystem::path arquivo_;
};

const Modelo& ModeloDoProcesso() {
    // Built on the first call and destroyed at program exit, so a template built here lives as
    // long as the process.
    static const Modelo modelo;
    return modelo;
}

}  // namespace

// pasta_ is declared before arquivo_, so it is ready when arquivo_ is built from it.
BancoTeste::BancoTeste() : pasta_(CriarPastaTemporaria("sped-teste")), arquivo_(pasta_ / "erp.fdb") {
    try {
        std::filesystem::copy_file(ModeloDoProcesso().arquivo(), arquivo_);
        con_.emplace(db::Connection::open(configuracao()));
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
        throw;
    }
}

BancoTeste::~BancoTeste() {
    // The connection is closed before the folder that holds its file is removed.
    con_.reset();
    std::error_code ec;
    std::filesystem::remove_all(pasta_, ec);
}

db::Connection& BancoTeste::conexao() {
    // After fechar, the next call opens a new connection to the same file.
    if (!con_) con_.emplace(db::Connection::open(configuracao()));
    return *con_;
}

db::ConnectionSettings BancoTeste::configuracao() const { return Configuracao(arquivo_); }

void BancoTeste::executar(std::string_view script) { db::ExecutarScript(conexao(), script); }

void BancoTeste::executarArquivo(const std::filesystem::path& script) { executar(Utf8ParaCp1252(LerArquivo(script))); }

void BancoTeste::fechar() { con_.reset(); }

std::filesystem::path BancoTeste::pastaScripts() { return SPED_PASTA_DB; }

// Builds e.g. "insert into FILIAL (COD_FI, NOME_FI) values (:COD_FI, :NOME_FI)" for columns COD_FI
// and NOME_FI: names go into the text, values only through the bound parameters.
void Inserir(db::Connection& con, const std::string& tabela, const std::vector<Coluna>& colunas) {
    std::string nomes, marcas;
    for (const auto& [nome, valor] : colunas) {
        nomes += (nomes.empty() ? "" : ", ") + std::string(nome);
        marcas += (marcas.empty() ? ":" : ", :") + std::string(nome);
    }
    db::Statement st(con, "insert into " + tabela + " (" + nomes + ") values (" + marcas + ")");
    for (const auto& [nome, valor] : colunas) st.set(nome, valor);
    auto tx = con.begin();
    st.execute(tx);
    tx.commit();
}

std::string LerArquivo(const std::filesystem::path& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("Não foi possível abrir " + caminho.string());
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    return std::move(conteudo).str();
}

}  // namespace sped::test
