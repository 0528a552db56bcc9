#pragma once
// The incoming documents that are not goods invoices: freight documents
// (D010, D100, D101, D105), electricity, water and gas bills (C500, C501,
// C505 under the establishment's C010) and telecom bills (D500, D501, D505).
// The entry walk hands each document to these writers after it has made the
// document's establishment the current one and asked for its 0140. Their
// values come from the rules (RegrasDocumentos.h); what a freight document
// needs from other tables is read once per run (LeituraDocumentos.h).
#include <string>

#include "blockc/NotaEntrada.h"
#include "documents/LeituraDocumentos.h"
#include "support/Valor.h"

namespace sped {

class TdmPrinc;
class TAcumuladoresM;
class TExecucao;

// D010 of the establishment, once per CNPJ and run.
void GerarRegD010(TdmPrinc& dm, TExecucao& run, const std::string& cnpj);
// The document's PIS and COFINS credits: its nature, CSTs and rates, `base`
// (the base its details declare) as the base of both. Freight and utility
// documents only. A document with a credit situation and no nature of the
// credit base gives no credit and is reported.
void AcumularCreditoDocumento(TdmPrinc& dm, TAcumuladoresM& acum, const TNotaEntrada& ne, TValor base);

// D010 (when new), D100, D101, D105 and the credit; `dados` holds what the
// period's freight documents have in other tables.
void GerarDocumentoTransporte(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne,
                              const documentos::TDadosFretes& dados);
// C010 (when new), C500, C501, C505 and the credit.
void GerarDocumentoUtilidade(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne);
// Whether a telecom bill is written: its PIS CST, or else its COFINS CST,
// is known and gives right to credit.
bool DocumentoTelecomComCredito(const TdmPrinc& dm, const TNotaEntrada& ne);
// D010 (when new), D500, D501, D505; no credit.
void GerarDocumentoTelecom(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne);

// The writers above bound to a run, as the entry walk takes them. The freight
// documents' data is read on the first freight document, once for the run.
TBuildersDocumentos BuildersDocumentos(TdmPrinc& dm, TExecucao& run);

}  // namespace sped
