#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"

namespace sped {
namespace {

// The item's 0200 followed by its 0205 lines, under the current establishment.
void GravarItem(TExecucao& run, const TReg0200& item, const std::multimap<int, TReg0205>& historicos) {
    TNovoRegistro reg = NovoRegistro(run, "0200");
    reg.TextoInteiro("COD_ITEM", item.COD_ITEM)
        .Texto("DESCR_ITEM", item.DESCR_ITEM)
        .TextoInteiro("COD_BARRA", item.COD_BARRA)
        .TextoInteiro("COD_ANT_ITEM", item.COD_ANT_ITEM)
        .TextoInteiro("UNID_INV", item.UNID_INV)
        .TextoInteiro("TIPO_ITEM", item.TIPO_ITEM)
        .TextoInteiro("COD_NCM", item.COD_NCM)
        .TextoInteiro("EX_IPI", item.EX_IPI)
        .TextoInteiro("COD_GEN", item.COD_GEN)
        .TextoInteiro("COD_LST", item.COD_LST)
        .Valor("ALIQ_ICMS", item.ALIQ_ICMS);
    run.Gravar(reg);

    auto [inicio, fim] = historicos.equal_range(item.ID);
    for (auto it = inicio; it != fim; ++it) {
        const TReg0205& h = it->second;
        TNovoRegistro r0205 = NovoRegistro(run, "0205");
        r0205.Texto("DESCR_ANT_ITEM", h.DESCR_ANT_ITEM)
            .Data("DT_INI", h.DT_INI)
            .Data("DT_FIM", h.DT_FIM)
            .TextoInteiro("COD_ANT_ITEM", h.COD_ANT_ITEM);
        run.Gravar(r0205);
    }
}

}  // namespace

void GravarCdsReg0200_E_Filhos(TdmPrinc& dm, TExecucao& run) {
    const auto& itens = run.bloco0.cdsReg0200;
    dm.progresso.posicao = 0;
    dm.progresso.maximo = static_cast<int>(itens.size());
    dm.progresso.SetTexto("Gravando reg 0200 ...");

    // Each item, with its history, is described under every establishment
    // whose documents use it; inside an establishment the store keeps the
    // items in the order written here, by code.
    for (const auto& [codItem, item] : itens) {
        for (const int filial : item.FILIAIS) {
            const TExecucao::TEscopoFilial escopo(run, filial);
            GravarItem(run, item, run.bloco0.cdsReg0205);
        }
        dm.progresso.Avancar();
    }
}

}  // namespace sped
