#pragma once
// What the last run left for the operator to look at again, after the run
// and after a restart: the file, its lines, the report, the time it took and
// every problem with what it names (document, register, field, value).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sped {

class TListaErros;

struct TProblemaGeracao {
    enum class Tipo { Dados, Leiaute, Aviso };
    Tipo tipo = Tipo::Dados;
    std::string documento;  // "NF saída 123", "documento modelo 55, série 1, nº 12 ..."; may be empty
    std::string reg;
    std::string campo;
    std::string valor;
    std::string mensagem;
};

struct TUltimaGeracao {
    std::string arquivo;    // path of the written file (UTF-8)
    std::string relatorio;  // path of the report written beside it; empty when none
    std::int64_t linhas = 0;
    std::int64_t milissegundos = 0;
    std::string quando;  // "dd/mm/aaaa hh:mm"
    std::vector<TProblemaGeracao> problemas;

    std::size_t Quantidade(TProblemaGeracao::Tipo tipo) const;
};

// The problems of a run's list: the data problems (their document read from
// the message where it names one), then the layout problems and warnings
// with their details. Text in the core's code page.
std::vector<TProblemaGeracao> ProblemasDaLista(const TListaErros& erros);

// The document a data problem's message names ("NF saída num. 123, Item 1"
// gives "NF saída 123"); empty when it names none this knows.
std::string DocumentoDaMensagem(const std::string& mensagem);

// Kept as JSON (UTF-8) beside the parameter record. Load gives an empty
// record (no file) when there is none or it cannot be read.
void SalvarUltimaGeracao(const TUltimaGeracao& g, const std::filesystem::path& arquivo);
TUltimaGeracao CarregarUltimaGeracao(const std::filesystem::path& arquivo);

}  // namespace sped
