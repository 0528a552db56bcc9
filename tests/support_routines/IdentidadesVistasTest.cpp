/*
 * Checks that TIdentidadesVistas.Registrar returns nothing for an identity it has not seen and the
 * first text given for one it has, and that Quantidade counts distinct identities, compared as
 * exact strings with no prefix match.
 */
#include "support/IdentidadesVistas.h"

#include <gtest/gtest.h>

#include <string>

namespace sped {
namespace {

TEST(IdentidadesVistas, APrimeiraFicaComSeuTexto) {
    TIdentidadesVistas v;
    struct Caso {
        const char* identidade;
        const char* descricao;
        std::optional<std::string> esperado;
    };
    // Literals are split after each \x1f because a hex escape takes every hex digit that follows:
    // "\x1f55" would be one escape.
    const Caso casos[] = {
        {"1\x1f"
         "55\x1f"
         "1\x1f"
         "100",
         "NF 100", std::nullopt},
        {"1\x1f"
         "55\x1f"
         "1\x1f"
         "101",
         "NF 101", std::nullopt},
        {"1\x1f"
         "55\x1f"
         "1\x1f"
         "100",
         "NF 100 de novo", "NF 100"},
        {"1\x1f"
         "55\x1f"
         "1\x1f"
         "10",
         "NF 10", std::nullopt},  // a prefix is another identity
        {"", "vazia", std::nullopt},
        {"", "vazia de novo", "vazia"},
        {"1\x1f"
         "55\x1f"
         "1\x1f"
         "100",
         "terceira", "NF 100"},  // still the first one's text
    };
    for (const Caso& c : casos) EXPECT_EQ(v.Registrar(c.identidade, c.descricao), c.esperado) << c.descricao;
    // Four distinct identities: ...100, ...101, ...10 and the empty one.
    EXPECT_EQ(v.Quantidade(), 4u);
}

// Many identities that differ in one character here and there: none is
// taken for another, and every text survives the buffer's growth.
TEST(IdentidadesVistas, MuitasIdentidadesParecidasSaoDistintas) {
    const auto identidade = [](int i) {
        return "00000000000191\x1f"
               "1\x1f"
               "F" +
               std::to_string(i % 977) +
               "\x1f"
               "55\x1f"
               "1\x1f" +
               std::to_string(i);
    };
    TIdentidadesVistas v;
    const int n = 100000;
    for (int i = 0; i < n; ++i) ASSERT_FALSE(v.Registrar(identidade(i), "doc " + std::to_string(i))) << i;
    EXPECT_EQ(v.Quantidade(), static_cast<std::size_t>(n));
    // Every 9973rd identity, 11 of them from 0 to 99730, must still give its first text.
    for (int i = 0; i < n; i += 9973) EXPECT_EQ(v.Registrar(identidade(i), "outro"), "doc " + std::to_string(i));
    // Memoria must stay under 100 per identity, 10,000,000 for these 100000.
    EXPECT_LT(v.Memoria(), static_cast<std::size_t>(n) * 100);
}

}  // namespace
}  // namespace sped
