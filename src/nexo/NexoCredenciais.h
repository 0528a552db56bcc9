#pragma once
// What the client shares with the connection-manager server: the user and
// password of its basic authentication and the key pad that deciphers the
// server's answers. They belong to the installation, never to the code.
//
// Installation file read by CarregarCredenciaisNexo, text, one "key=value" a
// line; blanks around key and value, blank lines and lines starting with "#"
// or ";" are ignored; each key exactly once:
//
//   # connection-manager credentials
//   usuario=nexo
//   senha=<32 hexadecimal digits>
//   chave_hex=<8192 hexadecimal digits: the 4096 bytes of the key pad, in order>
//
// The file must be a regular file that only its owner can use (chmod 600):
// one that group or others may read, write or run is refused.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace sped::nexo {

inline constexpr std::size_t TAMANHO_CHAVE_NEXO = 4096;
using ChaveNexo = std::array<std::uint8_t, TAMANHO_CHAVE_NEXO>;

struct NexoCredenciais {
    std::string usuario;
    std::string senha;
    ChaveNexo chave{};
};

// Throws std::runtime_error naming the file and the line at fault; the
// message never carries a value read from the file.
NexoCredenciais CarregarCredenciaisNexo(const std::filesystem::path& arquivo);

}  // namespace sped::nexo
