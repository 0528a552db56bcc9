#pragma once
// Reading ERP columns the way the producers need them: text, whole numbers and
// amounts, whatever exact type the installation's column happens to have.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/Database.h"
#include "framework/Valor.h"

namespace sped {

// NULL gives empty text; numbers are written in plain decimal digits.
std::string TextoDeValor(const db::Value& v);
// NULL or text that is not a whole number gives the fallback.
std::int64_t InteiroDeValor(const db::Value& v, std::int64_t seNulo = 0);
std::optional<std::int64_t> InteiroOpcionalDeValor(const db::Value& v);
double RealDeValor(const db::Value& v, double seNulo = 0);
std::optional<double> RealOpcionalDeValor(const db::Value& v);

// An amount as the column holds it, exactly for NUMERIC and DECIMAL columns;
// a floating column by its shortest decimal text (TValor::DeReal). No value
// for NULL and for text that is not a number.
std::optional<TValor> ValorOpcionalDeValor(const db::Value& v);

inline std::string Texto(const db::Cursor& c, std::string_view col) { return TextoDeValor(c.get(col)); }
inline std::int64_t Inteiro(const db::Cursor& c, std::string_view col) { return InteiroDeValor(c.get(col)); }
inline std::optional<std::int64_t> InteiroOpcional(const db::Cursor& c, std::string_view col) {
    return InteiroOpcionalDeValor(c.get(col));
}
inline double Real(const db::Cursor& c, std::string_view col) { return RealDeValor(c.get(col)); }
inline std::optional<double> RealOpcional(const db::Cursor& c, std::string_view col) {
    return RealOpcionalDeValor(c.get(col));
}
inline std::optional<TValor> ValorExato(const db::Cursor& c, std::string_view col) {
    return ValorOpcionalDeValor(c.get(col));
}

// Trims bytes <= 32 at both ends, as the ERP's Trim does.
std::string Aparar(std::string_view s);

}  // namespace sped
