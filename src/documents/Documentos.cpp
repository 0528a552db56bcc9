#include "documents/Documentos.h"

namespace sped {

TBuildersDocumentos BuildersDocumentos(TdmPrinc& dm, TAcumuladoresM& acum) {
    TBuildersDocumentos b;
    b.transporte = [&dm, &acum](const TNotaEntrada& ne) { GerarDocumentoTransporte(dm, acum, ne); };
    b.utilidade = [&dm, &acum](const TNotaEntrada& ne) { GerarDocumentoUtilidade(dm, acum, ne); };
    b.telecomComCredito = [&dm](const TNotaEntrada& ne) { return DocumentoTelecomComCredito(dm, ne); };
    b.telecom = [&dm](const TNotaEntrada& ne) { GerarDocumentoTelecom(dm, ne); };
    return b;
}

}  // namespace sped
