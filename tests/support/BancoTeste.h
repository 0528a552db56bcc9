#pragma once
// A fresh ERP database for one test: an embedded database with the whole ERP
// schema (db/erp-schema.sql), empty, in a temporary folder of its own that is
// removed with the object.
//
//   sped::test::BancoTeste banco;
//   banco.executar("insert into FILIAL (COD_FI, NOME_FI) values (1, 'Matriz');");
//   auto tx = banco.conexao().begin();
//
// The schema is built once, by the build, into a template file (see
// ModeloErp.h); each BancoTeste copies that file, so a database costs a file
// copy and an attach.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/Database.h"

namespace sped::test {

class BancoTeste {
public:
    BancoTeste();
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    db::Connection& conexao();
    // Settings that attach another connection to the same file.
    db::ConnectionSettings configuracao() const;
    const std::filesystem::path& arquivo() const { return arquivo_; }
    const std::filesystem::path& pasta() const { return pasta_; }

    // Runs a script (isql syntax, see db/SqlScript.h); the text is taken as
    // Windows-1252 bytes, as narrow literals of our sources are.
    void executar(std::string_view script);
    // Runs a script file of the repository; such files are UTF-8 and their text
    // is converted to Windows-1252 first.
    void executarArquivo(const std::filesystem::path& script);

    // Closes the connection (for tests that open the file by other means);
    // conexao() opens it again.
    void fechar();

    // The folder of the schema scripts (db/ of the source tree).
    static std::filesystem::path pastaScripts();

private:
    std::filesystem::path pasta_;
    std::filesystem::path arquivo_;
    std::optional<db::Connection> con_;
};

// The bytes of a file; raises when it cannot be read.
std::string LerArquivo(const std::filesystem::path& caminho);

// A column of a fixture row and its value.
using Coluna = std::pair<const char*, db::Value>;

// Inserts one fixture row through a prepared insert with bound parameters, in
// its own transaction.
void Inserir(db::Connection& con, const std::string& tabela, const std::vector<Coluna>& colunas);

}  // namespace sped::test
