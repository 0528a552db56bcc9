/*
 * Tests that turn report pages into text: EscreverRelatorioTexto writes to a stream and
 * GravarRelatorioTexto to a file, and both are checked against the same expected bytes. Each
 * page's lines come out in UTF-8 with trailing blanks removed. Empty lines fill the gaps between
 * written rows, and a form feed separates pages. The error report built by MontarRelatorioErros is
 * also checked for how it splits its entries over pages.
 */
#include "framework/RelatorioTexto.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace sped {
namespace {

// Row 3, column 4 gives three leading spaces, and that row's trailing blanks are dropped; row 66
// on page 2 leaves 64 empty lines between the first line and "fim".
std::vector<TPaginaRelatorio> DuasPaginas() {
    std::vector<TPaginaRelatorio> paginas(2);
    paginas[0].Escrever(1, 1, "Pág. 1");
    paginas[0].Escrever(3, 4, "ação  ");
    paginas[1].Escrever(1, 1, "Pág. 2");
    paginas[1].Escrever(66, 1, "fim");
    return paginas;
}

// The UTF-8 the file must hold, spelled in bytes (the source's narrow
// literals are Windows-1252).
const std::string kEsperado =
    "P\xC3\xA1g. 1\n"
    "\n"
    "   a\xC3\xA7\xC3\xA3o\n"
    "\f"
    "P\xC3\xA1g. 2\n" +
    std::string(64, '\n') + "fim\n";

TEST(RelatorioTexto, Utf8SemBrancosFinaisEPaginasSeparadasPorFormFeed) {
    std::ostringstream saida;
    EscreverRelatorioTexto(saida, DuasPaginas());
    EXPECT_EQ(saida.str(), kEsperado);
}

TEST(RelatorioTexto, RelatorioDeErrosInteiro) {
    TListaErros lista;
    for (int i = 0; i < 60; ++i) lista.AdicionarErro("0150", "Participante sem CNPJ " + std::to_string(100 + i));
    const auto paginas = MontarRelatorioErros(lista, "LOJA", FazerDia(2024, 2, 1), FazerDia(2024, 2, 29),
                                              FazerDataHora(FazerDia(2024, 3, 7), 9, 5));
    std::ostringstream saida;
    EscreverRelatorioTexto(saida, paginas);
    const std::string texto = saida.str();
    // Exactly one form feed means the 60 errors fill two pages, with the last three on page 2.
    const auto ff = texto.find('\f');
    ASSERT_NE(ff, std::string::npos);
    EXPECT_EQ(texto.find('\f', ff + 1), std::string::npos);
    // Page 1: 4 lines of header and title, 57 entries.
    EXPECT_EQ(std::count(texto.begin(), texto.begin() + ff, '\n'), 61);
    EXPECT_NE(texto.find("P\xC3\xA1g.: 0002"), std::string::npos);
    EXPECT_NE(texto.find("gera\xC3\xA7\xC3\xA3o"), std::string::npos);
    EXPECT_TRUE(texto.ends_with("Reg.: 0150-Participante sem CNPJ 159\n"));
}

TEST(RelatorioTexto, GravaEmArquivoEFalhaComONomeDoArquivo) {
    const auto dir = std::filesystem::temp_directory_path() / ("relatorio_texto_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto arquivo = dir / "erros.txt";
    {
        // An old file longer than the new text checks that writing replaces the content instead of
        // leaving old bytes past the new end.
        std::ofstream antigo(arquivo);
        antigo << std::string(10000, 'x');
    }
    GravarRelatorioTexto(arquivo, DuasPaginas());
    std::ifstream lido(arquivo, std::ios::binary);
    std::stringstream conteudo;
    conteudo << lido.rdbuf();
    EXPECT_EQ(conteudo.str(), kEsperado);

    const auto semPasta = dir / "nao_existe" / "erros.txt";
    try {
        GravarRelatorioTexto(semPasta, DuasPaginas());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(semPasta.string()), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sped
