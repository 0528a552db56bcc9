#pragma once
// The earlier codes and descriptions of raw materials and product variants
// (MPRIMA_PRODUTO_ALTERACOES), read once per run instead of once per item.
#include <cstdint>
#include <string>
#include <vector>

#include "block0/EstadoBloco0.h"

namespace sped {

class TdmPrinc;
class TExecucao;

// The rows of a raw material (`prod` "0") or product variant whose colour and
// size fit `cor` and `tamanho` (a stored colour or size that is null, empty or
// "*" fits any), by ascending DATA_FINAL_MA; as the database compares text,
// trailing blanks do not count.
std::vector<const TAlteracaoMPrimaProduto*> AlteracoesMPrimaProduto(TdmPrinc& dm, TExecucao& run, std::int64_t mprima,
                                                                    const std::string& prod, const std::string& cor,
                                                                    const std::string& tamanho);

}  // namespace sped
