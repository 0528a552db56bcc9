#include "blockm/BlocoM.h"

#include "app/DPrinc.h"
#include "block0/Bloco0.h"
#include "blockm/ApuracaoM.h"
#include "framework/Enquadramento.h"

namespace sped {

TParametrosAcumulacao ParametrosAcumulacao(const TParametros& p) {
    return {p.INCID_TRIB, p.TIPO_CONTRIB, p.DATA_INI, p.DATA_FIM, p.CODCONT_PREV};
}

void GerarBlocoM(TdmPrinc& dm, const TAcumuladoresM& acc) {
    const TParametros& p = dm.cdsParams;
    const TOpcoesBlocoM opcoes{p.COD_RECEITA_M205, p.COD_RECEITA_M605, VersaoLeiaute(p.DATA_FIM) <= "004"};
    AbrirBloco(dm.armazem, 'M', acc.BlocoMComMovimento() ? "0" : "1");
    for (const TRegistroEFD& reg : RegistrosBlocoM(acc, opcoes)) dm.GravarRegistro(reg);
    FecharBloco(dm.armazem, 'M', "QTD_LIN_M");
}

}  // namespace sped
