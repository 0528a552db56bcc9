#pragma once
// Text forms of values, for text parameters and for reading non-text columns
// as strings. Numbers use '.', dates ISO 8601 as the engine parses them.
#include <optional>
#include <string>
#include <string_view>

#include "db/Database.h"

namespace sped::db {

std::string decimalText(const Decimal& d);
std::string dateText(Dia d);
std::string timestampText(DataHora t);
std::string timeText(DataHora t);  // time of day only
std::string doubleText(double v);
std::string valueText(const Value& v);  // NULL is empty
const char* valueKind(const Value& v);  // for error messages

// Plain decimal text ("-12.340", "+7", " 3 "): at most 18 digits, no exponent.
std::optional<Decimal> parseDecimal(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

}  // namespace sped::db
