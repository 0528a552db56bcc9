// Electricity, water and gas bills: C500, C501, C505 under the
// establishment's C010, and their PIS credit.
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/DocumentoEntrada.h"
#include "documents/Comuns.h"
#include "documents/Documentos.h"
#include "framework/LeiauteEfd.h"

namespace sped {

using namespace documentos;

void GerarDocumentoUtilidade(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    // C500 is a child of C010 in the layout: the bill opens its
    // establishment's C010 when no goods invoice did, and the store files the
    // family after that establishment's C100 families.
    GerarRegC010(dm, run, ne.CNPJ_FILIAL);

    const TContribuicoesDocumento pc = ContribuicoesDocumento(dm, ne);
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "C500");
    AtribuirValor(reg, "COD_PART", ParticipanteDocumento(dm, run, ne));
    AtribuirValor(reg, "COD_MOD", ModeloDocumento(dm.caches, ne.TPDOC_NE));
    AtribuirValor(reg, "COD_SIT", "00");
    AtribuirValor(reg, "SER", ne.SERFISC_NE);
    AtribuirValor(reg, "SUB", "");
    AtribuirValor(reg, "NUM_DOC", NumeroDocumentoEntrada(ne));
    AtribuirValor(reg, "DT_DOC", Data(ne.EMISSAO_NE));
    AtribuirValor(reg, "DT_E_S", Data(ne.ENTRADA_NE));
    AtribuirValor(reg, "VL_DOC", Valor2(ne.VALOR_NE));
    AtribuirValor(reg, "VL_ICMS", Valor2(ne.VRICM_NE));
    AtribuirValor(reg, "COD_INF", "");
    // The totals of its single C501 and C505.
    AtribuirValor(reg, "VL_PIS", Valor2(pc.pis));
    AtribuirValor(reg, "VL_COFINS", Valor2(pc.cofins));
    // The electronic document key joined the register in a later layout.
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    if (leiaute.TemCampo("C500", leiaute.VersaoDoPeriodo(run.periodo.fim), "CHV_DOCe"))
        AtribuirValor(reg, "CHV_DOCe", "");
    ConferirRegistroDocumento(dm, reg, DescricaoNotaEntrada(ne));
    run.Gravar(reg);

    // Both details carry the account of the bill's operation.
    const std::string conta = GerarReg0500(dm, run, ContaCfop(dm, ne.NATOPER_NE), DescricaoNotaEntrada(ne));
    GravarDetalheContribuicao(dm, run, ne, "C501", "PIS", ne.CST_PIS_NE, ne.ALIQ_PIS_NE, pc.base, pc.pis, conta);
    GravarDetalheContribuicao(dm, run, ne, "C505", "COFINS", ne.CST_COFINS_NE, ne.ALIQ_COFINS_NE, pc.base, pc.cofins,
                              conta);
    ConferirContribuicoesDocumento(dm, ne, pc, "C501", "C505");

    AcumularCreditoDocumento(dm, run.blocoM, ne, pc.base);
}

}  // namespace sped
