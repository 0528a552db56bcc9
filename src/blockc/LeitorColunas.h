#pragma once
// Reads the columns of a cursor by name, finding each name's position once
// per cursor: the invoice steps read some sixty columns of every line.
#include <optional>
#include <string>
#include <unordered_map>

#include "app/LeituraValores.h"
#include "blockc/RegrasDocumento.h"
#include "db/Database.h"

namespace sped {

class TLeitorColunas {
public:
    explicit TLeitorColunas(const db::Cursor& c) : c_(c) {}

    // `nome` must be a string literal: its address is the cache key.
    std::size_t Indice(const char* nome) {
        auto [it, novo] = indices_.try_emplace(nome, 0);
        if (novo) it->second = c_.columnIndex(nome);
        return it->second;
    }
    db::Value Valor(const char* nome) { return c_.get(Indice(nome)); }
    bool Nulo(const char* nome) { return c_.isNull(Indice(nome)); }
    std::string Texto(const char* nome) { return c_.getString(Indice(nome)); }
    std::int64_t Inteiro(const char* nome) { return InteiroDeValor(Valor(nome)); }
    TValor Exato(const char* nome) { return ValorExatoEstritoDeValor(Valor(nome)); }
    std::optional<Dia> Data(const char* nome) {
        const db::Value v = Valor(nome);
        if (const Dia* d = std::get_if<Dia>(&v)) return *d;
        if (const DataHora* t = std::get_if<DataHora>(&v)) return std::chrono::floor<std::chrono::days>(*t);
        return std::nullopt;
    }

private:
    const db::Cursor& c_;
    std::unordered_map<const char*, std::size_t> indices_;
};

}  // namespace sped
