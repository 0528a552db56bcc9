/*
 * Looks a document type up in the caches and returns its model, or the type code itself when the
 * type is absent.
 */
#include "blockc/DocumentoEntrada.h"

#include "app/Caches.h"

namespace sped {

std::string ModeloDocumento(const TCaches& caches, const std::string& tipoDocumento) {
    const TTipoDocFiscal* t = caches.TipoDocFiscal(tipoDocumento);
    return t ? t->MODELO_DOC_TD : tipoDocumento;
}

}  // namespace sped
