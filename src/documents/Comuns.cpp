#include "documents/Comuns.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/RegrasDocumento.h"

namespace sped::documentos {

std::string OrigemDocumento(const TNotaEntrada& ne) {
    return "NE=" + std::to_string(ne.FILIAL_NE) + "-" + std::to_string(ne.DOCTO_NE) + "-" + ne.SERIE_NE;
}

std::string ParticipanteDocumento(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    return GerarReg0150(dm, run, ne.CLIFOR_NE, ne.FORNEC_NE, OrigemDocumento(ne));
}

std::string ContaCfop(const TdmPrinc& dm, const std::string& cfop) {
    std::string conta;
    ContaDoCfop(dm.caches, dm.cdsParams, cfop, conta);
    return conta;
}

}  // namespace sped::documentos
