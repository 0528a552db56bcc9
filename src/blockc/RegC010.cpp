/*
 * Writes one C010 per CNPJ per run, under the layout version of the period's end date.
 */
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "blockc/BlocoC.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"

namespace sped {

// The documents are reported one by one (IND_ESCRI "2").
void GerarRegC010(TExecucao& run, const std::string& cnpj) {
    // insert fails for a repeated "C010"+CNPJ key, so a second call writes nothing.
    if (!run.estabelecimentosEscritos.insert("C010" + cnpj).second) return;
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    TNovoRegistro c010 = leiaute.Novo("C010", leiaute.VersaoDoPeriodo(run.parametros.DATA_FIM));
    c010.TextoInteiro("CNPJ", cnpj).TextoInteiro("IND_ESCRI", "2");
    run.Gravar(c010);
}

}  // namespace sped
