#pragma once
// What every incoming document shares, whatever block it goes to: the model
// of its document type and the number it is declared under.
#include <string>

#include "blockc/NotaEntrada.h"

namespace sped {

struct TCaches;

// The model of a document type (MODELO_DOC_TD); the type code itself when
// the type is not in the table.
std::string ModeloDocumento(const TCaches& caches, const std::string& tipoDocumento);

// NUM_DOC: the nine-digit number inside a 44-character access key, else the
// fiscal number when there is one, else the document number.
std::string NumeroDocumentoEntrada(const TNotaEntrada& nota);

// Whether the model text occurs in a list such as "01-1B-04-55".
bool ModeloNaLista(const std::string& modelo, const char* lista);

}  // namespace sped
