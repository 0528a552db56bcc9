#pragma once

namespace sped {

class TdmPrinc;
class TExecucao;

// Sales returns of the period (entries whose CFOP has "2" as second digit) as
// reduction adjustments of the contributions, PIS then COFINS, in the run's
// Block M accumulators. For runs that do not generate the incoming invoices.
void GerarAjustesDevolucao(TdmPrinc& dm, TExecucao& run);

// Block M: M001, the credit, contribution and untaxed-revenue registers of
// the period from the run's accumulators, M990.
void GerarBlocoM(TdmPrinc& dm, TExecucao& run);

}  // namespace sped
