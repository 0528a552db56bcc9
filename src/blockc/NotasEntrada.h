#pragma once
// The documents received or registered as entries in the period (NOTAENT):
// each goes by its model to the goods invoices of Block C (C010, C100, C110,
// C120 and its lines) or to the builders of the other documents.
#include <cstdint>
#include <functional>

#include "blockc/ItensEntrada.h"
#include "blockc/NotaEntrada.h"

namespace sped {

class TdmPrinc;
class TExecucao;
struct TPeriodo;

// The period's documents of the chosen establishments by entry date, service
// invoices and "CTRS" left out, in establishment, entry date and number
// order. Counts them first; when there are any, tells `aoContar` how many
// and hands each to `visitar`. Returns the count.
std::int64_t SelecionarNotasEntrada(TdmPrinc& dm, const TExecucao& run,
                                    const std::function<void(std::int64_t)>& aoContar,
                                    const std::function<void(const TNotaEntrada&)>& visitar);

// The Block C step for incoming documents (GERAR_ENTRADAS "S").
void GerarNotasEntrada(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs);

}  // namespace sped
