#pragma once
// Reading ERP columns the way the producers need them: text, whole numbers and
// amounts, whatever exact type the installation's column happens to have.
// Amounts are read exact (TValor): a NUMERIC column keeps its units and
// scale; `Real` is only for values that really are floating numbers.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/Database.h"
#include "support/Texto.h"
#include "support/Valor.h"

namespace sped {

// NULL gives empty text; numbers are written in plain decimal digits.
std::string TextoDeValor(const db::Value& v);
// NULL or text that is not a whole number gives the fallback.
std::int64_t InteiroDeValor(const db::Value& v, std::int64_t seNulo = 0);
std::optional<std::int64_t> InteiroOpcionalDeValor(const db::Value& v);
double RealDeValor(const db::Value& v, double seNulo = 0);
std::optional<double> RealOpcionalDeValor(const db::Value& v);
// NUMERIC/DECIMAL at their own scale, whole numbers at 0 places, texts as
// TValor::Ler reads them ("1234,56", "1234.56"), floating columns by their
// shortest decimal text. No value for NULL and for text that is no number.
std::optional<TValor> ValorExatoOpcionalDeValor(const db::Value& v);
TValor ValorExatoDeValor(const db::Value& v, TValor seNulo = {});
// The same reading where a bad value is an error: NULL and blank text give
// zero; text that is no number, a date or a floating value with no exact
// amount raise std::invalid_argument naming it.
TValor ValorExatoEstritoDeValor(const db::Value& v);

inline std::string Texto(const db::Cursor& c, std::string_view col) { return TextoDeValor(c.get(col)); }
inline std::int64_t Inteiro(const db::Cursor& c, std::string_view col) { return InteiroDeValor(c.get(col)); }
inline std::optional<std::int64_t> InteiroOpcional(const db::Cursor& c, std::string_view col) {
    return InteiroOpcionalDeValor(c.get(col));
}
inline double Real(const db::Cursor& c, std::string_view col) { return RealDeValor(c.get(col)); }
inline std::optional<double> RealOpcional(const db::Cursor& c, std::string_view col) {
    return RealOpcionalDeValor(c.get(col));
}

// A column whose value is not what the row needs (text that is no amount, a
// date where an amount is expected). The message names the table, the
// column, the row's document and the value.
class ErroLeituraColuna : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Reads the columns of one cursor by name, finding each name's position once
// (the invoice steps read some sixty columns of every line). Every amount is
// read by one rule: NULL and blank text give zero (or no value), text that is
// no amount fails with ErroLeituraColuna, whatever the table.
class TLeitorColunas {
public:
    // `tabela` names the rows' table in messages; `documento` the columns
    // that identify a row's document (their values are shown with the
    // problem; a column the cursor does not have is left out).
    TLeitorColunas(const db::Cursor& c, std::string tabela, std::vector<const char*> documento = {});

    // What identifies the rows beyond their own columns (the invoice whose
    // lines are read), shown before those columns.
    void Contexto(std::string contexto) { contexto_ = std::move(contexto); }

    // `nome` must be a string literal: its address is the cache key.
    std::size_t Indice(const char* nome);
    db::Value Valor(const char* nome) { return c_.get(Indice(nome)); }
    bool Nulo(const char* nome) { return c_.isNull(Indice(nome)); }
    std::string Texto(const char* nome) { return c_.getString(Indice(nome)); }
    std::int64_t Inteiro(const char* nome) { return InteiroDeValor(Valor(nome)); }
    TValor Exato(const char* nome) { return ExatoOpcional(nome).value_or(TValor{}); }
    std::optional<TValor> ExatoOpcional(const char* nome);
    std::optional<Dia> Data(const char* nome);

    // "na coluna X da tabela T (contexto, DOCTO 12, SERIE 1)".
    std::string Onde(const char* nome) const;

private:
    const db::Cursor& c_;
    std::string tabela_;
    std::vector<const char*> documento_;
    std::string contexto_;
    // The columns in the order first asked for, with their index in the
    // cursor; where each name is in that list; the place after the last asked.
    std::vector<std::pair<const char*, std::size_t>> ordem_;
    std::unordered_map<const char*, std::size_t> posicoes_;
    std::size_t proximo_ = 0;
};

}  // namespace sped
