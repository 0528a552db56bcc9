#include "documents/Documentos.h"

namespace sped {

TBuildersDocumentos BuildersDocumentos(TdmPrinc& dm, TExecucao& run) {
    TBuildersDocumentos b;
    b.transporte = [&dm, &run](const TNotaEntrada& ne) { GerarDocumentoTransporte(dm, run, ne); };
    b.utilidade = [&dm, &run](const TNotaEntrada& ne) { GerarDocumentoUtilidade(dm, run, ne); };
    b.telecomComCredito = [&dm](const TNotaEntrada& ne) { return DocumentoTelecomComCredito(dm, ne); };
    b.telecom = [&dm, &run](const TNotaEntrada& ne) { GerarDocumentoTelecom(dm, run, ne); };
    return b;
}

}  // namespace sped
