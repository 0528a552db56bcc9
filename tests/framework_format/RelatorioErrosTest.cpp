/*
 * Checks the paged error report that MontarRelatorioErros builds from a TListaErros, a branch
 * name, a period and a timestamp. Each TPaginaRelatorio holds 66 lines of up to 136 columns. Every
 * page opens with a 135-column heading that carries the timestamp and page number, then a blank
 * line, the title and a dash rule. Entries read "Reg.: <reg>-<message>", long messages continue
 * indented 11 columns, and an entry is never split across pages. Layout problems, warnings and a
 * count per kind follow the errors, each under its own heading.
 */
#include "framework/RelatorioErros.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sped {
namespace {

// A fixed clock keeps the heading predictable: it shows 07/03/24 09:05.
const DataHora kAgora = FazerDataHora(FazerDia(2024, 3, 7), 9, 5, 42);
// The period dates come from the days that Montar passes, written as DD/MM/YY.
const std::string kTitulo =
    "Erros encontrados na geração do arquivo da empresa LOJA CENTRO do periodo de 01/02/24 a 29/02/24";

// Every report in this file uses the same period and clock; only the list and the branch name
// vary.
std::vector<TPaginaRelatorio> Montar(const TListaErros& lista, std::string_view filial = "LOJA CENTRO") {
    return MontarRelatorioErros(lista, filial, FazerDia(2024, 2, 1), FazerDia(2024, 2, 29), kAgora);
}

std::string Cabecalho(int pagina) {
    const std::string direita = fmt::format("07/03/24 09:05 - Pág.: {:04}", pagina);
    std::string linha = "Gerador do arquivo SPED EFD";
    linha += std::string(135 - linha.size() - direita.size(), ' ');
    return linha + direita;
}

// Lines 1 to 4 of every page.
void ConfereTopo(const TPaginaRelatorio& p, int numero, const std::string& titulo = kTitulo) {
    EXPECT_EQ(p.linha(1), Cabecalho(numero));
    EXPECT_EQ(p.linha(1).size(), 135u);
    EXPECT_EQ(p.linha(2), "");
    EXPECT_EQ(p.linha(3), titulo);
    EXPECT_EQ(p.linha(4), std::string(135, '-'));
}

TEST(RelatorioErros, CabecalhoTituloEOrdem) {
    TListaErros lista;
    lista.AdicionarErro("C170", "Item sem NCM");
    lista.AdicionarErro("0200", "Unidade vazia");
    lista.AdicionarErro("0100", "Contador não informado");
    const auto paginas = Montar(lista);
    ASSERT_EQ(paginas.size(), 1u);
    const auto& p = paginas[0];
    // A page always has 66 lines, blank ones included.
    ASSERT_EQ(p.linhas().size(), 66u);
    ConfereTopo(p, 1);
    EXPECT_EQ(p.linha(5), "Reg.: 0100-Contador não informado");
    EXPECT_EQ(p.linha(6), "Reg.: 0200-Unidade vazia");
    EXPECT_EQ(p.linha(7), "Reg.: C170-Item sem NCM");
    for (int i = 8; i <= 66; ++i) EXPECT_EQ(p.linha(i), "") << "linha " << i;
}

TEST(RelatorioErros, SessentaEntradasEmDuasPaginas) {
    TListaErros lista;
    for (int i = 0; i < 60; ++i) lista.AdicionarErro("0150", fmt::format("Erro {:02}", i));
    const auto paginas = Montar(lista);
    ASSERT_EQ(paginas.size(), 2u);
    ConfereTopo(paginas[0], 1);
    ConfereTopo(paginas[1], 2);
    for (int i = 0; i < 57; ++i) EXPECT_EQ(paginas[0].linha(5 + i), fmt::format("Reg.: 0150-Erro {:02}", i));
    for (int l = 62; l <= 66; ++l) EXPECT_EQ(paginas[0].linha(l), "");
    for (int i = 57; i < 60; ++i) EXPECT_EQ(paginas[1].linha(5 + i - 57), fmt::format("Reg.: 0150-Erro {:02}", i));
    EXPECT_EQ(paginas[1].linha(8), "");
}

TEST(RelatorioErros, MensagemQueCabeFicaNumaLinhaAMaiorContinuaAbaixoDaMensagem) {
    TListaErros lista;
    // The prefix "Reg.: 0100-" takes 11 columns. A 125-byte message ends at column 136, the last
    // one, while 126 bytes need a second line.
    const std::string cabe(125, 'a');  // 11 + 125 = 136 columns
    const std::string naoCabe(126, 'b');
    lista.AdicionarErro("0100", cabe);
    lista.AdicionarErro("0200", naoCabe);
    const auto p = Montar(lista)[0];
    EXPECT_EQ(p.linha(5), "Reg.: 0100-" + cabe);
    EXPECT_EQ(p.linha(6), "Reg.: 0200-" + std::string(125, 'b'));
    // A continuation is indented 11 blanks so its text lines up under the message.
    EXPECT_EQ(p.linha(7), std::string(11, ' ') + "b");
    EXPECT_EQ(p.linha(8), "");
}

TEST(RelatorioErros, MensagemDe600BytesImpressaComOs500Guardados) {
    // Words of 9 letters and a blank: breaks fall between words.
    std::string mensagem;
    // Each word "palavraNN " is 10 bytes, so 60 words make exactly 600 bytes and the 500 stored
    // bytes end on a blank.
    for (int i = 0; mensagem.size() < 600; ++i) mensagem += fmt::format("palavra{:02} ", i % 100);
    TListaErros lista;
    lista.AdicionarErro("C170", mensagem);
    const std::string guardada = mensagem.substr(0, 500);

    const auto p = Montar(lista)[0];
    ASSERT_EQ(p.linha(5).substr(0, 11), "Reg.: C170-");
    std::string lida = p.linha(5).substr(11);
    int linha = 6;
    // Reads continuation lines up to the first empty one, rejoining them with the single blank
    // that each break replaced.
    for (; !p.linha(linha).empty(); ++linha) {
        const auto& l = p.linha(linha);
        ASSERT_EQ(l.substr(0, 11), std::string(11, ' '));
        // A continuation never starts with a blank, because the blank at a break is dropped.
        ASSERT_NE(l[11], ' ');
        lida += " " + l.substr(11);
    }
    for (int i = 5; i < linha; ++i) EXPECT_LE(p.linha(i).size(), 136u);
    EXPECT_EQ(linha, 10);  // 500 bytes at 125 a line, broken between words: 5 lines
    // The trailing blank of the stored text is not printed, so it is trimmed before the
    // comparison.
    std::string esperada = guardada;
    while (!esperada.empty() && esperada.back() == ' ') esperada.pop_back();
    EXPECT_EQ(lida, esperada);
}

TEST(RelatorioErros, PalavraMaiorQueALinhaEQuebradaSemPerda) {
    const std::string mensagem(300, 'x');
    TListaErros lista;
    lista.AdicionarErro("0190", mensagem);
    const auto p = Montar(lista)[0];
    // With no blank to break at, 300 bytes are cut hard into 125, 125 and 50 bytes.
    EXPECT_EQ(p.linha(5), "Reg.: 0190-" + std::string(125, 'x'));
    EXPECT_EQ(p.linha(6), std::string(11, ' ') + std::string(125, 'x'));
    EXPECT_EQ(p.linha(7), std::string(11, ' ') + std::string(50, 'x'));
}

TEST(RelatorioErros, EntradaDeVariasLinhasNaoSeDivideEntrePaginas) {
    TListaErros lista;
    // 56 one-line entries fill lines 5 to 60; the three-line entry would reach
    // line 63, so it starts the next page.
    for (int i = 0; i < 56; ++i) lista.AdicionarErro("0150", fmt::format("Erro {:02}", i));
    lista.AdicionarErro("0200", std::string(300, 'z'));
    lista.AdicionarErro("0400", "depois");
    const auto paginas = Montar(lista);
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(paginas[0].linha(60), "Reg.: 0150-Erro 55");
    EXPECT_EQ(paginas[0].linha(61), "");
    EXPECT_EQ(paginas[1].linha(5).substr(0, 11), "Reg.: 0200-");
    EXPECT_EQ(paginas[1].linha(7), std::string(11, ' ') + std::string(50, 'z'));
    // Continuation lines count: the next entry comes after them.
    EXPECT_EQ(paginas[1].linha(8), "Reg.: 0400-depois");
}

TEST(RelatorioErros, TituloLongoContinuaNaLinhaSeguinte) {
    const std::string nome(80, 'N');
    TListaErros lista;
    lista.AdicionarErro("0000", "x");
    const auto p = Montar(lista, nome)[0];
    const std::string titulo =
        "Erros encontrados na geração do arquivo da empresa " + nome + " do periodo de 01/02/24 a 29/02/24";
    // Broken at the last blank that fits in 136 columns.
    const auto corte = titulo.substr(0, 137).rfind(' ');
    EXPECT_EQ(p.linha(3), titulo.substr(0, corte));
    EXPECT_EQ(p.linha(4), titulo.substr(corte + 1));
    EXPECT_EQ(p.linha(5), std::string(135, '-'));
    EXPECT_EQ(p.linha(6), "Reg.: 0000-x");
}

TEST(RelatorioErros, ListaVaziaDaUmaPaginaSoComOTopo) {
    // An empty list still yields one page holding only the top.
    const auto paginas = Montar(TListaErros{});
    ASSERT_EQ(paginas.size(), 1u);
    ConfereTopo(paginas[0], 1);
    EXPECT_EQ(paginas[0].linha(5), "");
}

// Escrever takes a 1-based line and column, pads with blanks up to the column, and overwrites what
// is already there.
TEST(PaginaRelatorio, EscreverPorCimaECortarNaUltimaColuna) {
    TPaginaRelatorio p;
    p.Escrever(2, 5, "abc");
    EXPECT_EQ(p.linha(2), "    abc");
    p.Escrever(2, 6, "X");
    EXPECT_EQ(p.linha(2), "    aXc");
    // Text past column 136 is dropped: 129 blanks plus 7 characters end at that column.
    p.Escrever(3, 130, "0123456789");
    EXPECT_EQ(p.linha(3), std::string(129, ' ') + "0123456");
    // A line past 66 or a column past 136 throws instead of being cut.
    EXPECT_THROW(p.Escrever(67, 1, "x"), std::out_of_range);
    EXPECT_THROW(p.Escrever(1, 137, "x"), std::out_of_range);
}

TEST(RelatorioErros, ProblemasDeLeiauteSobSeuTitulo) {
    TListaErros lista;
    lista.AdicionarErro("0100", "Contador não informado");
    lista.AdicionarProblemaLeiaute("C170", "linha 17, campo 05 QTD: b");
    lista.AdicionarProblemaLeiaute("0150", "linha 18: a");
    auto paginas = Montar(lista);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(paginas[0].linha(5), "Reg.: 0100-Contador não informado");
    // One blank line separates the errors from the heading, which is underlined with 39 dashes,
    // its own length.
    EXPECT_EQ(paginas[0].linha(6), "");
    EXPECT_EQ(paginas[0].linha(7), "Problemas de leiaute no arquivo gravado");
    EXPECT_EQ(paginas[0].linha(8), std::string(39, '-'));
    EXPECT_EQ(paginas[0].linha(9), "Reg.: C170-linha 17, campo 05 QTD: b");
    EXPECT_EQ(paginas[0].linha(10), "Reg.: 0150-linha 18: a");

    // Only layout problems: the heading opens the first page.
    TListaErros soLeiaute;
    soLeiaute.AdicionarProblemaLeiaute("9900", "arquivo: falta");
    paginas = Montar(soLeiaute);
    ASSERT_EQ(paginas.size(), 1u);
    ConfereTopo(paginas[0], 1);
    // When the heading opens a page, no blank line comes before it.
    EXPECT_EQ(paginas[0].linha(5), "Problemas de leiaute no arquivo gravado");
    EXPECT_EQ(paginas[0].linha(7), "Reg.: 9900-arquivo: falta");

    // A heading with no room for an entry below it goes to the next page.
    TListaErros cheia;
    for (int i = 0; i < 55; ++i) cheia.AdicionarErro("0150", fmt::format("Erro {:02}", i));
    cheia.AdicionarProblemaLeiaute("9900", "arquivo: falta");
    paginas = Montar(cheia);
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(paginas[0].linha(59), "Reg.: 0150-Erro 54");
    EXPECT_EQ(paginas[1].linha(5), "Problemas de leiaute no arquivo gravado");
}

// Warnings under their own heading after the problems; the report ends with
// a count per kind, the most frequent first.
TEST(RelatorioErros, AvisosEContagemPorTipo) {
    TListaErros lista;
    // The third argument is the kind under which the entry is counted at the end of the report.
    lista.AdicionarProblemaLeiaute("C170", "linha 17, campo 30 VL_PIS: a", "C170.VL_PIS");
    lista.AdicionarAvisoLeiaute("C170", "linha 17, campo 25 CST_PIS: b", "C170.CST_SENTIDO");
    lista.AdicionarAvisoLeiaute("C170", "linha 19, campo 25 CST_PIS: c", "C170.CST_SENTIDO");
    EXPECT_TRUE(lista.TemProblemas());
    const auto paginas = Montar(lista);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(paginas[0].linha(5), "Problemas de leiaute no arquivo gravado");
    EXPECT_EQ(paginas[0].linha(7), "Reg.: C170-linha 17, campo 30 VL_PIS: a");
    EXPECT_EQ(paginas[0].linha(9), "Avisos");
    EXPECT_EQ(paginas[0].linha(10), "------");
    EXPECT_EQ(paginas[0].linha(11), "Reg.: C170-linha 17, campo 25 CST_PIS: b");
    EXPECT_EQ(paginas[0].linha(12), "Reg.: C170-linha 19, campo 25 CST_PIS: c");
    EXPECT_EQ(paginas[0].linha(14), "Problemas de leiaute por tipo");
    // Kinds are listed by count, the highest first; warnings are counted per kind alongside
    // problems.
    EXPECT_EQ(paginas[0].linha(16), "C170.CST_SENTIDO: 2");
    EXPECT_EQ(paginas[0].linha(17), "C170.VL_PIS: 1");

    // Warnings alone: something to report, no problem.
    TListaErros soAvisos;
    soAvisos.AdicionarAvisoLeiaute("M100", "linha 28: d", "M100.ALIQ_TIPO");
    EXPECT_FALSE(soAvisos.empty());
    // Warnings make the list non-empty, but TemProblemas stays false.
    EXPECT_FALSE(soAvisos.TemProblemas());
}

}  // namespace
}  // namespace sped
