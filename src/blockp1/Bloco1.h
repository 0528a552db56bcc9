#pragma once

namespace sped {

class TdmPrinc;
class TExecucao;

// Block 1: 1001, the judicial process 1010 with its 1011 operations when the
// operator asked for it, the control of the period's credits left for later
// periods (1100 PIS, 1500 COFINS), and 1990 with the block's own line count.
void GerarBloco1(TdmPrinc& dm, TExecucao& run);

}  // namespace sped
