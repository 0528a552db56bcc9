// Communication and telecom bills: D500, D501, D505 under the
// establishment's D010. They give no credit.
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

namespace {

// A CST missing from the cache gives no value, which SituacaoDaDireitoACredito reads as no right
// to credit.
std::optional<std::string> DireitoACredito(const TdmPrinc& dm, const std::string& cst) {
    const TCstPisCofins* t = dm.caches.CstPisCofins(cst);
    if (!t) return std::nullopt;
    return t->DIREITO_CRED_PF;
}

}  // namespace

// Either situation is enough: a bill whose PIS CST gives no credit is still written when its
// COFINS CST does.
bool DocumentoTelecomComCredito(const TdmPrinc& dm, const TNotaEntrada& ne) {
    return SituacaoDaDireitoACredito(DireitoACredito(dm, ne.CST_PIS_NE)) ||
           SituacaoDaDireitoACredito(DireitoACredito(dm, ne.CST_COFINS_NE));
}

void GerarDocumentoTelecom(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    // Called first so that the D500 follows its establishment's D010.
    GerarRegD010(dm, run, ne.CNPJ_FILIAL);

    TNovoRegistro d500 = TLeiauteEfd::Padrao().Novo("D500", VersaoDoArquivo(run));
    // IND_OPER "0" and IND_EMIT "1" mark an acquisition issued by a third party, and COD_SIT is
    // fixed at "00". VL_DOC and VL_SERV both take VALOR_NE.
    d500.TextoInteiro("IND_OPER", "0")
        .TextoInteiro("IND_EMIT", "1")
        .TextoInteiro("COD_PART", ParticipanteDocumento(dm, run, ne))
        .TextoInteiro("COD_MOD", ModeloDocumento(dm.caches, ne.TPDOC_NE))
        .TextoInteiro("COD_SIT", "00")
        .TextoInteiro("SER", ne.SERFISC_NE)
        .TextoInteiro("NUM_DOC", NumeroDocumentoEntrada(ne))
        .Valor("VL_DOC", ne.VALOR_NE)
        .Valor("VL_DESC", ne.VRDESCTO_NE)
        .Valor("VL_SERV", ne.VALOR_NE)
        .Valor("VL_SERV_NT", ne.ISENTOICMS_NE + ne.OUTROSICMS_NE)
        .Valor("VL_DA", ne.VRDESPESA_NE)
        .Valor("VL_BC_ICMS", ne.BICM_NE)
        .Valor("VL_ICMS", ne.VRICM_NE);
    // Dates are written only when the ERP stored them, and only to the day.
    if (ne.EMISSAO_NE) d500.Data("DT_DOC", DiaDoMomento(*ne.EMISSAO_NE));
    if (ne.ENTRADA_NE) d500.Data("DT_A_P", DiaDoMomento(*ne.ENTRADA_NE));
    ConferirRegistroDocumento(dm, run.parametros, d500, DescricaoNotaEntrada(ne));
    run.Gravar(d500);

    // The same base and amounts as the other bills, though they give no credit;
    // both details carry the account of the bill's operation, as the freight
    // details do.
    const TContribuicoesDocumento pc = ContribuicoesDocumento(ne, run.parametros);
    // NATOPER_NE is taken as the bill's CFOP. The code that GerarReg0500 returns for its account
    // is what both details carry.
    const std::string conta = GerarReg0500(dm, run, ContaCfop(dm, run.parametros, ne.NATOPER_NE), OrigemDocumento(ne));
    // No freight nature is passed, so neither detail carries IND_NAT_FRT.
    GravarDetalheContribuicao(dm, run, ne, "D501", "PIS", ne.CST_PIS_NE, ne.ALIQ_PIS_NE, pc.base, pc.pis, conta);
    GravarDetalheContribuicao(dm, run, ne, "D505", "COFINS", ne.CST_COFINS_NE, ne.ALIQ_COFINS_NE, pc.base, pc.cofins,
                              conta);
    // Checked after both details are stored, against the same pc they were written with.
    ConferirContribuicoesDocumento(dm, ne, pc, "D501", "D505");
}

}  // namespace sped
