#pragma once
// Pieces the document builders of this folder share.
#include <optional>
#include <string>
#include <string_view>

#include "blockc/NotaEntrada.h"
#include "framework/Formatacao.h"
#include "framework/Valor.h"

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
// The first piece of a complementary text that a 0450 holds, trimmed: the
// whole text up to 255 characters, else up to the last blank among its first
// 255 (or those 255 when there is none). The empty infCpl element of an
// electronic invoice is not part of the text.
std::string PrimeiraParteNota(std::string_view texto);

}  // namespace documentos
}  // namespace sped
