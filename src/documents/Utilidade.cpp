// Electricity, water and gas bills: C500, C501, C505 under the
// establishment's C010, and their PIS credit.
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/DocumentoEntrada.h"
#include "blockc/RegrasDocumento.h"
#include "documents/Comuns.h"
#include "documents/Documentos.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"

namespace sped {

using namespace documentos;

void GerarDocumentoUtilidade(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    // C500 is a child of C010 in the layout: the bill opens its
    // establishment's C010 when no goods invoice did, and the store files the
    // family after that establishment's C100 families.
    GerarRegC010(run, ne.CNPJ_FILIAL);

    const TContribuicoesDocumento pc = ContribuicoesDocumento(ne, run.parametros);
    // The file's layout decides the fields: the electronic document key
    // (blank here) joined the register in a later version.
    TNovoRegistro c500 = TLeiauteEfd::Padrao().Novo("C500", VersaoDoArquivo(run));
    c500.TextoInteiro("COD_PART", ParticipanteDocumento(dm, run, ne))
        .TextoInteiro("COD_MOD", ModeloDocumento(dm.caches, ne.TPDOC_NE))
        .TextoInteiro("COD_SIT", "00")
        .TextoInteiro("SER", ne.SERFISC_NE)
        .TextoInteiro("NUM_DOC", NumeroDocumentoEntrada(ne))
        .Valor("VL_DOC", ne.VALOR_NE)
        .Valor("VL_ICMS", ne.VRICM_NE)
        // The totals of its single C501 and C505.
        .Valor("VL_PIS", pc.pis)
        .Valor("VL_COFINS", pc.cofins);
    if (ne.EMISSAO_NE) c500.Data("DT_DOC", DiaDoMomento(*ne.EMISSAO_NE));
    if (ne.ENTRADA_NE) c500.Data("DT_ENT", DiaDoMomento(*ne.ENTRADA_NE));
    ConferirRegistroDocumento(dm, run.parametros, c500, DescricaoNotaEntrada(ne));
    run.Gravar(c500);

    // Both details carry the account of the bill's operation.
    const std::string conta =
        GerarReg0500(dm, run, ContaCfop(dm, run.parametros, ne.NATOPER_NE), DescricaoNotaEntrada(ne));
    GravarDetalheContribuicao(dm, run, ne, "C501", "PIS", ne.CST_PIS_NE, ne.ALIQ_PIS_NE, pc.base, pc.pis, conta);
    GravarDetalheContribuicao(dm, run, ne, "C505", "COFINS", ne.CST_COFINS_NE, ne.ALIQ_COFINS_NE, pc.base, pc.cofins,
                              conta);
    ConferirContribuicoesDocumento(dm, ne, pc, "C501", "C505");

    AcumularCreditoDocumento(dm, run.blocoM, ne, pc.base);
}

}  // namespace sped
