#include "blockp1/BlocoP.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockp1/ApuracaoP.h"
#include "framework/Enquadramento.h"

namespace sped {

void GerarBlocoP(TdmPrinc& dm, TExecucao& run) {
    const TParametros& p = run.parametros;
    const TApuracaoP ap = ApurarBlocoP(run.blocoM, p.CNPJ_FIL, p.COD_RECEITA_DCTF);
    // Block P and its 0145 describe the declared establishment, whose CNPJ
    // P010 carries, whatever document was processed last.
    const TExecucao::TEscopoFilial declarado(run, p.FILIAL);
    AbrirBloco(dm.armazem, 'P', ap.registros.empty() ? "1" : "0");
    for (TNovoRegistro reg : ap.registros) {
        // The account of a P100 is described in 0500 like every other.
        if (reg.Codigo() == "P100")
            reg.TextoInteiro("COD_CTA",
                             GerarReg0500(dm, run, LerValor(reg, "COD_CTA"), "P100 " + LerValor(reg, "COD_ATIV_ECON")));
        run.Gravar(reg);
    }
    if (!ap.registros.empty()) GerarReg0145(run, "", ap.receitaEstabelecimento, ap.receitaAtividades, TValor{});
    FecharBloco(dm.armazem, 'P', "QTD_LIN_P");
}

}  // namespace sped
