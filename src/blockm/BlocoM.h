#pragma once

namespace sped {

class TdmPrinc;
class TExecucao;

// Block M: M001, the credit, contribution and untaxed-revenue registers of
// the period, M990.
void GerarBlocoM(TdmPrinc& dm, TExecucao& run);

}  // namespace sped
