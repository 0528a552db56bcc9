#include <map>
#include <tuple>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "blockc/RegrasDocumento.h"
#include "blockm/BlocoM.h"
#include "db/LeituraValores.h"

namespace sped {

namespace {

// The lines of the period's returns of sales: supplier, document, entry,
// rate, the contribution as entered and what the ICMS exclusion needs. The
// establishment list is the only value written into the text.
std::string TextoDevolucoes(const TParametros& p, std::string_view tributo) {
    const std::string aliq = std::string("ALIQ_").append(tributo).append("_EMP");
    const std::string valor = std::string("VALOR_").append(tributo).append("_EMP");
    return "select FORNEC_EMP, DOCTO_EMP, ENTRADA_NE, " + aliq + " as ALIQ, " + valor +
           " as VALOR_IMPOSTO, PRREAL_EMP, VRICM_EMP\n"
           "from ENTRADAMP EMP\n"
           "left join NOTAENT NE on NE.FILIAL_NE = EMP.FILIAL_EMP and NE.DOCTO_NE = EMP.DOCTO_EMP and NE.SERIE_NE = "
           "EMP.SERIE_EMP and NE.FORNEC_NE = EMP.FORNEC_EMP\n"
           "where " +
           FiltroFiliais(p, "FILIAL_EMP") +
           "\n"
           "and ENTRADA_NE>=:DATA_INI\n"
           "and ENTRADA_NE<=:DATA_FIM\n"
           "and (substring(CFOP_EMP from 2 for 1) = '2')\n"
           "order by ENTRADA_NE, DOCTO_EMP, FORNEC_EMP";
}

DataHora DataHoraDe(const db::Value& v) {
    if (auto d = std::get_if<Dia>(&v)) return DataHora{*d};
    if (auto t = std::get_if<DataHora>(&v)) return *t;
    return {};
}

// The contribution of one returned line: inside the ICMS exclusion window
// (by the day of the entry) recomputed on the value without the ICMS, at two
// places, half away from zero; outside it as entered.
TValor ContribuicaoDevolvida(const TParametros& p, DataHora entrada, TValor aliq, TValor armazenado, TValor prreal,
                             TValor icms) {
    if (!NaJanelaExclusaoIcms(p, std::chrono::floor<std::chrono::days>(entrada))) return armazenado;
    return ValorContribuicao(prreal - icms, aliq);
}

void AjustarPorDevolucoes(TdmPrinc& dm, TExecucao& run, char pisCofins) {
    db::Statement& st = dm.Consulta(TextoDevolucoes(run.parametros, pisCofins == 'P' ? "PIS" : "COFINS"));
    st.set("DATA_INI", run.periodo.Inicio());
    st.set("DATA_FIM", run.periodo.Fim());
    // The lines summed per entry, document, supplier and rate, exactly; the
    // entries in the order of the query (the earliest entry of a document
    // gives its adjustment's date).
    using Chave = std::tuple<DataHora, std::string, std::int64_t, TValor>;
    std::map<Chave, TValor> somas;
    {
        auto c = st.open(dm.Leitura());
        TLeitorColunas l(c, "ENTRADAMP", {"DOCTO_EMP", "FORNEC_EMP"});
        while (c.next()) {
            const DataHora entrada = DataHoraDe(l.Valor("ENTRADA_NE"));
            const TValor aliq = l.Exato("ALIQ");
            somas[{entrada, TextoDeValor(l.Valor("DOCTO_EMP")), l.Inteiro("FORNEC_EMP"), aliq}] +=
                ContribuicaoDevolvida(run.parametros, entrada, aliq, l.Exato("VALOR_IMPOSTO"), l.Exato("PRREAL_EMP"),
                                      l.Exato("VRICM_EMP"));
        }
    }
    for (const auto& [chave, valor] : somas) {
        const auto& [entrada, docto, fornec, aliq] = chave;
        run.blocoM.AcumularDevolucao(pisCofins, docto, fornec, entrada, aliq, valor);
    }
}

}  // namespace

void GerarAjustesDevolucao(TdmPrinc& dm, TExecucao& run) {
    AjustarPorDevolucoes(dm, run, 'P');
    AjustarPorDevolucoes(dm, run, 'C');
}

}  // namespace sped
