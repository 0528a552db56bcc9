#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "support/URotinas.h"

namespace sped {

// Natures are coded in the order they are first met; a nature used again,
// under any establishment, keeps its code and its single 0400.
std::string GerarReg0400(TdmPrinc& dm, TExecucao& run, const std::string& natureza, const std::string& docto) {
    if (natureza.empty()) {
        dm.AdicionarErro("0400", fmt::format("Natureza da operação inválida para o docto \"{}\" .", docto));
        return {};
    }
    std::string& cod = run.bloco0.cdsNatOper[natureza];
    if (!cod.empty()) return cod;
    cod = FormatarPadrao000(dm.armazem.ProximoNumero0400(), 6);

    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "0400");
    AtribuirValor(reg, "COD_NAT", cod);
    AtribuirValor(reg, "DESCR_NAT", natureza);
    dm.GravarRegistro(reg);
    return cod;
}

}  // namespace sped
