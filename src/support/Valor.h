#pragma once
// Exact amounts. A TValor is a whole number of units of 10^-casas (1234,56 is
// 123456 units at 2 places): sums and differences are exact, a product keeps
// every place of both factors, and nothing is rounded unless a call names the
// rule. The invoice rules carry money as ten-thousandths (`Dez milesimos`),
// rates in percent with four places, and register amounts with two.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sped {

// How a value is brought to fewer decimal places.
enum class Arredondamento {
    MeioAfastandoDoZero,  // 0,125 -> 0,13 and -0,125 -> -0,13 (the amounts' rule)
    Truncar,              // drops the places beyond: 0,129 -> 0,12, -0,129 -> -0,12
};

class TValor {
public:
    static constexpr int kMaxCasas = 18;
    static constexpr int kDezMilesimos = 4;  // the invoice rules' scale

    constexpr TValor() = default;
    // `unidades` × 10^-casas. Raises std::invalid_argument for places outside 0..18.
    static TValor Unidades(std::int64_t unidades, int casas);
    static TValor Inteiro(std::int64_t v) { return Unidades(v, 0); }
    static TValor DezMilesimos(std::int64_t v) { return Unidades(v, kDezMilesimos); }

    // Reads "-1234,56", "15", "0,125" (a point is accepted as the separator
    // too, as stored parameter texts have it); blanks around are allowed. No
    // value for anything else, or for more places than kMaxCasas.
    static std::optional<TValor> Ler(std::string_view texto);
    // A floating value by its shortest decimal text that reads back the same
    // binary value (1.005 is "1.005"), so amounts that came through a
    // floating column keep the figure their writer meant. No value for NaN,
    // infinities and values that do not fit.
    static std::optional<TValor> DeReal(double v);

    std::int64_t unidades() const { return unidades_; }
    int casas() const { return casas_; }
    // The value at `casas` places: exact when that adds places, rounded by
    // `regra` when it drops some. Raises std::overflow_error when it does not fit.
    TValor Arredondado(int casas, Arredondamento regra) const;
    // unidades() of Arredondado(casas, regra).
    std::int64_t UnidadesEm(int casas, Arredondamento regra) const { return Arredondado(casas, regra).unidades_; }
    // For display and for rules whose value really is a floating number.
    double Real() const;

    bool Zero() const { return unidades_ == 0; }
    int Sinal() const { return (unidades_ > 0) - (unidades_ < 0); }

    // Exact; the result has the larger number of places. std::overflow_error
    // when it does not fit in 64 bits.
    friend TValor operator+(TValor a, TValor b);
    friend TValor operator-(TValor a, TValor b);
    friend TValor operator-(TValor a);
    TValor& operator+=(TValor b) { return *this = *this + b; }
    TValor& operator-=(TValor b) { return *this = *this - b; }
    // Exact product: the places add up (a rate of 4 places × an amount of 4
    // gives 8). Past kMaxCasas the product is rounded half away from zero.
    friend TValor operator*(TValor a, TValor b);
    // a / b at `casas` places, rounded once by `regra`. std::domain_error for b = 0.
    static TValor Dividir(TValor a, TValor b, int casas, Arredondamento regra);

    // Compares values, whatever their places (1,50 == 1,5).
    friend std::strong_ordering operator<=>(TValor a, TValor b);
    friend bool operator==(TValor a, TValor b) { return (a <=> b) == 0; }

    // "-1234,56": exactly `casas` places, comma, no thousands separator, no
    // sign when the written value is zero; rounded half away from zero.
    std::string Formatar(int casas) const;

private:
    constexpr TValor(std::int64_t u, int c) : unidades_(u), casas_(c) {}
    std::int64_t unidades_ = 0;
    int casas_ = 0;
};

// Rounds `valor` to `casas` places by the amounts' rule (half away from zero).
inline TValor Arredondar(TValor valor, int casas) {
    return valor.Arredondado(casas, Arredondamento::MeioAfastandoDoZero);
}

}  // namespace sped
