#pragma once
// The figures of Block P, computed from the accumulated P100 lines: the
// registers between P001 and P990 and the totals register 0145 declares.
//
// A line's revenue is rounded once, to the two places the file shows, and its
// contribution is computed from that written base; the totals add the written
// line values, so P200 and 0145 always match the P100 lines.
#include <string>
#include <vector>

#include "blockm/Acumuladores.h"
#include "framework/NovoRegistro.h"
#include "support/Valor.h"

namespace sped {

struct TApuracaoP {
    std::vector<TNovoRegistro> registros;  // P010, P100 per activity, P200; none without movement
    TValor receitaEstabelecimento;         // the sum of the activities' revenue
    TValor receitaAtividades;
    TValor contribuicao;
};

// `cnpj` of the declared establishment (any punctuation), `codReceita` the
// revenue code of P200.
TApuracaoP ApurarBlocoP(const TAcumuladoresM& acc, const std::string& cnpj, const std::string& codReceita);

}  // namespace sped
