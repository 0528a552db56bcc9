#include "blockp1/ApuracaoP.h"

#include "framework/Formatacao.h"

namespace sped {

namespace {

std::string V2(TValor v) { return v.Formatar(2); }

}  // namespace

TApuracaoP ApurarBlocoP(const TAcumuladoresM& acc, const std::string& cnpj, const std::string& codReceita) {
    TApuracaoP ap;
    if (acc.cdsRegP100.empty()) return ap;

    TRegistroEFD p010;
    AtribuirValor(p010, "REG", "P010");
    AtribuirValor(p010, "CNPJ", SomenteNumeros(cnpj));
    ap.registros.push_back(std::move(p010));

    struct Linha {
        const TRegP100* p100;
        TValor base, contribuicao;
    };
    std::vector<Linha> linhas;
    for (const auto& [cod, p100] : acc.cdsRegP100) {
        const TValor base = Arredondar(p100.VL_REC_ATIV_ESTAB, 2);
        const TValor contribuicao =
            TValor::Dividir(p100.ALIQ_CONT * base, TValor::Inteiro(100), 2, Arredondamento::MeioAfastandoDoZero);
        linhas.push_back({&p100, base, contribuicao});
        ap.receitaAtividades += base;
        ap.contribuicao += contribuicao;
    }
    // Every activity's revenue is revenue of the establishment.
    ap.receitaEstabelecimento = ap.receitaAtividades;

    for (const Linha& l : linhas) {
        TRegistroEFD r;
        AtribuirValor(r, "REG", "P100");
        AtribuirValor(r, "DT_INI", FormatarData(l.p100->DT_INI));
        AtribuirValor(r, "DT_FIM", FormatarData(l.p100->DT_FIM));
        AtribuirValor(r, "VL_REC_TOT_EST", V2(ap.receitaEstabelecimento));
        AtribuirValor(r, "COD_ATIV_ECON", l.p100->COD_ATIV_ECON);
        AtribuirValor(r, "VL_REC_ATIV_ESTAB", V2(l.base));
        AtribuirValor(r, "VL_EXC", V2({}));
        AtribuirValor(r, "VL_BC_CONT", V2(l.base));
        AtribuirValor(r, "ALIQ_CONT", l.p100->ALIQ_CONT.Formatar(4));
        AtribuirValor(r, "VL_CONT_APU", V2(l.contribuicao));
        AtribuirValor(r, "COD_CTA", l.p100->COD_CTA);
        AtribuirValor(r, "INF_COMPL", "");
        ap.registros.push_back(std::move(r));
    }

    TRegistroEFD p200;
    AtribuirValor(p200, "REG", "P200");
    AtribuirValor(p200, "PER_REF", FormatarMesAno(acc.parametros().DATA_INI));
    AtribuirValor(p200, "VL_TOT_CONT_APU", V2(ap.contribuicao));
    AtribuirValor(p200, "VL_TOT_AJ_REDUC", V2({}));
    AtribuirValor(p200, "VL_TOT_AJ_ACRES", V2({}));
    AtribuirValor(p200, "VL_TOT_CONT_DEV", V2(ap.contribuicao));
    AtribuirValor(p200, "COD_REC", codReceita);
    ap.registros.push_back(std::move(p200));
    return ap;
}

}  // namespace sped
