#pragma once
// Pieces the document builders of this folder share.
#include <optional>
#include <string>
#include <string_view>

#include "blockc/NotaEntrada.h"
#include "framework/Formatacao.h"
#include "support/Valor.h"

namespace sped {

class TdmPrinc;
class TExecucao;

namespace documentos {

inline std::string Data(const std::optional<DataHora>& d) { return d ? FormatarData(*d) : std::string(); }
// "NE=" + establishment + "-" + number + "-" + series: the origin that the
// participant's messages name.
std::string OrigemDocumento(const TNotaEntrada& ne);
// COD_PART of the document's supplier (writes its 0150 when new).
std::string ParticipanteDocumento(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne);
// The account of the document's operation (its CFOP), for COD_CTA.
std::string ContaCfop(const TdmPrinc& dm, const std::string& cfop);
// The PIS and COFINS of a freight, utility or telecom document: its value is
// the base of both, less its ICMS when its entry falls in the ICMS exclusion
// window (by the day); each amount is base × rate / 100 at two places, half
// away from zero.
struct TContribuicoesDocumento {
    TValor base, pis, cofins;
};
TContribuicoesDocumento ContribuicoesDocumento(const TdmPrinc& dm, const TNotaEntrada& ne);
// Reports the ERP's VALORPIS_NE / VALORCOFINS_NE when it differs from the
// computed amount by more than one cent, under `regPis` / `regCofins`.
void ConferirContribuicoesDocumento(TdmPrinc& dm, const TNotaEntrada& ne, const TContribuicoesDocumento& c,
                                    std::string_view regPis, std::string_view regCofins);
// A PIS or COFINS detail of a bill (C501/C505, D501/D505): the whole value
// of the document is its item; base and amount as computed. `tributo` is
// "PIS" or "COFINS", naming the fields CST_, VL_BC_, ALIQ_ and VL_ of the
// register `codigo`.
void GravarDetalheContribuicao(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne, const char* codigo,
                               const std::string& tributo, const std::string& cst, TValor aliquota, TValor base,
                               TValor valor, const std::string& conta);
// The first piece of a complementary text that a 0450 holds, trimmed: the
// whole text up to 255 characters, else up to the last blank among its first
// 255 (or those 255 when there is none). The empty infCpl element of an
// electronic invoice is not part of the text.
std::string PrimeiraParteNota(std::string_view texto);

}  // namespace documentos
}  // namespace sped
