#include "blockc/DocumentoEntrada.h"

#include <string_view>

#include "app/Caches.h"
#include "db/LeituraValores.h"

namespace sped {

std::string ModeloDocumento(const TCaches& caches, const std::string& tipoDocumento) {
    const TTipoDocFiscal* t = caches.TipoDocFiscal(tipoDocumento);
    return t ? t->MODELO_DOC_TD : tipoDocumento;
}

std::string NumeroDocumentoEntrada(const TNotaEntrada& nota) {
    const std::string chave = Aparar(nota.CHAVE_NFE_NE);
    // Characters 26 to 34 of the key: the document's number.
    if (chave.size() == 44) return chave.substr(25, 9);
    if (!Aparar(nota.DOCTO_FISCAL_NE).empty()) return nota.DOCTO_FISCAL_NE;
    return std::to_string(nota.DOCTO_NE);
}

bool ModeloNaLista(const std::string& modelo, const char* lista) {
    // An empty model is in no list.
    return !modelo.empty() && std::string_view(lista).find(modelo) != std::string_view::npos;
}

}  // namespace sped
