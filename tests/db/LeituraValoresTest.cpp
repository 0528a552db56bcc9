// Amounts read from columns keep their exact value: a NUMERIC's units and
// scale, a floating column's written figure, a text's digits.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "db/LeituraValores.h"

namespace sped {
namespace {

struct CasoLeitura {
    db::Value valor;
    std::optional<std::string> esperado;  // at 4 places; none: no value
};

TEST(ValorExato, DeCadaTipoDeColuna) {
    const CasoLeitura casos[] = {
        {db::Decimal{100500, 5}, "1,0050"},
        {db::Decimal{-125, 3}, "-0,1250"},
        {db::Decimal{12, -2}, "1200,0000"},
        {db::Decimal{123456789012345678, 4}, "12345678901234,5678"},  // beyond a double's digits
        {std::int64_t{-7}, "-7,0000"},
        {1.005, "1,0050"},
        {std::string(" 18,5 "), "18,5000"},
        {std::string("2.675"), "2,6750"},
        {std::string("abc"), std::nullopt},
        {std::string(""), std::nullopt},
        {db::Value{}, std::nullopt},
    };
    for (const auto& c : casos) {
        const auto v = ValorExatoOpcionalDeValor(c.valor);
        ASSERT_EQ(v.has_value(), c.esperado.has_value()) << TextoDeValor(c.valor);
        if (v) {
            EXPECT_EQ(v->Formatar(4), *c.esperado) << TextoDeValor(c.valor);
        }
    }
    EXPECT_EQ(ValorExatoDeValor(db::Value{}, TValor::Inteiro(3)), TValor::Inteiro(3));
}

// The strict reading agrees with the lenient one on every good value, takes
// NULL and blank text as zero, and raises where the lenient one falls back.
TEST(ValorExato, EstritoLevantaOndeOLenienteCede) {
    const CasoLeitura aceitos[] = {
        {db::Decimal{100500, 5}, "1,0050"},
        {std::int64_t{-7}, "-7,0000"},
        {1.005, "1,0050"},
        {std::string(" 18,5 "), "18,5000"},
        {std::string(""), "0,0000"},
        {std::string("   "), "0,0000"},
        {db::Value{}, "0,0000"},
    };
    for (const auto& c : aceitos)
        EXPECT_EQ(ValorExatoEstritoDeValor(c.valor).Formatar(4), *c.esperado) << TextoDeValor(c.valor);

    struct CasoErro {
        db::Value valor;
        std::string mensagem;
    };
    const CasoErro recusados[] = {
        {std::string("12x"), "Valor numérico inválido: \"12x\""},
        {std::numeric_limits<double>::quiet_NaN(), "Valor numérico inválido"},
        {Dia{std::chrono::year{2024} / 3 / 1}, "Data onde se esperava um valor"},
    };
    for (const auto& c : recusados) {
        EXPECT_EQ(ValorExatoDeValor(c.valor, TValor::Inteiro(3)), TValor::Inteiro(3)) << c.mensagem;
        try {
            ValorExatoEstritoDeValor(c.valor);
            ADD_FAILURE() << "no error for: " << c.mensagem;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
    }
}

// The sum of NUMERIC(15,2) cents is exact however many there are.
TEST(ValorExato, SomaDeColunasSemErroAcumulado) {
    TValor soma;
    for (int i = 0; i < 1000000; ++i) soma += ValorExatoDeValor(db::Decimal{1, 2});
    EXPECT_EQ(soma.Formatar(2), "10000,00");
}

}  // namespace
}  // namespace sped
