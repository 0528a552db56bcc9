#pragma once
// Writing the item lines of an incoming goods invoice: each line's C170 (with
// the Block 0 registers it refers to), its PIS and COFINS credit and its 1011
// row. The lines come from the reader (LeituraEntrada.h), their figures from
// the rules (RegrasEntrada.h).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "blockc/NotaEntrada.h"
#include "blockc/RegrasEntrada.h"

namespace sped {

class TdmPrinc;
class TExecucao;

TRegraTamanho RegraTamanho(const TdmPrinc& dm, const TParametros& p);

// The incoming goods invoice being declared and what its registers share.
struct TDocumentoEntrada {
    const TNotaEntrada& nota;
    std::string situacao;  // COD_SIT of its C100
    std::string codPart;   // COD_PART of its C100
    int contadorC170 = 0;  // NUM_ITEM of the last C170
    // The sold lines the period's returns refer to, read once for the run.
    const std::map<ChaveItemVendido, TItemVendido>* itensVendidos = nullptr;
};

// The line's C170 (when its quantity asks for one), its 1011 row and its credit.
void GerarItensEntrada(TdmPrinc& dm, TExecucao& run, TDocumentoEntrada& doc, const TItemEntrada& item);

// The first figure of the lines of an incoming invoice that does not fit in an
// amount, described by its table, columns and values; nothing when all fit.
std::optional<std::string> ValorForaDoLimiteItensEntrada(const TdmPrinc& dm, const TParametros& p,
                                                         const std::vector<TItemEntrada>& itens);

// The item totals of the invoice's C100 under the installation's rules.
TTotaisItensEntrada TotaisItensEntrada(const TdmPrinc& dm, const TParametros& p,
                                       const std::vector<TItemEntrada>& itens);

std::string NaturezaItemEntrada(const TdmPrinc& dm, const TNotaEntrada& nota, const TItemEntrada& item);

}  // namespace sped
