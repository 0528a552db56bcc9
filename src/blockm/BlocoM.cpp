#include "blockm/BlocoM.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "framework/Enquadramento.h"

namespace sped {

void GerarBlocoM(TdmPrinc& dm, TExecucao&) {
    // The document passes feed no accumulator yet, so the block has no
    // movement: M001 "1" and M990.
    AbrirBloco(dm.armazem, 'M', "1");
    FecharBloco(dm.armazem, 'M', "QTD_LIN_M");
}

}  // namespace sped
