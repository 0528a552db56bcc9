#include <algorithm>

#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "support/URotinas.h"

namespace sped {

// Natures are coded in the order they are first met; a nature keeps its code
// under every establishment, and its 0400 is written under each establishment
// whose documents use it.
std::string GerarReg0400(TdmPrinc& dm, TExecucao& run, const std::string& natureza, const std::string& docto) {
    if (natureza.empty()) {
        dm.AdicionarErro("0400", fmt::format("Natureza da operação inválida para o docto \"{}\" .", docto));
        return {};
    }
    TNaturezaOperacao& nat = run.bloco0.cdsNatOper[natureza];
    if (nat.COD.empty()) nat.COD = FormatarPadrao000(dm.armazem.ProximoNumero0400(), 6);
    const int filial = run.filialAtual();
    if (std::find(nat.filiais.begin(), nat.filiais.end(), filial) != nat.filiais.end()) return nat.COD;
    nat.filiais.push_back(filial);

    run.Gravar(NovoRegistro(run, "0400").TextoInteiro("COD_NAT", nat.COD).Texto("DESCR_NAT", natureza));
    return nat.COD;
}

}  // namespace sped
