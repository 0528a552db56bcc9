#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "blockc/BlocoC.h"

namespace sped {

// The documents are reported one by one (IND_ESCRI "2").
void GerarRegC010(TdmPrinc& /*dm*/, TExecucao& run, const std::string& cnpj) {
    if (!run.estabelecimentosEscritos.insert("C010" + cnpj).second) return;
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "C010");
    AtribuirValor(reg, "CNPJ", cnpj);
    AtribuirValor(reg, "IND_ESCRI", "2");
    run.Gravar(reg);
}

}  // namespace sped
