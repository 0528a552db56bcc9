#include "nexo/CifraNexo.h"

#include <gtest/gtest.h>

#include "CifradorTeste.h"

namespace sped::nexo {
namespace {

using teste::ChaveDeTeste;
using teste::CifrarRespostaNexo;
using teste::Comprimir;
using teste::Quadro;

TEST(CifraNexo, KeyPadWrapsBackToZeroAfter4095) {
    ChaveNexo chave{};
    const int posicoes[] = {4090, 4091, 4092, 4093, 4094, 4095, 0, 1, 2, 3};
    for (int i = 0; i < 10; ++i) chave[posicoes[i]] = static_cast<std::uint8_t>(0x11 * (i + 1));
    chave[4] = 0xFF;  // one past the text: must not be used
    const std::string claro = "ABCDEFGHIJ";
    std::string combinado;
    for (int i = 0; i < 10; ++i) combinado += static_cast<char>(claro[i] ^ chave[posicoes[i]]);

    EXPECT_EQ(DecifrarRespostaNexo(Quadro(4090, 10, Comprimir(combinado)), chave), claro);
}

TEST(CifraNexo, TakesOnlyTheAnnouncedLengthAndEveryByteValue) {
    std::string claro;
    for (int i = 0; i < 600; ++i) claro += static_cast<char>(i % 256);
    const auto chave = ChaveDeTeste();
    const std::string corpo = CifrarRespostaNexo(claro + "resto descartado", chave, 3900);
    const std::string encurtado = Quadro(3900, static_cast<std::uint32_t>(claro.size()), corpo.substr(8));

    EXPECT_EQ(DecifrarRespostaNexo(encurtado, chave), claro);
}

TEST(CifraNexo, DamagedAnswersAreRefused) {
    const auto chave = ChaveDeTeste();
    const std::string bom = CifrarRespostaNexo("[{\"codigo\":1}]", chave, 10);
    const std::string fluxo = bom.substr(8);
    const struct {
        const char* nome;
        std::string corpo;
    } casos[] = {
        {"empty", ""},
        {"shorter than the header", bom.substr(0, 7)},
        {"header only", bom.substr(0, 8)},
        {"start outside the key pad", Quadro(4096, 14, fluxo)},
        {"start far outside the key pad", Quadro(0xFFFFFFF0u, 14, fluxo)},
        {"not a zlib stream", Quadro(10, 14, "isto nao e zlib")},
        {"stream cut short", Quadro(10, 14, fluxo.substr(0, fluxo.size() / 2))},
        {"more announced than inflated", Quadro(10, 15, fluxo)},
        {"absurd length", Quadro(10, 0xFFFFFFFFu, fluxo)},
    };
    for (const auto& c : casos) {
        EXPECT_THROW(DecifrarRespostaNexo(c.corpo, chave), std::runtime_error) << c.nome;
    }
}

}  // namespace
}  // namespace sped::nexo
