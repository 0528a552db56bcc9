#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "db/LeituraValores.h"

namespace sped {

void GerarReg0190(TdmPrinc& dm, TExecucao& run, const std::string& unidade) {
    if (unidade.empty()) return;
    // One 0190 per unit and establishment: a unit already written under the
    // current establishment needs nothing more.
    std::string chave = std::to_string(run.filialAtual());
    chave += '\0';
    chave += unidade;
    if (!run.bloco0.unidadesEscritas.insert(std::move(chave)).second) return;

    std::string descr;
    if (const TTabelaGeral* un = dm.caches.Unidade(unidade))
        descr = Aparar(un->DESC_TA);
    else
        dm.AdicionarErro("0190", "Unidade de medida \"" + unidade + "\" não cadastrada na tabela 07.");

    run.Gravar(NovoRegistro(run, "0190").TextoInteiro("UNID", unidade).Texto("DESCR", descr));
}

}  // namespace sped
