#pragma once
// Identity of the item of a document line: from the proposed code and the
// line's product or raw material, the final item code, the description valid
// at the end of the period and the item's fiscal attributes.
#include <cstdint>
#include <optional>
#include <string>

#include "block0/Bloco0.h"

namespace sped {

class TdmPrinc;
class TExecucao;

struct TItemResolvido {
    std::string codItem;
    std::string descricao;
    std::string unidade;
    std::string tipoFiscal;
    std::string codServico;
    std::string ncm;
    std::string exIpi;
    std::string genero;
    std::string conta;
    std::string cest;
    TValor aliqIcms;
    // The problem when the product or raw material is not registered
    // ("ERRO: Produto \"...\" não cadastrado."); the item then has no code.
    std::optional<std::string> erro;
    // False when the item could not be resolved: a product or raw material
    // not registered, or a product whose description came out empty (the
    // code then stands, with no attributes).
    bool resolvido = false;
};

// `codItem` is the proposed code already cleaned (or the raw-material number).
TItemResolvido ResolverItem(TdmPrinc& dm, TExecucao& run, const std::string& codItem, const TEntrada0200& entrada);

// The earlier value of a stock item's column (CODIGO_PI or DESCRICAO_PI)
// that was valid at the end of the period, trimmed; none when there is none.
std::optional<std::string> ValorAnteriorItemEstoque(TdmPrinc& dm, TExecucao& run, std::int64_t idItemEstoque,
                                                    const std::string& campo);
// The earlier description of a raw material (produto "0") or of a product
// variant (mprima 0) valid at the end of the period; a stored colour or size
// that is null, empty or "*" matches any.
std::optional<std::string> DescricaoAnteriorNoFim(TdmPrinc& dm, TExecucao& run, std::int64_t mprima,
                                                  const std::string& produto, const std::string& cor,
                                                  const std::string& tamanho);

}  // namespace sped
