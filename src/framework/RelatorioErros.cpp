#include "framework/RelatorioErros.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace sped {

void TPaginaRelatorio::Escrever(int linha, int coluna, std::string_view texto) {
    if (linha < 1 || linha > kLinhas || coluna < 1 || coluna > kColunas)
        throw std::out_of_range(fmt::format("Relatório: posição fora da página (linha {}, coluna {})", linha, coluna));
    texto = texto.substr(0, static_cast<std::size_t>(kColunas - coluna + 1));
    auto& destino = linhas_[static_cast<std::size_t>(linha - 1)];
    const auto inicio = static_cast<std::size_t>(coluna - 1);
    if (destino.size() < inicio + texto.size()) destino.resize(inicio + texto.size(), ' ');
    destino.replace(inicio, texto.size(), texto);
    while (!destino.empty() && destino.back() == ' ') destino.pop_back();
}

void TPaginaRelatorio::EscreverAlinhadoDireita(int linha, int colunaFinal, std::string_view texto) {
    const int coluna = colunaFinal - static_cast<int>(texto.size()) + 1;
    if (coluna >= 1) {
        Escrever(linha, coluna, texto);
        return;
    }
    // Wider than the room on its left: keep its end, which is what aligns.
    Escrever(linha, 1, texto.substr(static_cast<std::size_t>(1 - coluna)));
}

namespace {

constexpr int kLinhaLimite = TPaginaRelatorio::kLinhas - 5;  // entries go up to line 61
constexpr int kColunaDireita = 135;

// Splits a text into pieces of at most `largura` bytes, breaking after the last
// blank that fits when there is one, otherwise inside the word. Blanks at the
// breaks are dropped; nothing else is.
std::vector<std::string_view> Quebrar(std::string_view texto, std::size_t largura) {
    std::vector<std::string_view> partes;
    while (texto.size() > largura) {
        std::size_t corte = texto.substr(0, largura + 1).rfind(' ');
        std::string_view parte = texto.substr(0, corte == std::string_view::npos || corte == 0 ? largura : corte);
        std::size_t resto = parte.size();
        while (!parte.empty() && parte.back() == ' ') parte.remove_suffix(1);
        while (resto < texto.size() && texto[resto] == ' ') ++resto;
        partes.push_back(parte);
        texto.remove_prefix(resto);
    }
    if (!texto.empty() || partes.empty()) partes.push_back(texto);
    return partes;
}

std::string DataCurta(Dia dia) {
    const std::chrono::year_month_day ymd{dia};
    return fmt::format("{:02}/{:02}/{:02}", static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
                       static_cast<int>(ymd.year()) % 100);
}

class MontadorRelatorio {
public:
    MontadorRelatorio(std::string_view nomeFilial, Dia dataIni, Dia dataFim, DataHora agora)
        : titulo_("Erros encontrados na geração do arquivo da empresa " + std::string(nomeFilial) + " do periodo de " +
                  DataCurta(dataIni) + " a " + DataCurta(dataFim)) {
        const Dia hoje = std::chrono::floor<std::chrono::days>(agora);
        const std::chrono::hh_mm_ss hora{agora - hoje};
        momento_ = DataCurta(hoje) +
                   fmt::format(" {:02}:{:02}", hora.hours().count(), static_cast<int>(hora.minutes().count()));
    }

    void Entrada(const TListaErros::Erro& erro) {
        const std::string prefixo = "Reg.: " + erro.reg + "-";
        const auto largura = static_cast<std::size_t>(TPaginaRelatorio::kColunas) - prefixo.size();
        const auto partes = Quebrar(erro.mens, largura);
        // Keeps the entry on one page when it fits below the title of the next.
        if (paginas_.empty() ||
            (linhaAtual_ + static_cast<int>(partes.size()) - 1 > kLinhaLimite && linhaAtual_ > primeiraLinhaEntradas_))
            NovaPagina();
        const int colunaMensagem = static_cast<int>(prefixo.size()) + 1;
        Pagina().Escrever(linhaAtual_, 1, prefixo);
        for (std::size_t i = 0; i < partes.size(); ++i) {
            if (i > 0 && linhaAtual_ > kLinhaLimite) NovaPagina();
            Pagina().Escrever(linhaAtual_, colunaMensagem, partes[i]);
            ++linhaAtual_;
        }
    }

    // A line of plain text, broken where it is too wide.
    void Texto(std::string_view texto) {
        const auto partes = Quebrar(texto, static_cast<std::size_t>(TPaginaRelatorio::kColunas));
        for (auto parte : partes) {
            if (paginas_.empty() || linhaAtual_ > kLinhaLimite) NovaPagina();
            Pagina().Escrever(linhaAtual_++, 1, parte);
        }
    }

    // The heading of a section after the entries printed so far: a blank line,
    // the heading and its rule, kept on the page of the section's first entry.
    void Secao(std::string_view titulo) {
        const bool inicioDaPagina = !paginas_.empty() && linhaAtual_ == primeiraLinhaEntradas_;
        if (paginas_.empty() || linhaAtual_ + (inicioDaPagina ? 2 : 3) > kLinhaLimite) NovaPagina();
        if (linhaAtual_ > primeiraLinhaEntradas_) ++linhaAtual_;
        Pagina().Escrever(linhaAtual_++, 1, titulo);
        Pagina().Escrever(linhaAtual_++, 1, std::string(titulo.size(), '-'));
    }

    std::vector<TPaginaRelatorio> Concluir() {
        if (paginas_.empty()) NovaPagina();
        return std::move(paginas_);
    }

private:
    TPaginaRelatorio& Pagina() { return paginas_.back(); }

    void NovaPagina() {
        paginas_.emplace_back();
        auto& pagina = Pagina();
        pagina.Escrever(1, 1, "Gerador do arquivo SPED EFD");
        pagina.EscreverAlinhadoDireita(1, kColunaDireita, fmt::format("{} - Pág.: {:04}", momento_, paginas_.size()));
        linhaAtual_ = 3;
        for (auto parte : Quebrar(titulo_, TPaginaRelatorio::kColunas)) pagina.Escrever(linhaAtual_++, 1, parte);
        pagina.Escrever(linhaAtual_, 1, std::string(kColunaDireita, '-'));
        ++linhaAtual_;
        primeiraLinhaEntradas_ = linhaAtual_;
    }

    std::string titulo_;
    std::string momento_;
    std::vector<TPaginaRelatorio> paginas_;
    int linhaAtual_ = 0;
    int primeiraLinhaEntradas_ = 0;
};

}  // namespace

std::vector<TPaginaRelatorio> MontarRelatorioErros(const TListaErros& erros, std::string_view nomeFilial, Dia dataIni,
                                                   Dia dataFim, DataHora agora) {
    MontadorRelatorio montador(nomeFilial, dataIni, dataFim, agora);
    for (const auto& erro : erros.erros()) montador.Entrada(erro);
    if (!erros.problemasLeiaute().empty()) {
        montador.Secao("Problemas de leiaute no arquivo gravado");
        for (const auto& erro : erros.problemasLeiaute()) montador.Entrada(erro);
    }
    // Warnings of the layout check: what the official program may only warn of.
    if (!erros.avisosLeiaute().empty()) {
        montador.Secao("Avisos");
        for (const auto& erro : erros.avisosLeiaute()) montador.Entrada(erro);
    }
    // The report ends with a count per kind of layout problem and warning.
    if (!erros.tiposLeiaute().empty()) {
        montador.Secao("Problemas de leiaute por tipo");
        std::vector<std::pair<std::string, int>> tipos(erros.tiposLeiaute().begin(), erros.tiposLeiaute().end());
        std::stable_sort(tipos.begin(), tipos.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& [tipo, n] : tipos) montador.Texto(fmt::format("{}: {}", tipo, n));
    }
    return montador.Concluir();
}

}  // namespace sped
