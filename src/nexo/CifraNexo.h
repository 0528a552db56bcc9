#pragma once
// The connection-manager server's answers come enciphered and compressed:
//   bytes 0-3  little-endian s, the start position in the key pad (0 to 4095)
//   bytes 4-7  little-endian n, the length of the clear text
//   bytes 8-   a zlib stream; of its inflated bytes the first n are taken and
//              byte k is combined by exclusive or with key-pad byte (s + k)
//              modulo 4096.
#include <string>
#include <string_view>

#include "nexo/NexoCredenciais.h"

namespace sped::nexo {

// Returns the clear text (single-byte text). Throws std::runtime_error when
// the answer is damaged: too short, a start outside the key pad, a broken
// zlib stream or fewer inflated bytes than announced.
std::string DecifrarRespostaNexo(std::string_view corpo, const ChaveNexo& chave);

}  // namespace sped::nexo
