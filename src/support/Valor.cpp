/*
 * Implements TValor, an exact decimal held as a signed 64-bit count of units at a scale of
 * 10^-casas. Intermediate results are computed in 128 bits, and Caber narrows them back to 64 bits
 * or raises std::overflow_error. Sums, differences and comparisons first bring both values to the
 * larger scale through Alinhar. Every loss of places goes through DividirArredondando. Text is the
 * bridge to and from double: DeReal prints the double and parses it with Ler, and Real formats the
 * value and parses that text.
 */
#include "support/Valor.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "support/Texto.h"

namespace sped {

namespace {

using Grande = __int128;

Grande Potencia10(int n) {
    Grande p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// `operacao` only names the operation in the overflow message; the value passes through unchanged
// when it fits in int64.
std::int64_t Caber(Grande v, const char* operacao) {
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error(fmt::format("Valor fora do limite em {}", operacao));
    return static_cast<std::int64_t>(v);
}

// n / d rounded by the rule (d > 0).
Grande DividirArredondando(Grande n, Grande d, Arredondamento regra) {
    // C++ division truncates toward zero, so q is already the Truncar result and r carries the
    // sign of n. For half away from zero with n=-125 and d=10: q=-12, r=-5, dobro=10 >= 10, so q
    // becomes -13. With n=124: dobro=8 < 10, so q stays 12.
    Grande q = n / d;
    const Grande r = n % d;
    if (regra == Arredondamento::MeioAfastandoDoZero && r != 0) {
        const Grande dobro = (r < 0 ? -r : r) * 2;
        if (dobro >= d) q += (n < 0) ? -1 : 1;
    }
    return q;
}

void ConferirCasas(int casas) {
    if (casas < 0 || casas > TValor::kMaxCasas)
        throw std::invalid_argument(fmt::format("Número de casas decimais inválido ({})", casas));
}

// Both values at the larger number of places.
struct Alinhados {
    Grande a, b;
    int casas;
};
// Example: 1,5 (15 units at 1 place) and 0,25 (25 at 2) become 150 and 25 at 2 places. The scaling
// happens in 128 bits, so it cannot overflow before an addition or comparison.
Alinhados Alinhar(TValor a, TValor b) {
    const int casas = std::max(a.casas(), b.casas());
    return {Grande{a.unidades()} * Potencia10(casas - a.casas()), Grande{b.unidades()} * Potencia10(casas - b.casas()),
            casas};
}

}  // namespace

TValor TValor::Unidades(std::int64_t unidades, int casas) {
    ConferirCasas(casas);
    return TValor(unidades, casas);
}

// Trace of "-1234,56": sign removed, inteiros "1234", decimais "56", v=123456, casas 2. "5," gives
// 5 at 0 places and ",5" gives 5 at 1 place. "", "-" and "," give no value.
std::optional<TValor> TValor::Ler(std::string_view texto) {
    texto = ApararVista(texto);
    bool negativo = false;
    if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
        negativo = texto.front() == '-';
        texto.remove_prefix(1);
    }
    const auto sep = texto.find_first_of(",.");
    const std::string_view inteiros = texto.substr(0, sep);
    const std::string_view decimais = sep == std::string_view::npos ? std::string_view{} : texto.substr(sep + 1);
    if (inteiros.empty() && decimais.empty()) return std::nullopt;
    if (decimais.size() > static_cast<std::size_t>(kMaxCasas)) return std::nullopt;
    Grande v = 0;
    // A second separator stays inside decimais and is rejected by the digit check, so "1.2.3"
    // gives no value.
    for (std::string_view parte : {inteiros, decimais})
        for (char c : parte) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
            // The check runs after every digit, so v never grows past int64 max times 10 plus 9
            // and the 128-bit accumulator cannot overflow.
            if (v > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
        }
    // The place count is the number of decimal digits written, so "1,50" keeps 2 places (150
    // units).
    return TValor(static_cast<std::int64_t>(negativo ? -v : v), static_cast<int>(decimais.size()));
}

std::optional<TValor> TValor::DeReal(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    char buf[64];
    // Shortest text that reads back as the same double, in plain notation.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc{}) return std::nullopt;
    std::string_view texto(buf, static_cast<std::size_t>(r.ptr - buf));
    // Very small magnitudes print more places than a value can keep.
    const auto ponto = texto.find('.');
    if (ponto != std::string_view::npos && texto.size() - ponto - 1 > static_cast<std::size_t>(kMaxCasas)) {
        // Keeps one place beyond kMaxCasas so the half-away rule can see the 19th digit. Any later
        // digits are dropped before rounding.
        const auto exato = Ler(texto.substr(0, ponto + 1 + kMaxCasas + 1));
        if (!exato) return std::nullopt;
        return exato->Arredondado(kMaxCasas, Arredondamento::MeioAfastandoDoZero);
    }
    return Ler(texto);
}

TValor TValor::Arredondado(int casas, Arredondamento regra) const {
    ConferirCasas(casas);
    // Adding places multiplies exactly, and only this branch can overflow.
    if (casas >= casas_) return TValor(Caber(Grande{unidades_} * Potencia10(casas - casas_), "arredondamento"), casas);
    // Dropping places divides, so the magnitude cannot grow past the original and the cast back to
    // int64 holds.
    return TValor(static_cast<std::int64_t>(DividirArredondando(unidades_, Potencia10(casas_ - casas), regra)), casas);
}

double TValor::Real() const {
    // Through the decimal text, so the nearest double is chosen.
    const std::string t = Formatar(casas_);
    std::string comPonto = t;
    for (char& c : comPonto)
        if (c == ',') c = '.';
    double v = 0;
    std::from_chars(comPonto.data(), comPonto.data() + comPonto.size(), v);
    return v;
}

TValor operator+(TValor a, TValor b) {
    const Alinhados x = Alinhar(a, b);
    return TValor(Caber(x.a + x.b, "soma"), x.casas);
}

TValor operator-(TValor a, TValor b) {
    const Alinhados x = Alinhar(a, b);
    return TValor(Caber(x.a - x.b, "subtração"), x.casas);
}

// Only negating the int64 minimum overflows, and Caber raises for it.
TValor operator-(TValor a) { return TValor(Caber(-Grande{a.unidades_}, "subtração"), a.casas_); }

TValor operator*(TValor a, TValor b) {
    // The product of two int64 values fits in 128 bits. For example, 1,6500 (16500 at 4) times
    // 100,0000 (1000000 at 4) is 16500000000 at 8 places.
    Grande p = Grande{a.unidades_} * Grande{b.unidades_};
    int casas = a.casas_ + b.casas_;
    if (casas > TValor::kMaxCasas) {
        p = DividirArredondando(p, Potencia10(casas - TValor::kMaxCasas), Arredondamento::MeioAfastandoDoZero);
        casas = TValor::kMaxCasas;
    }
    return TValor(Caber(p, "multiplicação"), casas);
}

TValor TValor::Dividir(TValor a, TValor b, int casas, Arredondamento regra) {
    ConferirCasas(casas);
    if (b.unidades_ == 0) throw std::domain_error("Divisão de valor por zero");
    // a/b = (ua × 10^-ca) / (ub × 10^-cb); at `casas` places the units are
    // ua × 10^(casas - ca + cb) / ub.
    Grande n = a.unidades_;
    Grande d = b.unidades_;
    // Example: 10 (10 at 0) divided by 3 (3 at 0) at 2 places gives expoente 2, n=1000 and d=3.
    // The quotient is 333, which is 3,33.
    const int expoente = casas - a.casas_ + b.casas_;
    if (expoente >= 0)
        n *= Potencia10(expoente);
    else
        d *= Potencia10(-expoente);
    // DividirArredondando requires d > 0. Moving the sign onto n keeps the quotient's sign.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return TValor(Caber(DividirArredondando(n, d, regra), "divisão"), casas);
}

std::strong_ordering operator<=>(TValor a, TValor b) {
    const Alinhados x = Alinhar(a, b);
    return x.a <=> x.b;
}

std::string TValor::Formatar(int casas) const {
    const TValor v = Arredondado(casas, Arredondamento::MeioAfastandoDoZero);
    // The sign is taken after rounding, so -0,001 formatted at 2 places has 0 units and no minus
    // sign.
    const bool negativo = v.unidades_ < 0;
    // The magnitude as digits, with at least one integer digit.
    const std::uint64_t magnitude =
        negativo ? static_cast<std::uint64_t>(-(v.unidades_ + 1)) + 1 : static_cast<std::uint64_t>(v.unidades_);
    std::string digitos = std::to_string(magnitude);
    const std::size_t minimo = static_cast<std::size_t>(casas) + 1;
    // Example: 5 units at 2 places gives "5", padded to "005", which is written as "0,05".
    if (digitos.size() < minimo) digitos.insert(0, minimo - digitos.size(), '0');
    std::string r;
    r.reserve(digitos.size() + 2);
    if (negativo) r += '-';
    const std::size_t inteiros = digitos.size() - static_cast<std::size_t>(casas);
    r.append(digitos, 0, inteiros);
    if (casas > 0) {
        r += ',';
        r.append(digitos, inteiros);
    }
    return r;
}

}  // namespace sped
