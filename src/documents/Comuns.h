#pragma once
// Pieces the document writers of this folder share.
#include <optional>
#include <string>
#include <string_view>

#include "blockc/NotaEntrada.h"
#include "documents/RegrasDocumentos.h"
#include "support/DataHora.h"
#include "support/Valor.h"

namespace sped {

class TdmPrinc;
class TExecucao;

namespace documentos {

// "NE=" + establishment + "-" + number + "-" + series: the origin that the
// participant's messages name.
std::string OrigemDocumento(const TNotaEntrada& ne);
// COD_PART of the document's supplier (writes its 0150 when new).
std::string ParticipanteDocumento(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne);
// The account of the document's operation (its CFOP), for COD_CTA.
std::string ContaCfop(const TdmPrinc& dm, const TParametros& p, const std::string& cfop);
// The day of a moment the ERP stored.
inline Dia DiaDoMomento(DataHora momento) { return std::chrono::floor<std::chrono::days>(momento); }
// The layout version of the run's file.
int VersaoDoArquivo(const TExecucao& run);
// Reports the ERP's VALORPIS_NE / VALORCOFINS_NE when it differs from the
// computed amount by more than one cent, under `regPis` / `regCofins`.
void ConferirContribuicoesDocumento(TdmPrinc& dm, const TNotaEntrada& ne, const TContribuicoesDocumento& c,
                                    std::string_view regPis, std::string_view regCofins);
// A PIS or COFINS detail of a document (C501/C505, D101/D105, D501/D505):
// the whole value of the document is its item; base and amount as computed.
// `tributo` is "PIS" or "COFINS", naming the fields CST_, VL_BC_, ALIQ_ and
// VL_ of the register `codigo`. A freight detail also carries
// `naturezaFrete` (IND_NAT_FRT).
void GravarDetalheContribuicao(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne, const char* codigo,
                               const std::string& tributo, const std::string& cst, TValor aliquota, TValor base,
                               TValor valor, const std::string& conta,
                               const std::optional<std::string>& naturezaFrete = std::nullopt);

}  // namespace documentos
}  // namespace sped
