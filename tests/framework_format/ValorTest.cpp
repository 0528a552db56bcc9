/*
 * Tests TValor, a decimal held as whole units with a count of decimal places. They cover reading
 * text with a comma or a point, exact sums and products, rounding half away from zero or
 * truncating, and division to a chosen scale. They also cover comparison across scales and
 * overflow reported by exceptions. Formatar writes with a comma and rounds the same way Arredondar
 * does.
 */
#include "support/Valor.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace sped {
namespace {

// Dereferences the optional from Ler, so only text that Ler accepts may be passed.
TValor L(const char* t) { return *TValor::Ler(t); }

struct CasoArredondamento {
    const char* valor;
    int casas;
    const char* esperado;
};

// Half-way cases that binary floating point gets wrong: the exact value is
// rounded half away from zero.
TEST(TValor, ArredondaMeioAfastandoDoZero) {
    const CasoArredondamento casos[] = {
        {"1.005", 2, "1,01"},   {"2.675", 2, "2,68"},    {"0,125", 2, "0,13"},    {"-0,125", 2, "-0,13"},
        {"-1,005", 2, "-1,01"}, {"-2,675", 2, "-2,68"},  {"0,124999", 2, "0,12"}, {"-0,004", 2, "0,00"},
        {"-0,005", 2, "-0,01"}, {"99,995", 2, "100,00"}, {"2,5", 0, "3"},         {"-2,5", 0, "-3"},
        {"1,65", 4, "1,6500"},  {"15", 2, "15,00"},      {"0", 2, "0,00"},        {"-0", 2, "0,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(L(c.valor).Formatar(c.casas), c.esperado);
        EXPECT_EQ(Arredondar(L(c.valor), c.casas).Formatar(c.casas), c.esperado);
    }
}

TEST(TValor, TruncarDescartaAsCasas) {
    EXPECT_EQ(L("0,129").Arredondado(2, Arredondamento::Truncar).Formatar(2), "0,12");
    EXPECT_EQ(L("-0,129").Arredondado(2, Arredondamento::Truncar).Formatar(2), "-0,12");
}

TEST(TValor, UmMilhaoDeCentavosSomamExatamente) {
    TValor total;
    // One unit at two places is 0,01; a million of them add to exactly 10000 with no drift.
    const TValor centavo = TValor::Unidades(1, 2);
    for (int i = 0; i < 1'000'000; ++i) total += centavo;
    EXPECT_EQ(total.Formatar(2), "10000,00");
    EXPECT_EQ(total, TValor::Inteiro(10000));
}

TEST(TValor, ProdutoExatoArredondadoUmaVez) {
    // base 100,0050 × 1,65 % = 1,65008250 -> 1,65; 0,3030 × 1,65 % = 0,0049995 -> 0,00
    const TValor base = TValor::DezMilesimos(1'000'050);
    const TValor aliq = L("1,65");
    EXPECT_EQ(TValor::Dividir(base * aliq, TValor::Inteiro(100), 2, Arredondamento::MeioAfastandoDoZero).Formatar(2),
              "1,65");
    EXPECT_EQ((base * aliq).Formatar(8), "165,00825000");
    EXPECT_EQ(TValor::Dividir(L("1"), L("3"), 4, Arredondamento::MeioAfastandoDoZero).Formatar(4), "0,3333");
    EXPECT_EQ(TValor::Dividir(L("-2"), L("3"), 2, Arredondamento::MeioAfastandoDoZero).Formatar(2), "-0,67");
    // 1 / -8 = -0,125 rounds away from zero to -0,13, and formatting with one more place pads a
    // zero.
    EXPECT_EQ(TValor::Dividir(L("1"), L("-8"), 2, Arredondamento::MeioAfastandoDoZero).Formatar(3), "-0,130");
    EXPECT_THROW(TValor::Dividir(L("1"), L("0"), 2, Arredondamento::MeioAfastandoDoZero), std::domain_error);
}

TEST(TValor, ComparaIndependenteDasCasas) {
    EXPECT_EQ(L("1,50"), L("1,5"));
    EXPECT_LT(L("-0,01"), L("0"));
    EXPECT_GT(L("10"), L("9,9999"));
    EXPECT_EQ((L("1,5") + L("0,25")).casas(), 2);
}

TEST(TValor, LeituraRecusaTextoInvalido) {
    // Twenty digits exceed the int64 range of units, so that entry is refused like malformed text;
    // surrounding blanks are trimmed, and a leading comma is allowed.
    for (const char* t : {"", "-", "1,2,3", "1a", "1 2", ",", "12345678901234567890"}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(TValor::Ler(t).has_value());
    }
    EXPECT_EQ(L(" 12,5 ").Formatar(2), "12,50");
    EXPECT_EQ(L(",5").Formatar(1), "0,5");
}

TEST(TValor, DeRealUsaOTextoMaisCurto) {
    // The double nearest 1.005 lies just below it, but the shortest text that reads back the same
    // is used, so it rounds up; 0.1 becomes one unit at one place.
    EXPECT_EQ(TValor::DeReal(1.005)->Formatar(2), "1,01");
    EXPECT_EQ(TValor::DeReal(2.675)->Formatar(2), "2,68");
    EXPECT_EQ(TValor::DeReal(-0.125)->Formatar(2), "-0,13");
    EXPECT_EQ(TValor::DeReal(0.1)->unidades(), 1);
    EXPECT_FALSE(TValor::DeReal(1.0 / 0.0).has_value());
}

TEST(TValor, EstouroEhErro) {
    const TValor grande = TValor::Unidades(std::numeric_limits<std::int64_t>::max(), 0);
    EXPECT_THROW(grande + TValor::Inteiro(1), std::overflow_error);
    // Going from zero to two places scales the units by 100, past the int64 maximum.
    EXPECT_THROW(grande.Arredondado(2, Arredondamento::MeioAfastandoDoZero), std::overflow_error);
    EXPECT_THROW(TValor::Unidades(1, 19), std::invalid_argument);
}

}  // namespace
}  // namespace sped
