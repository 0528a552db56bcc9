#pragma once
// The error report as pages of fixed-width text, ready for any renderer (text
// file, print preview, PDF): the renderers only copy the lines.
#include <string>
#include <string_view>
#include <vector>

#include "framework/ListaErros.h"
#include "support/DataHora.h"

namespace sped {

// One page of a text-mode report: 66 lines of 136 columns, Windows-1252 text,
// one byte per column. Lines are kept without the blanks after their last
// character.
class TPaginaRelatorio {
public:
    static constexpr int kLinhas = 66;
    static constexpr int kColunas = 136;

    TPaginaRelatorio() : linhas_(kLinhas) {}

    // Places text at a 1-based line and column, over what was there; what
    // passes the last column is cut. Raises std::out_of_range for a position
    // outside the page.
    void Escrever(int linha, int coluna, std::string_view texto);
    // Places text so that its last character falls on `colunaFinal`.
    void EscreverAlinhadoDireita(int linha, int colunaFinal, std::string_view texto);

    const std::string& linha(int n) const { return linhas_.at(static_cast<std::size_t>(n - 1)); }
    const std::vector<std::string>& linhas() const { return linhas_; }

private:
    std::vector<std::string> linhas_;
};

// The report of the run's data problems, entries in the list's order
// ("Reg.: " + code + "-" + message), each page with its header and the title
// naming the establishment and the period. A message wider than the page goes
// on at the message's column on the following lines; an entry is not split
// across two pages. The layout problems of the written file follow under
// their own heading, in the order of the file's lines.
std::vector<TPaginaRelatorio> MontarRelatorioErros(const TListaErros& erros, std::string_view nomeFilial, Dia dataIni,
                                                   Dia dataFim, DataHora agora);

}  // namespace sped
