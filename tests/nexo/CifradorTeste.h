#pragma once
// The server's side of the answer format, for the tests: combine with the key
// pad, compress, frame.
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "nexo/NexoCredenciais.h"

namespace sped::nexo::teste {

inline ChaveNexo ChaveDeTeste() {
    ChaveNexo chave{};
    std::mt19937 gerador(4096);
    for (auto& b : chave) b = static_cast<std::uint8_t>(gerador());
    return chave;
}

inline NexoCredenciais CredenciaisDeTeste() {
    return NexoCredenciais{"nexo", "0123456789abcdef0123456789ABCDEF", ChaveDeTeste()};
}

inline std::string Quadro(std::uint32_t inicio, std::uint32_t tamanho, std::string_view comprimido) {
    std::string saida;
    for (std::uint32_t v : {inicio, tamanho}) {
        for (int i = 0; i < 4; ++i) saida += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return saida.append(comprimido);
}

inline std::string Comprimir(std::string_view dados) {
    uLongf tamanho = compressBound(static_cast<uLong>(dados.size()));
    std::string saida(tamanho, '\0');
    if (compress2(reinterpret_cast<Bytef*>(saida.data()), &tamanho, reinterpret_cast<const Bytef*>(dados.data()),
                  static_cast<uLong>(dados.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("compress2");
    }
    saida.resize(tamanho);
    return saida;
}

inline std::string CifrarRespostaNexo(std::string_view claro, const ChaveNexo& chave, std::uint32_t inicio) {
    std::string combinado(claro);
    for (std::size_t k = 0; k < combinado.size(); ++k) {
        combinado[k] = static_cast<char>(static_cast<unsigned char>(combinado[k]) ^ chave[(inicio + k) % chave.size()]);
    }
    return Quadro(inicio, static_cast<std::uint32_t>(claro.size()), Comprimir(combinado));
}

}  // namespace sped::nexo::teste
