/*
 * Binds the document writers to one run as callbacks that capture dm and run by reference, so the
 * builders must not outlive either.
 */
#include "documents/Documentos.h"

#include <memory>
#include <optional>

#include "app/Execucao.h"

namespace sped {

TBuildersDocumentos BuildersDocumentos(TdmPrinc& dm, TExecucao& run) {
    TBuildersDocumentos b;
    // Shared so that every copy of the callback fills and reuses one cache; if it stays empty,
    // nothing is read for a run without freight documents.
    auto fretes = std::make_shared<std::optional<documentos::TDadosFretes>>();
    b.transporte = [&dm, &run, fretes](const TNotaEntrada& ne) {
        if (!*fretes) *fretes = documentos::LerDadosFretes(dm, run.parametros, run.periodo);
        GerarDocumentoTransporte(dm, run, ne, **fretes);
    };
    b.utilidade = [&dm, &run](const TNotaEntrada& ne) { GerarDocumentoUtilidade(dm, run, ne); };
    b.telecomComCredito = [&dm](const TNotaEntrada& ne) { return DocumentoTelecomComCredito(dm, ne); };
    b.telecom = [&dm, &run](const TNotaEntrada& ne) { GerarDocumentoTelecom(dm, run, ne); };
    return b;
}

}  // namespace sped
