#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "framework/Formatacao.h"

namespace sped {
namespace {

std::string Data(const std::optional<DataHora>& d) { return d ? FormatarData(*d) : std::string(); }

// The item's 0200 followed by its 0205 lines, under the current establishment.
void GravarItem(TExecucao& run, const TReg0200& item, const std::multimap<int, TReg0205>& historicos) {
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "0200");
    AtribuirValor(reg, "COD_ITEM", item.COD_ITEM);
    AtribuirValor(reg, "DESCR_ITEM", item.DESCR_ITEM);
    AtribuirValor(reg, "COD_BARRA", item.COD_BARRA);
    AtribuirValor(reg, "COD_ANT_ITEM", item.COD_ANT_ITEM);
    AtribuirValor(reg, "UNID_INV", item.UNID_INV);
    AtribuirValor(reg, "TIPO_ITEM", item.TIPO_ITEM);
    AtribuirValor(reg, "COD_NCM", item.COD_NCM);
    AtribuirValor(reg, "EX_IPI", item.EX_IPI);
    AtribuirValor(reg, "COD_GEN", item.COD_GEN);
    AtribuirValor(reg, "COD_LST", item.COD_LST);
    AtribuirValor(reg, "ALIQ_ICMS", FormatarValor(2, item.ALIQ_ICMS, Arredondamento::MeioAfastandoDoZero));
    run.Gravar(reg);

    auto [inicio, fim] = historicos.equal_range(item.ID);
    for (auto it = inicio; it != fim; ++it) {
        const TReg0205& h = it->second;
        reg.clear();
        AtribuirValor(reg, "REG", "0205");
        AtribuirValor(reg, "DESCR_ANT_ITEM", h.DESCR_ANT_ITEM);
        AtribuirValor(reg, "DT_INI", Data(h.DT_INI));
        AtribuirValor(reg, "DT_FIM", Data(h.DT_FIM));
        AtribuirValor(reg, "COD_ANT_ITEM", h.COD_ANT_ITEM);
        run.Gravar(reg);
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
