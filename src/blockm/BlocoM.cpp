#include "blockm/BlocoM.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockm/ApuracaoM.h"
#include "framework/Enquadramento.h"

namespace sped {

void GerarBlocoM(TdmPrinc& dm, TExecucao& run) {
    const TParametros& p = dm.cdsParams;
    const TAcumuladoresM& acc = run.blocoM;
    const TOpcoesBlocoM opcoes{p.COD_RECEITA_M205, p.COD_RECEITA_M605, VersaoLeiaute(run.periodo.fim) <= "004"};
    AbrirBloco(dm.armazem, 'M', acc.BlocoMComMovimento() ? "0" : "1");
    for (const TRegistroEFD& reg : RegistrosBlocoM(acc, opcoes)) dm.GravarRegistro(reg);
    FecharBloco(dm.armazem, 'M', "QTD_LIN_M");
}

}  // namespace sped
