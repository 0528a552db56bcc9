/*
 * Computes Block P from the accumulated P100 lines in two passes. The first pass rounds each
 * activity's revenue, derives its contribution and adds both to the totals. The second pass writes
 * each P100, because each one carries the establishment total, which is known only after every
 * line is summed. P010 comes first with the CNPJ's digits, and P200 comes last with the total
 * contribution as due, with no adjustments.
 */
#include "blockp1/ApuracaoP.h"

#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"

namespace sped {

TApuracaoP ApurarBlocoP(const TAcumuladoresM& acc, const std::string& cnpj, const std::string& codReceita) {
    TApuracaoP ap;
    // With no P100 lines the result has no registers and zero totals, so the caller declares the
    // block without movement.
    if (acc.cdsRegP100.empty()) return ap;

    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    const int codVer = leiaute.VersaoDoPeriodo(acc.parametros().DATA_FIM);
    ap.registros.push_back(leiaute.Novo("P010", codVer).Texto("CNPJ", SomenteNumeros(cnpj)));

    struct Linha {
        const TRegP100* p100;
        TValor base, contribuicao;
    };
    std::vector<Linha> linhas;
    for (const auto& [cod, p100] : acc.cdsRegP100) {
        const TValor base = Arredondar(p100.VL_REC_ATIV_ESTAB, 2);
        // Example: base 333.333 is written as 333.33; at rate 1.5 that gives 499.995 / 100 =
        // 4.99995, rounded to 5.00.
        const TValor contribuicao =
            TValor::Dividir(p100.ALIQ_CONT * base, TValor::Inteiro(100), 2, Arredondamento::MeioAfastandoDoZero);
        linhas.push_back({&p100, base, contribuicao});
        ap.receitaAtividades += base;
        ap.contribuicao += contribuicao;
    }
    // Every activity's revenue is revenue of the establishment.
    ap.receitaEstabelecimento = ap.receitaAtividades;

    // No exclusions are written, so the calculation base is the activity's revenue.
    for (const Linha& l : linhas) {
        TNovoRegistro r = leiaute.Novo("P100", codVer);
        r.Data("DT_INI", l.p100->DT_INI)
            .Data("DT_FIN", l.p100->DT_FIM)
            .Valor("VL_REC_TOT_EST", ap.receitaEstabelecimento)
            .Texto("COD_ATIV_ECON", l.p100->COD_ATIV_ECON)
            .Valor("VL_REC_ATIV_ESTAB", l.base)
            .Valor("VL_EXC", {})
            .Valor("VL_BC_CONT", l.base)
            .Valor("ALIQ_CONT", l.p100->ALIQ_CONT)
            .Valor("VL_CONT_APU", l.contribuicao)
            .Texto("COD_CTA", l.p100->COD_CTA);
        ap.registros.push_back(std::move(r));
    }

    TNovoRegistro p200 = leiaute.Novo("P200", codVer);
    p200.MesAno("PER_REF", acc.parametros().DATA_INI)
        .Valor("VL_TOT_CONT_APU", ap.contribuicao)
        .Valor("VL_TOT_AJ_REDUC", {})
        .Valor("VL_TOT_AJ_ACRES", {})
        .Valor("VL_TOT_CONT_DEV", ap.contribuicao)
        .Texto("COD_REC", codReceita);
    ap.registros.push_back(std::move(p200));
    return ap;
}

}  // namespace sped
