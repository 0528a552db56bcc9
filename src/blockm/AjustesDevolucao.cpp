#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "app/LeituraValores.h"
#include "blockm/BlocoM.h"

namespace sped {

namespace {

// The returns of the period grouped by supplier, document, entry day and rate:
// the contribution as entered and as computed without the ICMS. The
// establishment list is the only value written into the text.
std::string TextoDevolucoes(const TdmPrinc& dm, std::string_view tributo) {
    const std::string aliq = std::string("ALIQ_").append(tributo).append("_EMP");
    const std::string valor = std::string("VALOR_").append(tributo).append("_EMP");
    return "select FORNEC_EMP, DOCTO_EMP, ENTRADA_NE, " + aliq + " as ALIQ, sum(" + valor +
           ") as VALOR_IMPOSTO, (sum(((PRREAL_EMP - VRICM_EMP) * " + aliq +
           ") / 100)) VALOR_IMPOSTO_SEM_ICMS\n"
           "from ENTRADAMP EMP\n"
           "left join NOTAENT NE on NE.FILIAL_NE = EMP.FILIAL_EMP and NE.DOCTO_NE = EMP.DOCTO_EMP and NE.SERIE_NE = "
           "EMP.SERIE_EMP and NE.FORNEC_NE = EMP.FORNEC_EMP\n"
           "where " +
           dm.FiltroFiliais("FILIAL_EMP") +
           "\n"
           "and ENTRADA_NE>=:DATA_INI\n"
           "and ENTRADA_NE<=:DATA_FIM\n"
           "and (substring(CFOP_EMP from 2 for 1) = '2')\n"
           "group by 1, 2, 3, 4\n"
           "order by ENTRADA_NE, DOCTO_EMP";
}

// Whether the day lies in the window in which the ICMS is taken out of the
// contributions' base (both bounds filled).
bool NaJanelaExclusaoIcms(const TParametros& p, DataHora dia) {
    return p.DT_INI_ABAT_ICMS_BC_PIS_COFINS && p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS &&
           *p.DT_INI_ABAT_ICMS_BC_PIS_COFINS <= dia && dia <= *p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS;
}

DataHora DataHoraDe(const db::Value& v) {
    if (auto d = std::get_if<Dia>(&v)) return DataHora{*d};
    if (auto t = std::get_if<DataHora>(&v)) return *t;
    return {};
}

void AjustarPorDevolucoes(TdmPrinc& dm, const TPeriodo& periodo, TAcumuladoresM& acc, char pisCofins) {
    db::Statement& st = dm.Consulta(TextoDevolucoes(dm, pisCofins == 'P' ? "PIS" : "COFINS"));
    st.set("DATA_INI", periodo.Inicio());
    st.set("DATA_FIM", periodo.Fim());
    auto c = st.open(dm.Leitura());
    while (c.next()) {
        const DataHora entrada = DataHoraDe(c.get("ENTRADA_NE"));
        const TValor valor = NaJanelaExclusaoIcms(dm.cdsParams, entrada)
                                 ? Arredondar(ValorExato(c, "VALOR_IMPOSTO_SEM_ICMS"), 2)
                                 : ValorExato(c, "VALOR_IMPOSTO");
        acc.AcumularDevolucao(pisCofins, Texto(c, "DOCTO_EMP"), Inteiro(c, "FORNEC_EMP"), entrada,
                              ValorExato(c, "ALIQ"), valor);
    }
}

}  // namespace

void GerarAjustesDevolucao(TdmPrinc& dm, TExecucao& run) {
    AjustarPorDevolucoes(dm, run.periodo, run.blocoM, 'P');
    AjustarPorDevolucoes(dm, run.periodo, run.blocoM, 'C');
}

}  // namespace sped
