#pragma once
// A company month through the command line, compared line by line with its
// expected file: golden/SPED_EFD_2024_03.TXT beside the fixture empresa.sql,
// each figure derived in golden/README.md. When the fixture has data problems
// on purpose, golden/ERROS.txt holds the entries the error report must list
// (and the run ends with status 3); without it the run must have none.
// SPED_GOLDEN_ATUALIZAR=1 rewrites the expected files from the run, for
// review.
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

// The entries of an error report ("Reg.: " lines with their continuations).
inline std::vector<std::string> EntradasDoRelatorio(const std::string& texto) {
    std::vector<std::string> entradas;
    for (const std::string& l : LinhasDoTexto(texto)) {
        if (l.starts_with("Reg.: "))
            entradas.push_back(l);
        else if (!entradas.empty() && l.starts_with("           ") && l.find_first_not_of(' ') != std::string::npos)
            entradas.push_back(l);
    }
    return entradas;
}

struct ArquivoGerado {
    int status = -1;
    std::string mensagens;  // standard output and error of the command
    std::string conteudo;   // the written file's bytes
    std::string relatorio;  // the error report's text; empty when none was written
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
    const auto relatorio = banco.pasta() / "relatorio.txt";
    args.push_back("--relatorio");
    args.push_back(relatorio.string());
    std::ostringstream out, err;
    cli::ComandoGerar comando(out, err, false);
    ArquivoGerado r;
    r.status = comando.execute(args);
    r.mensagens = out.str() + err.str();
    if (std::filesystem::exists(saida / "SPED_EFD_2024_03.TXT"))
        r.conteudo = LerArquivo(saida / "SPED_EFD_2024_03.TXT");
    if (std::filesystem::exists(relatorio)) r.relatorio = LerArquivo(relatorio);
    return r;
}

// The same run compared line by line with the expected file `arquivo` of
// `pasta`. The run must end with exit 0 (no data problem, and the run's own
// check of the written file found none either) unless the expected file has
// its expected error entries beside it (ERROS.txt for SPED_EFD_2024_03.TXT,
// NAME_ERROS.txt for NAME.TXT): then exit 3 and exactly those entries.
inline void CompararComArquivoDourado(const std::filesystem::path& pasta, const std::vector<std::string>& valores,
                                      const std::string& arquivo = "SPED_EFD_2024_03.TXT") {
    const ArquivoGerado r = GerarArquivoDoBanco(pasta, valores);
    const auto errosEsperados =
        pasta / (arquivo == "SPED_EFD_2024_03.TXT" ? std::string("ERROS.txt")
                                                   : std::filesystem::path(arquivo).stem().string() + "_ERROS.txt");
    const bool comErros = std::filesystem::exists(errosEsperados);
    if (std::getenv("SPED_GOLDEN_ATUALIZAR") && comErros && r.status == 3) {
        std::ofstream saida(errosEsperados, std::ios::binary);
        for (const auto& l : EntradasDoRelatorio(r.relatorio)) saida << l << '\n';
    }
    ASSERT_EQ(r.status, comErros ? 3 : 0) << r.mensagens;
    if (comErros) {
        EXPECT_EQ(EntradasDoRelatorio(r.relatorio), LinhasDoTexto(LerArquivo(errosEsperados)));
    }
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
