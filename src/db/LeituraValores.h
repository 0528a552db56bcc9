#pragma once
// Reading ERP columns the way the producers need them: text, whole numbers and
// amounts, whatever exact type the installation's column happens to have.
// Amounts are read exact (TValor): a NUMERIC column keeps its units and
// scale; `Real` is only for values that really are floating numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/Database.h"
#include "framework/Valor.h"
#include "support/Texto.h"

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
inline TValor ValorExato(const db::Cursor& c, std::string_view col) { return ValorExatoDeValor(c.get(col)); }
inline std::optional<TValor> ValorExatoOpcional(const db::Cursor& c, std::string_view col) {
    return ValorExatoOpcionalDeValor(c.get(col));
}

}  // namespace sped
