#include "ModeloErp.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "db/SqlScript.h"

namespace sped::test {

namespace {

std::string LerEsquema() {
    const auto caminho = std::filesystem::path(SPED_PASTA_DB) / "erp-schema.sql";
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("Não foi possível abrir " + caminho.string());
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    return std::move(conteudo).str();
}

}  // namespace

void CriarModeloErp(const std::filesystem::path& arquivo) {
    // Test databases need no protection against power loss: without
    // synchronous writes every commit is several times faster.
    db::ConnectionSettings semSincronia;
    semSincronia.location = arquivo.string();
    semSincronia.forcedWrites = false;
    db::Connection::create(semSincronia);
    db::ConnectionSettings s;
    s.location = arquivo.string();
    auto con = db::Connection::open(s);
    db::ExecutarScript(con, LerEsquema());
}

}  // namespace sped::test
