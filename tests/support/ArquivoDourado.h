#pragma once
// A company month through the command line, compared line by line with its
// expected file: golden/SPED_EFD_2024_03.TXT beside the fixture empresa.sql,
// each figure derived in golden/README.md. SPED_GOLDEN_ATUALIZAR=1 rewrites the
// expected file from the run, for review.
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

struct ArquivoGerado {
    int status = -1;
    std::string mensagens;  // standard output and error of the command
    std::string conteudo;   // the written file's bytes
};

// Runs `sped-efd generate` for establishment 1, March 2024, on the fixture of
// `pasta` with the given `--set` values.
inline ArquivoGerado GerarArquivoDoBanco(const std::filesystem::path& pasta, const std::vector<std::string>& valores) {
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
    ArquivoGerado r;
    r.status = comando.execute(args);
    r.mensagens = out.str() + err.str();
    if (std::filesystem::exists(saida / "SPED_EFD_2024_03.TXT"))
        r.conteudo = LerArquivo(saida / "SPED_EFD_2024_03.TXT");
    return r;
}

// The same run, expected to end with exit 0 (no data problem, and the run's
// own check of the written file found none either), compared line by line
// with the expected file `arquivo` of `pasta`.
inline void CompararComArquivoDourado(const std::filesystem::path& pasta, const std::vector<std::string>& valores,
                                      const std::string& arquivo = "SPED_EFD_2024_03.TXT") {
    const ArquivoGerado r = GerarArquivoDoBanco(pasta, valores);
    ASSERT_EQ(r.status, 0) << r.mensagens;
    const std::string& gerado = r.conteudo;
    const auto esperado = pasta / arquivo;
    if (std::getenv("SPED_GOLDEN_ATUALIZAR")) std::ofstream(esperado, std::ios::binary) << gerado;

    const auto linhasGeradas = LinhasDoTexto(gerado);
    const auto linhasEsperadas = LinhasDoTexto(LerArquivo(esperado));
    // The file carries the day of the run nowhere: every line is compared.
    ASSERT_EQ(linhasGeradas.size(), linhasEsperadas.size()) << gerado;
    for (std::size_t i = 0; i < linhasEsperadas.size(); ++i)
        EXPECT_EQ(linhasGeradas[i], linhasEsperadas[i]) << "linha " << i + 1;
}

}  // namespace sped::test
