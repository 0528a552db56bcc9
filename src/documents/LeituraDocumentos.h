#pragma once
// Reading what the freight documents of the period need beyond their own
// columns: their first complementary text and the sale or purchase each one
// carries. Each is one statement for the whole period, read into maps keyed
// by the document, so that no statement runs per document.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "documents/RegrasDocumentos.h"

namespace sped {

class TdmPrinc;
struct TPeriodo;

namespace documentos {

// An incoming document: establishment, supplier, number and series.
using ChaveDocumentoEntrada = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::string>;
inline ChaveDocumentoEntrada ChaveDe(const TNotaEntrada& ne) {
    return {ne.FILIAL_NE, ne.FORNEC_NE, ne.DOCTO_NE, ne.SERIE_NE};
}

// What the period's documents of the entry walk (the establishments of the
// run, entered in the period) have in other tables. A document with several
// rows takes the first by the other table's key.
struct TDadosFretes {
    std::map<ChaveDocumentoEntrada, std::string> textoComplementar;  // TXT_COMPL_IC of INFCOMPL_NF
    std::map<ChaveDocumentoEntrada, TVendaTransportada> vendas;      // NOTASAI carried
    std::map<ChaveDocumentoEntrada, TCompraTransportada> compras;    // NOTAENT carried

    std::string TextoComplementar(const TNotaEntrada& ne) const;
    std::optional<TVendaTransportada> Venda(const TNotaEntrada& ne) const;
    std::optional<TCompraTransportada> Compra(const TNotaEntrada& ne) const;
};
TDadosFretes LerDadosFretes(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo);

}  // namespace documentos
}  // namespace sped
