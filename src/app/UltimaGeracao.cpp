/*
 * Turns a run's error list into problem rows and keeps the last run's record on disk as JSON.
 * ProblemasDaLista first takes the data problems, whose document DocumentoDaMensagem reads from
 * the message text, then the layout problems and the warnings with their details paired by
 * position. SalvarUltimaGeracao converts the Windows-1252 text fields to UTF-8 and writes through
 * a temporary file. CarregarUltimaGeracao reads the file back and converts those fields again.
 * Loading falls back to an empty record on any failure, so a missing or broken file does not stop
 * the program.
 */
#include "app/UltimaGeracao.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "framework/ListaErros.h"
#include "support/Codificacao.h"

namespace sped {

std::size_t TUltimaGeracao::Quantidade(TProblemaGeracao::Tipo tipo) const {
    std::size_t n = 0;
    // The comparison adds 1 or 0, so n ends as the number of problems of that kind.
    for (const auto& p : problemas) n += p.tipo == tipo;
    return n;
}

std::string DocumentoDaMensagem(const std::string& m) {
    // The forms the producers' messages use, the longest first.
    static const std::pair<const char*, const char*> kFormas[] = {
        {"NF saída num. ", "NF saída "},
        {"NF entrada num. ", "NF entrada "},
        {"NF saída ", "NF saída "},
        {"NF entrada ", "NF entrada "},
        {"da NF ", "NF "},
        {"NF ", "NF "},
        {"docto \"", "documento "},
        {"documento ", "documento "},
    };
    // Forms are tried in table order, not by where they occur in the message, and the first form
    // that yields a number wins. For example, "NF saída num. 123, Item 1" matches the first form,
    // and the number runs from after "num. " up to the comma, giving "NF saída 123".
    for (const auto& [marca, nome] : kFormas) {
        const auto i = m.find(marca);
        if (i == std::string::npos) continue;
        std::size_t ini = i + std::string_view(marca).size();
        std::size_t fim = ini;
        while (fim < m.size() && m[fim] != ',' && m[fim] != ':' && m[fim] != ' ' && m[fim] != '"' && m[fim] != ';' &&
               m[fim] != ')')
            ++fim;
        // A form followed at once by a stop character names nothing, so the next form is tried.
        if (fim == ini) continue;
        std::string numero = m.substr(ini, fim - ini);
        while (!numero.empty() && numero.back() == '.') numero.pop_back();
        // Trailing dots are dropped first, so "NF 45." gives "NF 45", and a number made only of
        // dots falls through to the next form.
        if (numero.empty()) continue;
        return nome + numero;
    }
    return {};
}

std::vector<TProblemaGeracao> ProblemasDaLista(const TListaErros& erros) {
    std::vector<TProblemaGeracao> r;
    for (const auto& e : erros.erros())
        r.push_back({TProblemaGeracao::Tipo::Dados, DocumentoDaMensagem(e.mens), e.reg, {}, {}, e.mens});
    // The i-th entry takes the i-th detail. Entries beyond the end of the detail list keep an
    // empty document, field and value.
    auto leiaute = [&](const std::vector<TListaErros::Erro>& lista, const std::vector<TListaErros::Detalhe>& detalhes,
                       TProblemaGeracao::Tipo tipo) {
        for (std::size_t i = 0; i < lista.size(); ++i) {
            TProblemaGeracao p{tipo, {}, lista[i].reg, {}, {}, lista[i].mens};
            if (i < detalhes.size()) {
                p.documento = detalhes[i].documento;
                p.campo = detalhes[i].campo;
                p.valor = detalhes[i].valor;
                // The document has a column of its own.
                const std::string sufixo = " [" + p.documento + "]";
                // Only a non-empty document is stripped. For example, with document "NF 7" a
                // trailing " [NF 7]" is cut from the message, and other messages stay as they are.
                if (!p.documento.empty() && p.mensagem.ends_with(sufixo))
                    p.mensagem.erase(p.mensagem.size() - sufixo.size());
            }
            r.push_back(std::move(p));
        }
    };
    leiaute(erros.problemasLeiaute(), erros.detalhesLeiaute(), TProblemaGeracao::Tipo::Leiaute);
    leiaute(erros.avisosLeiaute(), erros.detalhesAvisos(), TProblemaGeracao::Tipo::Aviso);
    return r;
}

namespace {

const char* NomeTipo(TProblemaGeracao::Tipo t) {
    switch (t) {
        case TProblemaGeracao::Tipo::Leiaute:
            return "leiaute";
        case TProblemaGeracao::Tipo::Aviso:
            return "aviso";
        case TProblemaGeracao::Tipo::Dados:
            break;
    }
    // Dados, and any value outside the three, is written as "dados", the same default the loader
    // uses for an unknown or missing type.
    return "dados";
}

}  // namespace

void SalvarUltimaGeracao(const TUltimaGeracao& g, const std::filesystem::path& arquivo) {
    using J = nlohmann::ordered_json;
    J problemas = J::array();
    for (const auto& p : g.problemas)
        problemas.push_back({{"tipo", NomeTipo(p.tipo)},
                             {"documento", Cp1252ParaUtf8(p.documento)},
                             {"reg", Cp1252ParaUtf8(p.reg)},
                             {"campo", Cp1252ParaUtf8(p.campo)},
                             {"valor", Cp1252ParaUtf8(p.valor)},
                             {"mensagem", Cp1252ParaUtf8(p.mensagem)}});
    const J doc = {{"formato", "sped-efd-ultima-geracao"},
                   {"arquivo", g.arquivo},
                   {"relatorio", g.relatorio},
                   {"linhas", g.linhas},
                   {"milissegundos", g.milissegundos},
                   {"quando", g.quando},
                   {"problemas", problemas}};
    std::error_code ec;
    // Directory and rename errors go to ec and are not reported; a failed save leaves whatever
    // record was there before.
    if (arquivo.has_parent_path()) std::filesystem::create_directories(arquivo.parent_path(), ec);
    // Writing to a sibling ".tmp" and then renaming it over the target means a reader finds either
    // the previous record or the complete new one.
    const auto temporario = arquivo.string() + ".tmp";
    {
        std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
        // Invalid UTF-8 from a path is replaced, never a reason to fail.
        out << doc.dump(1, ' ', false, J::error_handler_t::replace) << '\n';
        if (!out) return;
    }
    std::filesystem::rename(temporario, arquivo, ec);
}

TUltimaGeracao CarregarUltimaGeracao(const std::filesystem::path& arquivo) {
    TUltimaGeracao g;
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return g;
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        const auto doc = nlohmann::json::parse(ss.str());
        // A file of another format is ignored, since the record is still empty at this point.
        if (!doc.is_object() || doc.value("formato", "") != "sped-efd-ultima-geracao") return g;
        g.arquivo = doc.value("arquivo", "");
        g.relatorio = doc.value("relatorio", "");
        g.linhas = doc.value("linhas", std::int64_t{0});
        g.milissegundos = doc.value("milissegundos", std::int64_t{0});
        g.quando = doc.value("quando", "");
        // A missing problem list reads as an empty array. A field of the wrong type makes value()
        // throw, and the catch turns that into an empty record.
        for (const auto& p : doc.value("problemas", nlohmann::json::array())) {
            TProblemaGeracao x;
            const std::string tipo = p.value("tipo", "dados");
            // Any type other than "leiaute" or "aviso", including a missing one, loads as Dados.
            x.tipo = tipo == "leiaute" ? TProblemaGeracao::Tipo::Leiaute
                     : tipo == "aviso" ? TProblemaGeracao::Tipo::Aviso
                                       : TProblemaGeracao::Tipo::Dados;
            x.documento = Utf8ParaCp1252(p.value("documento", ""));
            x.reg = Utf8ParaCp1252(p.value("reg", ""));
            x.campo = Utf8ParaCp1252(p.value("campo", ""));
            x.valor = Utf8ParaCp1252(p.value("valor", ""));
            x.mensagem = Utf8ParaCp1252(p.value("mensagem", ""));
            g.problemas.push_back(std::move(x));
        }
    } catch (const std::exception&) {
        // A fresh record is returned rather than g, so fields filled before the failure are
        // discarded.
        return TUltimaGeracao{};
    }
    return g;
}

}  // namespace sped
