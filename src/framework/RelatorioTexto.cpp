/*
 * Writes the report's pages as UTF-8 text. EscreverRelatorioTexto streams each page's lines,
 * converted from Windows-1252 and without their trailing blanks. GravarRelatorioTexto renders the
 * whole report into memory first, hands it to GravarArquivoInteiro in one call, and turns that
 * call's ErroArquivoTxt into a std::runtime_error.
 */
#include "framework/RelatorioTexto.h"

#include <fmt/format.h>

#include <sstream>
#include <stdexcept>

#include "framework/ArquivoTemporario.h"
#include "support/Codificacao.h"

namespace sped {

void EscreverRelatorioTexto(std::ostream& saida, const std::vector<TPaginaRelatorio>& paginas) {
    for (std::size_t p = 0; p < paginas.size(); ++p) {
        if (p > 0) saida << '\f';
        const auto& linhas = paginas[p].linhas();
        std::size_t usadas = linhas.size();
        while (usadas > 0 && linhas[usadas - 1].find_last_not_of(' ') == std::string::npos) --usadas;
        for (std::size_t i = 0; i < usadas; ++i) {
            std::string_view linha = linhas[i];
            const auto fim = linha.find_last_not_of(' ');
            // A line of only blanks is written as an empty line; only blank lines below the last
            // written one are dropped.
            linha = fim == std::string_view::npos ? std::string_view{} : linha.substr(0, fim + 1);
            saida << Cp1252ParaUtf8(linha) << '\n';
        }
    }
}

void GravarRelatorioTexto(const std::filesystem::path& arquivo, const std::vector<TPaginaRelatorio>& paginas) {
    std::ostringstream texto;
    // The text is complete before the file is touched, so a failure while laying out the pages
    // happens before anything is written.
    EscreverRelatorioTexto(texto, paginas);
    try {
        GravarArquivoInteiro(arquivo, texto.str());
    } catch (const ErroArquivoTxt& e) {
        throw std::runtime_error(fmt::format("Não foi possível gravar o relatório de erros: {}", e.what()));
    }
}

}  // namespace sped
