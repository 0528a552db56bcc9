// One small company month through the command line, compared line by line
// with its expected file (golden/SPED_EFD_2024_03.TXT, derived in
// golden/README.md). SPED_GOLDEN_ATUALIZAR=1 rewrites the expected file
// from the run, for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BancoTeste.h"
#include "cli/ComandoGerar.h"

namespace sped::test {
namespace {

std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(l);
    }
    return linhas;
}

TEST(GoldenSaidas, MesDeUmaEmpresaPelaLinhaDeComando) {
    const std::filesystem::path pasta = std::filesystem::path(SPED_GOLDEN_DIR);
    BancoTeste banco;
    banco.executarArquivo(pasta / "empresa.sql");
    banco.fechar();
    const auto saida = banco.pasta() / "saida";
    std::ostringstream out, err;
    cli::ComandoGerar comando(out, err, false);
    const int status = comando.execute({"--database",   banco.arquivo().string(),
                                        "--filial",     "1",
                                        "--periodo",    "2024-03",
                                        "--saida",      saida.string(),
                                        "--parametros", (banco.pasta() / "parametros.json").string(),
                                        "--set",        "INCID_TRIB=1",
                                        "--set",        "IND_REG_CUM=9",
                                        "--set",        "TIPO_ESCRITURACAO=0",
                                        "--set",        "TIPO_CONTRIB=1",
                                        "--set",        "APROP_CRED=1",
                                        "--set",        "GERAR_ENTRADAS=N",
                                        "--set",        "COD_RECEITA_M205=691201",
                                        "--set",        "COD_RECEITA_M605=585601"});
    ASSERT_EQ(status, 0) << out.str() << err.str();
    const std::string gerado = LerArquivo(saida / "SPED_EFD_2024_03.TXT");
    const auto esperado = pasta / "SPED_EFD_2024_03.TXT";
    if (std::getenv("SPED_GOLDEN_ATUALIZAR")) std::ofstream(esperado, std::ios::binary) << gerado;

    auto linhasGeradas = Linhas(gerado);
    const auto linhasEsperadas = Linhas(LerArquivo(esperado));
    // The opening register carries the day of the run nowhere; every line is compared.
    ASSERT_EQ(linhasGeradas.size(), linhasEsperadas.size()) << gerado;
    for (std::size_t i = 0; i < linhasEsperadas.size(); ++i)
        EXPECT_EQ(linhasGeradas[i], linhasEsperadas[i]) << "linha " << i + 1;
}

}  // namespace
}  // namespace sped::test
