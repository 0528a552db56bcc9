/*
 * Parses the tables' JSON into sorted vectors and answers every lookup by binary search. Ler reads
 * the "tabelas" object first, building each table from an "igual_a" copy, explicit "codigos", a
 * numeric "faixa" and a "produto" of lists. It then reads "campos", where each field either names
 * a table, whose codes are copied with no limits, or lists values of its own. tabelas_ is kept by
 * id, each table's codes and each domain's values by code, and dominios_ by register then field;
 * PorCodigo and Dominio depend on these orders. Padrao parses the embedded copy once, into a
 * function-local static.
 */
#include "framework/TabelasOficiais.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/Codificacao.h"

// The tables' JSON, embedded by the build (see cmake/EmbutirTexto.cmake).
extern const unsigned char kTabelasOficiaisJson[];
extern const std::size_t kTabelasOficiaisJsonTamanho;

namespace sped {

namespace {

using Json = nlohmann::json;

// Binary search over a list sorted by the key that `chave` returns, compared as strings. Yields a
// pointer to the element whose key equals `codigo`, or nullptr; on an unsorted list the result is
// meaningless.
template <typename T>
auto PorCodigo(const std::vector<T>& lista, std::string_view codigo, auto chave) {
    auto it = std::lower_bound(lista.begin(), lista.end(), codigo,
                               [&](const T& x, std::string_view c) { return chave(x) < c; });
    return it != lista.end() && chave(*it) == codigo ? &*it : nullptr;
}

// "MM/AAAA": the first day of that month, or (ate) its last.
Dia LerMes(const std::string& texto, bool ultimoDia) {
    // Exactly seven characters, two digits, a slash and the year: "03/2014" gives the 1st of March
    // 2014, or the 31st with ultimoDia; "02/2024" with ultimoDia gives the 29th.
    unsigned mes = 0;
    int ano = 0;
    if (texto.size() != 7 || std::sscanf(texto.c_str(), "%2u/%4d", &mes, &ano) != 2 || mes < 1 || mes > 12)
        throw std::runtime_error(fmt::format("Tabelas oficiais: mês inválido \"{}\"", texto));
    const std::chrono::year_month ym{std::chrono::year{ano}, std::chrono::month{mes}};
    return ultimoDia ? Dia{ym / std::chrono::last} : Dia{ym / 1};
}

TTabelaOficial LerTabela(const std::string& id, const Json& j, const std::vector<TTabelaOficial>& lidas) {
    TTabelaOficial t;
    t.id = id;
    t.nome = Utf8ParaCp1252(j.at("nome").get<std::string>());
    auto acrescentar = [&](std::string codigo, std::string descricao) {
        t.codigos.emplace_back(std::move(codigo), Utf8ParaCp1252(descricao));
    };
    // The copied table must already be in `lidas`, sorted by id, because PorCodigo looks it up
    // there.
    if (j.contains("igual_a")) {
        const auto* outra = PorCodigo(lidas, j.at("igual_a").get<std::string>(), [](const auto& x) { return x.id; });
        if (!outra) throw std::runtime_error(fmt::format("Tabelas oficiais: {} igual a uma tabela desconhecida", id));
        t.codigos = outra->codigos;
    }
    if (j.contains("codigos"))
        for (const auto& [codigo, descricao] : j.at("codigos").items()) acrescentar(codigo, descricao);
    // The width comes from the first bound: ["001", "120"] gives "001" to "120". A code already
    // listed under "codigos" keeps its description and is not added twice.
    if (j.contains("faixa")) {  // every code of that many digits from the first to the last
        const auto de = j.at("faixa").at(0).get<std::string>(), ate = j.at("faixa").at(1).get<std::string>();
        for (int n = std::stoi(de); n <= std::stoi(ate); ++n) {
            std::string codigo = fmt::format("{:0{}}", n, de.size());
            if (!j.contains("codigos") || !j.at("codigos").contains(codigo)) acrescentar(codigo, "");
        }
    }
    if (j.contains("produto")) {  // one code of each list, in order
        // Starts from one empty prefix, so the first list's codes become the prefixes:
        // [["1","2"],["A","B"]] gives "1A", "1B", "2A", "2B". A list with no entries leaves no
        // codes.
        std::vector<std::string> codigos{""};
        for (const auto& parte : j.at("produto")) {
            std::vector<std::string> novos;
            for (const auto& prefixo : codigos)
                for (const auto& sufixo : parte) novos.push_back(prefixo + sufixo.get<std::string>());
            codigos = std::move(novos);
        }
        for (auto& c : codigos) acrescentar(std::move(c), "");
    }
    // Pairs sort by code (then description), which Contem and Descricao need for PorCodigo.
    std::sort(t.codigos.begin(), t.codigos.end());
    if (t.codigos.empty()) throw std::runtime_error(fmt::format("Tabelas oficiais: tabela {} sem códigos", id));
    return t;
}

// A bare string is a code usable in any period with no warning. An object gives "valor" plus
// optional "desde" (the first day of that month), "ate" (the last day of that month) and "aviso".
TCodigoPermitido LerCodigo(const Json& j) {
    TCodigoPermitido c;
    if (j.is_string()) {
        c.valor = j.get<std::string>();
        return c;
    }
    c.valor = j.at("valor").get<std::string>();
    if (j.contains("desde")) c.desde = LerMes(j.at("desde").get<std::string>(), false);
    if (j.contains("ate")) c.ate = LerMes(j.at("ate").get<std::string>(), true);
    if (j.contains("aviso")) c.aviso = Utf8ParaCp1252(j.at("aviso").get<std::string>());
    return c;
}

}  // namespace

bool TTabelaOficial::Contem(std::string_view codigo) const {
    return PorCodigo(codigos, codigo, [](const auto& x) { return x.first; }) != nullptr;
}

std::string TTabelaOficial::Descricao(std::string_view codigo) const {
    const auto* c = PorCodigo(codigos, codigo, [](const auto& x) { return x.first; });
    return c ? c->second : std::string();
}

const TCodigoPermitido* TDominioCampo::Procurar(std::string_view valor) const {
    return PorCodigo(valores, valor, [](const TCodigoPermitido& x) { return std::string_view(x.valor); });
}

// The table is checked before the period, and both limits are inclusive. With desde 01/2014, the
// period starting 2013-12-01 is ForaDoPeriodo and the one starting 2014-01-01 is not.
TSituacaoCodigo TDominioCampo::Situacao(std::string_view valor, Dia periodo) const {
    const TCodigoPermitido* c = Procurar(valor);
    if (!c) return TSituacaoCodigo::ForaDaTabela;
    if ((c->desde && periodo < *c->desde) || (c->ate && periodo > *c->ate)) return TSituacaoCodigo::ForaDoPeriodo;
    return c->aviso.empty() ? TSituacaoCodigo::Permitido : TSituacaoCodigo::ComAviso;
}

std::string TDominioCampo::NomeTabela() const {
    return tabela.empty() ? std::string("valores do campo") : fmt::format("tabela {} ({})", tabela, nomeTabela);
}

std::string TDominioCampo::Esperado(Dia periodo) const {
    // Only a named table longer than 16 codes collapses to its name. A field's own list is always
    // spelled out in code order, skipping codes outside the period; this can give an empty list.
    if (!tabela.empty() && valores.size() > 16) return NomeTabela();
    std::string t;
    for (const auto& c : valores) {
        if ((c.desde && periodo < *c.desde) || (c.ate && periodo > *c.ate)) continue;
        t += t.empty() ? c.valor : ", " + c.valor;
    }
    return tabela.empty() ? t : fmt::format("{}: {}", NomeTabela(), t);
}

TTabelasOficiais TTabelasOficiais::Ler(std::string_view texto) {
    TTabelasOficiais t;
    try {
        // nlohmann::json keeps an object's keys sorted, so tables arrive in id order. An "igual_a"
        // can name only a table whose id came earlier.
        const Json j = Json::parse(texto);
        // A table may repeat another read before it (ids in order).
        std::vector<std::pair<std::string, const Json*>> ordem;
        for (const auto& [id, tabela] : j.at("tabelas").items()) ordem.emplace_back(id, &tabela);
        for (const auto& [id, tabela] : ordem) {
            t.tabelas_.push_back(LerTabela(id, *tabela, t.tabelas_));
            // Re-sorting after each table keeps tabelas_ searchable for the next table's
            // "igual_a".
            std::sort(t.tabelas_.begin(), t.tabelas_.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        }
        for (const auto& [registro, campos] : j.at("campos").items()) {
            for (const auto& [campo, d] : campos.items()) {
                TDominioCampo dom;
                dom.registro = registro;
                dom.campo = campo;
                if (d.contains("tabela")) {
                    // Tabela searches tabelas_, which is complete and sorted by this point.
                    const TTabelaOficial* tab = t.Tabela(d.at("tabela").get<std::string>());
                    if (!tab)
                        throw std::runtime_error(
                            fmt::format("Tabelas oficiais: {} {} cita uma tabela desconhecida", registro, campo));
                    dom.tabela = tab->id;
                    dom.nomeTabela = tab->nome;
                    // A named table's codes are copied with no limits or warning, so for such a
                    // field a code is either Permitido or ForaDaTabela.
                    for (const auto& [codigo, descricao] : tab->codigos) dom.valores.push_back({codigo, {}, {}, {}});
                } else {
                    for (const auto& v : d.at("valores")) dom.valores.push_back(LerCodigo(v));
                }
                std::sort(dom.valores.begin(), dom.valores.end(),
                          [](const auto& a, const auto& b) { return a.valor < b.valor; });
                t.dominios_.push_back(std::move(dom));
            }
        }
    } catch (const Json::exception& e) {
        // Parse errors, missing keys and wrong types from nlohmann::json become runtime_error; the
        // runtime_errors raised while building tables pass through as they are.
        throw std::runtime_error(fmt::format("Tabelas oficiais: JSON inválido ({})", e.what()));
    }
    // Sorted once every domain is read; Dominio's lower_bound relies on this order.
    std::sort(t.dominios_.begin(), t.dominios_.end(), [](const auto& a, const auto& b) {
        return std::tie(a.registro, a.campo) < std::tie(b.registro, b.campo);
    });
    return t;
}

// C++ initializes the static once, even under concurrent first calls. If parsing throws, the
// exception reaches the caller and the next call tries again.
const TTabelasOficiais& TTabelasOficiais::Padrao() {
    static const TTabelasOficiais tabelas =
        Ler(std::string_view(reinterpret_cast<const char*>(kTabelasOficiaisJson), kTabelasOficiaisJsonTamanho));
    return tabelas;
}

const TTabelaOficial* TTabelasOficiais::Tabela(std::string_view id) const {
    return PorCodigo(tabelas_, id, [](const TTabelaOficial& x) { return std::string_view(x.id); });
}

// Compares (registro, campo) as pairs of string_views, the same lexicographic order as the
// std::tie sort in Ler.
const TDominioCampo* TTabelasOficiais::Dominio(std::string_view registro, std::string_view campo) const {
    auto it = std::lower_bound(dominios_.begin(), dominios_.end(), std::pair{registro, campo},
                               [](const TDominioCampo& d, const std::pair<std::string_view, std::string_view>& k) {
                                   return std::pair<std::string_view, std::string_view>(d.registro, d.campo) < k;
                               });
    return it != dominios_.end() && it->registro == registro && it->campo == campo ? &*it : nullptr;
}

TSituacaoCodigo TTabelasOficiais::Situacao(std::string_view registro, std::string_view campo, std::string_view valor,
                                           Dia periodo) const {
    const TDominioCampo* d = Dominio(registro, campo);
    // A field with no domain accepts any value.
    return d ? d->Situacao(valor, periodo) : TSituacaoCodigo::Permitido;
}

bool TTabelasOficiais::Permitido(std::string_view registro, std::string_view campo, std::string_view valor,
                                 Dia periodo) const {
    const auto s = Situacao(registro, campo, valor, periodo);
    // A code that carries a warning still counts as usable.
    return s == TSituacaoCodigo::Permitido || s == TSituacaoCodigo::ComAviso;
}

std::string TTabelasOficiais::NomeTabela(std::string_view registro, std::string_view campo) const {
    const TDominioCampo* d = Dominio(registro, campo);
    return d ? d->NomeTabela() : std::string();
}

}  // namespace sped
