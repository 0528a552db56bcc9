#pragma once
// How numbers, dates and free texts become register values. The file standard
// wants a comma as decimal separator whatever the machine's regional settings,
// so nothing here depends on the C or C++ locale.
#include <optional>
#include <string>
#include <string_view>

#include "framework/Valor.h"
#include "support/DataHora.h"

namespace sped {

// `valor` at exactly `casas` decimal places (0 to 18): comma separator, no
// thousands separator, at least one integer digit, no sign when the written
// value is zero. A floating value is taken by its shortest decimal text
// (TValor::DeReal: 1.005 is 1.005, not the binary 1.00499999999999989...) and
// rounded half away from zero, the amounts' rule: 1.005 gives "1,01", 0.125
// gives "0,13". Magnitudes the exact type cannot hold at that many places are
// written from their 18-significant-digit expansion.
// Raises std::invalid_argument for NaN, infinities and places out of range.
std::string FormatarValor(int casas, double valor);
// An exact amount at `casas` places, rounded by `regra` when it has more.
std::string FormatarValor(int casas, TValor valor, Arredondamento regra);

// Reads back a number written by FormatarValor ("-1234,56", "15"): an optional
// "-", digits, optionally a comma and more digits; blanks around are allowed.
// Raises std::invalid_argument naming the text when it is anything else.
double LerValorNumerico(std::string_view texto);
// The same, with no value instead of the error.
std::optional<double> ConverterValorNumerico(std::string_view texto);

// `valor` at `casas` places by `regra`, taken by its shortest decimal text as
// FormatarValor takes it (half away from zero: 1.005 gives 1.01, -0.125 gives
// -0.13). Never a negative zero; non-finite values come back unchanged.
double ArredondarValor(double valor, int casas, Arredondamento regra);

// "ddmmyyyy".
std::string FormatarData(Dia data);
std::string FormatarData(DataHora data);
// The day of an eight-digit "ddmmyyyy"; no value for anything else or for a
// day that does not exist (31042024).
std::optional<Dia> LerData(std::string_view ddmmaaaa);
// "mmyyyy", for fields that carry a period.
std::string FormatarMesAno(Dia data);
std::string FormatarMesAno(DataHora data);

// Keeps the digits "0" to "9" in their order.
std::string SomenteNumeros(std::string_view texto);
// Control characters (codes 1 to 31) become blanks and "|" becomes "/".
std::string LimparTexto(std::string_view texto);
// Removes every CR LF pair; a lone CR or LF stays.
std::string RemoverQuebras(std::string_view texto);

}  // namespace sped
