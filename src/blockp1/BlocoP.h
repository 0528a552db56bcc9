#pragma once

namespace sped {

class TdmPrinc;
class TExecucao;

// Block P (P001, P010, P100 per activity, P200, P990) and, when it has
// movement, register 0145 with the period's revenue, filed with the declared
// establishment's 0140. The figures come from the run's accumulators.
void GerarBlocoP(TdmPrinc& dm, TExecucao& run);

}  // namespace sped
