/*
 * Writes Block M from the run's accumulators: M001 says "0" when they have movement and "1"
 * otherwise, then every register RegistrosBlocoM builds is written in its order, and the block
 * closes with its line count in QTD_LIN_M.
 */
#include "blockm/BlocoM.h"

#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockm/ApuracaoM.h"
#include "framework/Enquadramento.h"
#include "framework/LeiauteEfd.h"

namespace sped {

void GerarBlocoM(TdmPrinc& dm, TExecucao& run) {
    const TParametros& p = run.parametros;
    const TAcumuladoresM& acc = run.blocoM;
    // The revenue codes of M205 and M605 come from the parameters, and the layout version is the
    // one in force on the period's last day.
    const TOpcoesBlocoM opcoes{p.COD_RECEITA_M205, p.COD_RECEITA_M605,
                               TLeiauteEfd::Padrao().VersaoDoPeriodo(run.periodo.fim)};
    AbrirBloco(dm.armazem, 'M', acc.BlocoMComMovimento() ? "0" : "1");
    for (const TRegistroEFD& reg : RegistrosBlocoM(acc, opcoes)) dm.GravarRegistro(reg);
    FecharBloco(dm.armazem, 'M', "QTD_LIN_M");
    // One entry for all of them: the lines are right, the accountant is told
    // which nature they were given.
    if (acc.linhasRevendaSemNatureza > 0 && RegimeComCreditos(acc.parametros()))
        dm.AdicionarErro("M105", fmt::format("{} linha(s) de produtos comprados da tabela ENTRADAPROD, que não "
                                             "informa a natureza da base de cálculo do crédito, declarada(s) com a "
                                             "natureza 01 (bens adquiridos para revenda).",
                                             acc.linhasRevendaSemNatureza));
}

}  // namespace sped
