#pragma once
// The figures of Block M, computed from the accumulators at the end of the
// run: the totals of the contribution lines, the credits deducted from the
// contribution, the registers between M001 and M990 and the credit control
// registers of Block 1.
//
// Every amount is rounded once, to the two places the file shows, before it
// enters a sum: a line's VL_CONT_PER is computed from its written amounts, and
// each total is the sum of the written line values, so the file's totals
// always match their lines.
#include <string>
#include <string_view>
#include <vector>

#include "blockm/Acumuladores.h"
#include "framework/RegistroEFD.h"
#include "support/Valor.h"

namespace sped {

// Whether the run's regime declares non-cumulative credits ("1" and "3").
bool RegimeComCreditos(const TParametrosAcumulacao& p);

// Contribution codes: the non-cumulative list is tested first, so 32, which
// stands in both, counts as non-cumulative.
bool CodContNaoCumulativo(std::string_view codCont);
bool CodContCumulativo(std::string_view codCont);

// cdsRegM200 / cdsRegM600.
struct TTotalContribuicao {
    TValor VL_TOT_CONT_NC_PER, VL_TOT_CRED_DESC, VL_TOT_CRED_DESC_ANT, VL_TOT_CONT_NC_DEV, VL_RET_NC, VL_OUT_DED_NC,
        VL_CONT_NC_REC, VL_TOT_CONT_CUM_PER, VL_RET_CUM, VL_OUT_DED_CUM, VL_CONT_CUM_REC, VL_TOT_CONT_REC;
};

// VL_CONT_APUR of a contribution line: its summed base × rate / 100, rounded
// half away from zero once, at two places.
TValor ContribuicaoApurada(const TLinhaContribuicao& linha);
// VL_CONT_PER of a contribution line from its written amounts (two places):
// VL_CONT_APUR + VL_AJUS_ACRES - VL_AJUS_REDUC - VL_CONT_DIFER +
// VL_CONT_DIFER_ANT, zero when negative.
TValor ContribuicaoPeriodo(const TLinhaContribuicao& linha);

// The period's total of the lines, with `credDesc` credits deducted from the
// non-cumulative contribution.
TTotalContribuicao TotalizarContribuicao(const std::map<std::tuple<std::string, TValor>, TLinhaContribuicao>& linhas,
                                         TValor credDesc = {});

// What an M100 / M500 line declares of its credit.
struct TUsoCredito {
    std::string COD_CRED;
    TValor ALIQ;
    TValor VL_BC;         // the sum of its written M105 / M505 bases
    TValor VL_CRED;       // VL_BC × ALIQ / 100, two places, half away from zero
    TValor VL_CRED_DISP;  // VL_CRED (nothing adjusts or defers it)
    std::string IND_DESC_CRED;
    TValor VL_CRED_DESC, SLD_CRED;
};

// The credits of a table, in its order, deducted from the period's
// non-cumulative contribution: each line deducts what it has, up to what is
// left of the contribution. IND_DESC_CRED "0" when the whole available
// credit is deducted, "1" otherwise; SLD_CRED is what is left of it.
std::vector<TUsoCredito> DeduzirCreditos(const TAcumuladoresM::TabelaCreditos& creditos,
                                         const TAcumuladoresM::TabelaBasesCredito& bases, TValor contribuicaoNc);

// The credits of the period as Block M declares them: PIS (M100) deducted
// from the non-cumulative PIS, COFINS (M500) from the non-cumulative COFINS.
// Only the regimes with non-cumulative credits ("1" and "3") declare them;
// otherwise both lists are empty.
struct TApuracaoCreditos {
    std::vector<TUsoCredito> pis, cofins;
};
TApuracaoCreditos ApurarCreditos(const TAcumuladoresM& acc);

struct TOpcoesBlocoM {
    std::string COD_RECEITA_M205, COD_RECEITA_M605;
    // The file's layout version (COD_VER): up to 004 (periods before
    // 01/01/2019) M210 and M610 have 13 fields, without the base adjustments.
    int codVer = 0;
};

// The registers between M001 and M990, in file order; none when the block has
// no movement (TAcumuladoresM::BlocoMComMovimento).
std::vector<TRegistroEFD> RegistrosBlocoM(const TAcumuladoresM& acc, const TOpcoesBlocoM& opcoes);

// The credit control of Block 1 for the period's own credits: one 1100 (PIS)
// or 1500 (COFINS) per credit code whose credits were not wholly deducted,
// PIS first, codes in order. `inicio` is the first day of the period.
// Balances of earlier periods are not read.
std::vector<TRegistroEFD> RegistrosControleCreditos(const TAcumuladoresM& acc, Dia inicio);

}  // namespace sped
