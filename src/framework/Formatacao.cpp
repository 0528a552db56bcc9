/*
 * Turns numbers, dates and free texts into register values and reads numbers and dates back,
 * without any locale. FormatarValor and ArredondarValor first try the exact decimal type from the
 * value's shortest text. When that type overflows they fall back to the binary value:
 * FormatarValor uses its 18-significant-digit expansion and ArredondarValor a pass through 15
 * significant digits. Dates go to and from "ddmmyyyy" and "mmyyyy" by plain digit arithmetic.
 */
#include "framework/Formatacao.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "support/Texto.h"

namespace sped {

namespace {

// Precision of the decimal expansion used when the exact type cannot hold the value.
constexpr int kDigitosSignificativos = 18;
// Largest number of decimal places either FormatarValor accepts.
constexpr int kMaxCasas = 18;

// Adds one unit to a string of decimal digits ("199" -> "200", "" -> "1").
void Incrementar(std::string& digitos) {
    // Works from the last digit: each 9 becomes 0 and carries, and the first digit that is not a 9
    // takes the unit.
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Only reached when every digit was 9: "999" has become "000" and now gets a leading "1",
    // giving "1000".
    digitos.insert(digitos.begin(), '1');
}

// The decimal digits of round(|valor| × 10^casas), half away from zero, taken
// from the 18-significant-digit expansion of the binary value. The result may
// carry leading zeros.
std::string DigitosEscalados(double valorAbsoluto, int casas) {
    char buf[64];
    // "d.ddddddddddddddddde+XX": exactly 18 significant digits, correctly
    // rounded from the binary value, independent of the locale.
    const auto r =
        std::to_chars(buf, buf + sizeof buf, valorAbsoluto, std::chars_format::scientific, kDigitosSignificativos - 1);
    const std::string_view texto(buf, static_cast<std::size_t>(r.ptr - buf));
    const auto posE = texto.find('e');
    std::string mantissa;
    // The mantissa is the first digit followed by the digits between the point and the 'e';
    // "1.23…e+02" gives "123…".
    mantissa += texto[0];
    mantissa.append(texto.substr(2, posE - 2));

    std::string_view textoExpoente = texto.substr(posE + 1);
    if (!textoExpoente.empty() && textoExpoente.front() == '+') textoExpoente.remove_prefix(1);
    int expoente = 0;
    // Only a "+" is stripped, because from_chars does not accept it; a "-" stays and reads as a
    // negative exponent.
    std::from_chars(textoExpoente.data(), textoExpoente.data() + textoExpoente.size(), expoente);

    // How many digits of the mantissa stand before the last written place.
    const int mantidos = expoente + 1 + casas;
    // Every significant digit stands before the last place, so nothing is rounded and zeros fill
    // the remaining places.
    if (mantidos >= kDigitosSignificativos) return mantissa + std::string(mantidos - kDigitosSignificativos, '0');
    // The value is below a tenth of the last place and rounds to zero; at mantidos 0 the empty
    // prefix still rounds, so 0.005 at 2 places gives "1".
    if (mantidos < 0) return "0";
    std::string digitos = mantissa.substr(0, static_cast<std::size_t>(mantidos));
    if (mantissa[static_cast<std::size_t>(mantidos)] >= '5') Incrementar(digitos);
    return digitos;
}

Dia DiaDe(DataHora data) { return std::chrono::floor<std::chrono::days>(data); }

bool DigitosOuVazio(std::string_view texto) {
    for (char c : texto)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string FormatarValor(int casas, double valor) {
    if (casas < 0 || casas > kMaxCasas)
        throw std::invalid_argument(fmt::format("FormatarValor: número de casas decimais inválido ({})", casas));
    if (!std::isfinite(valor))
        throw std::invalid_argument(fmt::format("FormatarValor: valor não numérico ({})", valor));

    // The figure the value's writer meant (its shortest decimal text), rounded
    // once; only magnitudes beyond the exact type take the digit expansion.
    if (const auto exato = TValor::DeReal(valor)) {
        try {
            // An overflow of the exact type falls through to the digit expansion below.
            return FormatarValor(casas, *exato, Arredondamento::MeioAfastandoDoZero);
        } catch (const std::overflow_error&) {
        }
    }

    std::string digitos = DigitosEscalados(std::fabs(valor), casas);
    // At least one integer digit, and no leading zeros beyond it.
    const std::size_t minimo = static_cast<std::size_t>(casas) + 1;
    // Pads to at least casas + 1 digits; "5" at 2 places becomes "005", written "0,05".
    if (digitos.size() < minimo) digitos.insert(0, minimo - digitos.size(), '0');
    const auto primeiroSignificativo = digitos.find_first_not_of('0');
    // Leading zeros are removed but never below casas + 1 digits; when all digits are zero, npos
    // makes the minimum win and "0,00" remains.
    digitos.erase(0, std::min(primeiroSignificativo, digitos.size() - minimo));

    std::string resultado;
    resultado.reserve(digitos.size() + 2);
    // The sign is written only when some digit is not zero, so -0.001 at 2 places gives "0,00".
    if (std::signbit(valor) && primeiroSignificativo != std::string::npos) resultado += '-';
    const std::size_t inteiros = digitos.size() - static_cast<std::size_t>(casas);
    resultado.append(digitos, 0, inteiros);
    if (casas > 0) {
        resultado += ',';
        resultado.append(digitos, inteiros);
    }
    return resultado;
}

std::optional<double> ConverterValorNumerico(std::string_view texto) {
    texto = ApararVista(texto);
    std::string_view corpo = texto;
    // The minus is dropped only for the digit check; texto keeps it for from_chars.
    if (!corpo.empty() && corpo.front() == '-') corpo.remove_prefix(1);
    const auto virgula = corpo.find(',');
    const std::string_view inteiros = corpo.substr(0, virgula);
    const std::string_view decimais =
        virgula == std::string_view::npos ? std::string_view{} : corpo.substr(virgula + 1);
    // Rejects a bare "-", a lone "," and empty text.
    if (inteiros.empty() && decimais.empty()) return std::nullopt;
    if (!DigitosOuVazio(inteiros) || !DigitosOuVazio(decimais)) return std::nullopt;

    // from_chars reads the C notation whatever the locale.
    std::string comPonto(texto);
    if (virgula != std::string_view::npos)
        comPonto[static_cast<std::size_t>(corpo.data() - texto.data()) + virgula] = '.';
    double valor = 0;
    const auto r = std::from_chars(comPonto.data(), comPonto.data() + comPonto.size(), valor);
    // The whole text must be consumed; an out-of-range value also gives no value.
    if (r.ec != std::errc{} || r.ptr != comPonto.data() + comPonto.size()) return std::nullopt;
    return valor;
}

double LerValorNumerico(std::string_view texto) {
    if (auto valor = ConverterValorNumerico(texto)) return *valor;
    throw std::invalid_argument(fmt::format("Valor numérico inválido: \"{}\"", texto));
}

std::string FormatarValor(int casas, TValor valor, Arredondamento regra) {
    if (casas < 0 || casas > kMaxCasas)
        throw std::invalid_argument(fmt::format("FormatarValor: número de casas decimais inválido ({})", casas));
    // Rounding happens first, so the formatting only writes the value at casas places.
    return valor.Arredondado(casas, regra).Formatar(casas);
}

double ArredondarValor(double valor, int casas, Arredondamento regra) {
    if (!std::isfinite(valor)) return valor;
    if (const auto exato = TValor::DeReal(valor)) {
        try {
            // Adding +0 turns a negative zero into zero.
            return exato->Arredondado(casas, regra).Real() + 0.0;
        } catch (const std::overflow_error&) {
        }
    }
    if (regra == Arredondamento::Truncar)
        return std::trunc(valor * std::pow(10.0, casas)) / std::pow(10.0, casas) + 0.0;
    const long double fator = std::pow(10.0L, casas);
    const long double produto = static_cast<long double>(valor) * fator;

    // Beyond the exact type: back and forth through 15 significant digits of
    // value × 10^casas, which drops the binary noise the same way.
    char buf[64];
    // Fifteen significant digits in general notation drop the binary noise before rounding.
    const auto escrito = std::to_chars(buf, buf + sizeof buf, produto, std::chars_format::general, 15);
    long double limpo = 0;
    std::from_chars(buf, escrito.ptr, limpo);

    long double inteiro = std::trunc(limpo);
    const long double fracao = limpo - inteiro;
    // Half away from zero on the cleaned product, applied to each sign separately.
    if (fracao >= 0.5L)
        inteiro += 1;
    else if (fracao <= -0.5L)
        inteiro -= 1;
    // Adding +0 turns a negative zero into zero.
    return static_cast<double>(inteiro / fator) + 0.0;
}

std::string FormatarData(Dia data) {
    const std::chrono::year_month_day ymd{data};
    // Day and month are padded to two digits and the year to four, in day-month-year order.
    return fmt::format("{:02}{:02}{:04}", static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
                       static_cast<int>(ymd.year()));
}

std::string FormatarData(DataHora data) { return FormatarData(DiaDe(data)); }

std::optional<Dia> LerData(std::string_view s) {
    // Exactly eight characters, all digits; signs and blanks are refused.
    if (s.size() != 8 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto numero = [&](std::size_t ini, std::size_t n) {
        int v = 0;
        for (std::size_t i = ini; i < ini + n; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    // Digits 4 to 7 are the year, 2 and 3 the month, 0 and 1 the day.
    const std::chrono::year_month_day ymd{std::chrono::year{numero(4, 4)},
                                          std::chrono::month{static_cast<unsigned>(numero(2, 2))},
                                          std::chrono::day{static_cast<unsigned>(numero(0, 2))}};
    // ok() rejects a month above 12 and a day the month does not have.
    if (!ymd.ok()) return std::nullopt;
    return Dia{ymd};
}

std::string FormatarMesAno(Dia data) {
    const std::chrono::year_month_day ymd{data};
    return fmt::format("{:02}{:04}", static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
}

std::string FormatarMesAno(DataHora data) { return FormatarMesAno(DiaDe(data)); }

std::string SomenteNumeros(std::string_view texto) {
    std::string resultado;
    for (char c : texto)
        if (c >= '0' && c <= '9') resultado += c;
    return resultado;
}

std::string LimparTexto(std::string_view texto) {
    std::string resultado(texto);
    for (char& c : resultado) {
        const auto codigo = static_cast<unsigned char>(c);
        // Code 0 and codes from 127 up are left as they are.
        if (codigo >= 1 && codigo <= 31)
            c = ' ';
        else if (c == '|')
            c = '/';
    }
    return resultado;
}

std::string RemoverQuebras(std::string_view texto) {
    std::string resultado;
    resultado.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // A CR followed by LF drops both characters: the increment skips the LF.
        if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
            ++i;
            continue;
        }
        resultado += texto[i];
    }
    return resultado;
}

}  // namespace sped
