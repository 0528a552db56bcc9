#pragma once
// Opening (xx001) and closing (xx990) registers of the blocks, and Block 9.
// Every count comes from the lines stored so far, never from the producers.
#include <cstdint>
#include <string_view>

#include "framework/ArmazemRegistros.h"
#include "support/DataHora.h"

namespace sped {

// Lines of the run whose code starts with `prefixo`, plus one for the closing
// register about to be added. The prefix "%" counts every line.
std::int64_t ContarLinhasBloco(const TArmazemRegistros& armazem, std::string_view prefixo);

// letra + "001" with IND_MOV ("0": the block has data, "1": it has none).
void AbrirBloco(TArmazemRegistros& armazem, char letra, std::string_view indMov);
// letra + "990" whose `campoQtd` is the block's line count, itself included;
// to be called after the block's last line.
void FecharBloco(TArmazemRegistros& armazem, char letra, std::string_view campoQtd);

// C001, at the end of the Block C pass: IND_MOV "0" when some C line exists.
void AbrirBlocoC(TArmazemRegistros& armazem);
// A001 and A990 at once; no producer writes Block A, so normally |A001|1| |A990|2|.
void EnquadrarBlocoA(TArmazemRegistros& armazem);
// D001 and D990 at once, after every Block D line.
void EnquadrarBlocoD(TArmazemRegistros& armazem);
// |F001|1| and |F990|2|: no producer writes Block F.
void EnquadrarBlocoF(TArmazemRegistros& armazem);
// |I001|1| and |I990|2| for periods starting on or after 01/07/2013, from
// when the file layout requires Block I in every file; nothing before.
void EnquadrarBlocoI(TArmazemRegistros& armazem, Dia dataIni);
// 0990, C990, 9001, one 9900 per register code, 9990 and 9999.
void GerarBloco9(TArmazemRegistros& armazem);

}  // namespace sped
