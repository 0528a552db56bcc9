#pragma once
// What a month's file says is due, read back from any EFD-Contribuições file
// (ours or another program's): per tax, the contribution of M200/M600, the
// credits of M100/M500 found, deducted and left, and the revenue by tax
// situation; per establishment, the revenue, contribution and credits of its
// document lines. What the accountant reconciles with the payment slips.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/Valor.h"

namespace sped {

struct TResumoTributo {
    TValor contribuicaoApurada;                   // M200/M600 VL_TOT_CONT_NC_PER + VL_TOT_CONT_CUM_PER
    TValor creditoDescontado;                     // M200/M600 VL_TOT_CRED_DESC + VL_TOT_CRED_DESC_ANT
    TValor aRecolher;                             // M200/M600 VL_TOT_CONT_REC
    TValor creditoApurado;                        // M100/M500 VL_CRED_DISP, summed
    TValor creditoUtilizado;                      // M100/M500 VL_CRED_DESC, summed
    TValor creditoSaldo;                          // M100/M500 SLD_CRED, summed
    std::map<std::string, TValor> receitaPorCst;  // document lines with CST 01 to 49: VL_ITEM
};

struct TResumoEstabelecimento {
    std::string cnpj;
    TValor receita;                    // VL_ITEM of the lines with a revenue situation (by PIS)
    TValor pis, cofins;                // the contribution the revenue lines carry
    TValor creditoPis, creditoCofins;  // the credit the lines with CST 50 to 66 carry
};

struct TResumoEfd {
    std::string nome, cnpj;  // 0000
    std::string dtIni, dtFin;
    std::int64_t linhas = 0;
    TResumoTributo pis, cofins;
    std::vector<TResumoEstabelecimento> estabelecimentos;  // in the file's order
};

// The summary of a file's text (Windows-1252 lines with CR LF or LF).
TResumoEfd ResumirTexto(std::string_view conteudo);
// The summary of a file. Raises std::runtime_error naming the file when it
// cannot be read or is not a regular file.
TResumoEfd ResumirArquivo(const std::filesystem::path& arquivo);

// The summary as a text table (Windows-1252) and as JSON (UTF-8).
std::string ResumoEmTexto(const TResumoEfd& r);
std::string ResumoEmJson(const TResumoEfd& r);

// "1.234,56": amounts as the accountant reads them.
std::string ValorComMilhares(TValor v);

}  // namespace sped
