#pragma once
// A company month through the command line, compared line by line with its
// expected file: golden/SPED_EFD_2024_03.TXT beside the fixture empresa.sql,
// each figure derived in golden/README.md. When the fixture has data problems
// on purpose, golden/ERROS.txt holds the entries the error report must list;
// golden/problemas-leiaute.txt holds the layout problems and warnings the
// run's check finds in the file, as the run prints them. The run ends with 3
// when there is a data or layout problem, 0 otherwise.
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

// The data error entries of an error report ("Reg.: " lines with their
// continuations), before its layout sections.
inline std::vector<std::string> EntradasDoRelatorio(const std::string& texto) {
    std::vector<std::string> entradas;
    for (const std::string& l : LinhasDoTexto(texto)) {
        if (l.find("Problemas de leiaute no arquivo gravado") != std::string::npos) break;
        if (l.starts_with("Reg.: "))
            entradas.push_back(l);
        else if (!entradas.empty() && l.starts_with("           ") && l.find_first_not_of(' ') != std::string::npos)
            entradas.push_back(l);
    }
    return entradas;
}

struct ArquivoGerado {
    int status = -1;
    std::string mensagens;         // standard output and error of the command
    std::string conteudo;          // the written file's bytes
    std::string relatorio;         // the error report's text; empty when none was written
    std::string problemasLeiaute;  // the layout problems and warnings printed by the run
    bool algumProblemaLeiaute = false;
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
    // What the check after the run says of the file: its problems and warnings.
    for (std::string l : LinhasDoTexto(err.str())) {
        // Every message starts with the program's name.
        if (l.starts_with("sped-efd: ")) l.erase(0, 10);
        if (!l.starts_with("leiaute: ") && !l.starts_with("aviso: ")) continue;
        r.problemasLeiaute += l + "\n";
        r.algumProblemaLeiaute = r.algumProblemaLeiaute || l.starts_with("leiaute: ");
    }
    return r;
}

// The same run compared line by line with the expected file `arquivo` of
// `pasta`, with the expected error entries and layout problems beside it
// (ERROS.txt and problemas-leiaute.txt for SPED_EFD_2024_03.TXT; NAME_ERROS.txt
// and NAME_problemas-leiaute.txt for NAME.TXT). Without ERROS.txt the run must
// have no data problem.
inline void CompararComArquivoDourado(const std::filesystem::path& pasta, const std::vector<std::string>& valores,
                                      const std::string& arquivo = "SPED_EFD_2024_03.TXT") {
    const ArquivoGerado r = GerarArquivoDoBanco(pasta, valores);
    const bool padrao = arquivo == "SPED_EFD_2024_03.TXT";
    const std::string prefixo = padrao ? std::string() : std::filesystem::path(arquivo).stem().string() + "_";
    const auto errosEsperados = pasta / (prefixo + "ERROS.txt");
    const auto problemasEsperados = pasta / (prefixo + "problemas-leiaute.txt");
    const bool comErros = std::filesystem::exists(errosEsperados);
    if (std::getenv("SPED_GOLDEN_ATUALIZAR")) {
        if (comErros) {
            std::ofstream saida(errosEsperados, std::ios::binary);
            for (const auto& l : EntradasDoRelatorio(r.relatorio)) saida << l << '\n';
        }
        std::ofstream(problemasEsperados, std::ios::binary) << r.problemasLeiaute;
    }
    const std::string problemas =
        std::filesystem::exists(problemasEsperados) ? LerArquivo(problemasEsperados) : std::string();
    EXPECT_EQ(LinhasDoTexto(r.problemasLeiaute), LinhasDoTexto(problemas)) << r.mensagens;
    ASSERT_EQ(r.status, comErros || r.algumProblemaLeiaute ? 3 : 0) << r.mensagens;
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
