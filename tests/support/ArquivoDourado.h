#pragma once
// A company month through the command line, compared line by line with its
// expected file: golden/SPED_EFD_2024_03.TXT beside the fixture empresa.sql,
// each figure derived in golden/README.md; and the layout problems and
// warnings the run's check finds in it, as the run prints them, with
// golden/problemas-leiaute.txt (the run ends with 3 when there is a problem,
// 0 otherwise). SPED_GOLDEN_ATUALIZAR=1 rewrites both expected files from the
// run, for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BancoTeste.h"
#include "cli/ComandoGerar.h"

namespace sped::test {

inline std::vector<std::string> LinhasDoTexto(const std::string& texto) {
    std::vector<std::string> linhas;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(l);
    }
    return linhas;
}

// Runs `sped-efd generate` for establishment 1, March 2024, on the fixture of
// `pasta` with the given `--set` values, expects exit 0 and the expected file.
inline void CompararComArquivoDourado(const std::filesystem::path& pasta, const std::vector<std::string>& valores) {
    BancoTeste banco;
    banco.executarArquivo(pasta / "empresa.sql");
    banco.fechar();
    const auto saida = banco.pasta() / "saida";
    std::vector<std::string> args = {"--database",   banco.arquivo().string(),
                                     "--filial",     "1",
                                     "--periodo",    "2024-03",
                                     "--saida",      saida.string(),
                                     "--parametros", (banco.pasta() / "parametros.json").string()};
    for (const auto& v : valores) {
        args.push_back("--set");
        args.push_back(v);
    }
    std::ostringstream out, err;
    cli::ComandoGerar comando(out, err, false);
    const int status = comando.execute(args);
    // What the check after the run says of the file: its problems and warnings.
    std::string problemas;
    bool algumProblema = false;
    for (const auto& l : LinhasDoTexto(err.str())) {
        if (!l.starts_with("leiaute: ") && !l.starts_with("aviso: ")) continue;
        problemas += l + "\n";
        algumProblema = algumProblema || l.starts_with("leiaute: ");
    }
    const auto problemasEsperados = pasta / "problemas-leiaute.txt";
    if (std::getenv("SPED_GOLDEN_ATUALIZAR")) std::ofstream(problemasEsperados, std::ios::binary) << problemas;
    EXPECT_EQ(LinhasDoTexto(problemas), LinhasDoTexto(LerArquivo(problemasEsperados))) << err.str();
    ASSERT_EQ(status, algumProblema ? 3 : 0) << out.str() << err.str();
    const std::string gerado = LerArquivo(saida / "SPED_EFD_2024_03.TXT");
    const auto esperado = pasta / "SPED_EFD_2024_03.TXT";
    if (std::getenv("SPED_GOLDEN_ATUALIZAR")) std::ofstream(esperado, std::ios::binary) << gerado;

    const auto linhasGeradas = LinhasDoTexto(gerado);
    const auto linhasEsperadas = LinhasDoTexto(LerArquivo(esperado));
    // The file carries the day of the run nowhere: every line is compared.
    ASSERT_EQ(linhasGeradas.size(), linhasEsperadas.size()) << gerado;
    for (std::size_t i = 0; i < linhasEsperadas.size(); ++i)
        EXPECT_EQ(linhasGeradas[i], linhasEsperadas[i]) << "linha " << i + 1;
}

}  // namespace sped::test
