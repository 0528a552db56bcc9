#pragma once
// Rules the freight, utility and telecom documents share with the goods
// invoices: the model of an incoming document, its number, the series with
// three digits, the freight indicator, the account of a CFOP and the C010 of
// an establishment. They live here until the invoice producers provide them;
// then these go and the callers use theirs.
#include <string>

#include "blockc/NotaEntrada.h"

namespace sped {

class TdmPrinc;

namespace documentos {

// The model code of a document type (MODELO_DOC_TD), or the type code itself
// when the type is unknown.
std::string ModeloDocumento(const TdmPrinc& dm, const std::string& tpDoc);
// The nine-digit number inside a 44-character access key, else the fiscal
// number when not blank, else the document number.
std::string NumeroDocumentoEntrada(const TNotaEntrada& ne);
// Whether the model's series is written with three digits in this period.
bool SerieComTresDigitos(const TdmPrinc& dm, const std::string& modelo);
// IND_FRT of the ERP's freight type: "1".."5" become "0".."4".
std::string IndicadorFrete(const std::string& tpFrete);
// The account of a line: kept when given and the record says to keep it,
// else the CFOP's SPED account when it has one.
std::string ContaDoCfop(const TdmPrinc& dm, const std::string& cfop, const std::string& conta);
// C010 of the establishment, once per establishment and run.
void GerarRegC010(TdmPrinc& dm, const std::string& cnpj);

}  // namespace documentos
}  // namespace sped
