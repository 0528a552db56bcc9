#pragma once
#include "blockm/Acumuladores.h"

namespace sped {

class TdmPrinc;
struct TParametros;

// What the accumulators read of the operator's parameter record.
TParametrosAcumulacao ParametrosAcumulacao(const TParametros& p);

// Sales returns of the period (entries whose CFOP has "2" as second digit) as
// reduction adjustments of the contributions, PIS then COFINS. For runs that
// do not generate the incoming invoices.
void GerarAjustesDevolucao(TdmPrinc& dm, TAcumuladoresM& acc);

// Block M: M001, the credit, contribution and untaxed-revenue registers of
// the period, M990.
void GerarBlocoM(TdmPrinc& dm, const TAcumuladoresM& acc);

}  // namespace sped
