// Communication and telecom bills: D500, D501, D505 under the
// establishment's D010. They give no credit.
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/DocumentoEntrada.h"
#include "documents/Comuns.h"
#include "documents/Documentos.h"

namespace sped {

using namespace documentos;

namespace {

bool DaDireitoACredito(const TdmPrinc& dm, const std::string& cst) {
    const TCstPisCofins* t = dm.caches.CstPisCofins(cst);
    return t && t->DIREITO_CRED_PF != "N";
}

}  // namespace

bool DocumentoTelecomComCredito(const TdmPrinc& dm, const TNotaEntrada& ne) {
    return DaDireitoACredito(dm, ne.CST_PIS_NE) || DaDireitoACredito(dm, ne.CST_COFINS_NE);
}

void GerarDocumentoTelecom(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    GerarRegD010(dm, run, ne.CNPJ_FILIAL);

    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "D500");
    AtribuirValor(reg, "IND_OPER", "0");
    AtribuirValor(reg, "IND_EMIT", "1");
    AtribuirValor(reg, "COD_PART", ParticipanteDocumento(dm, run, ne));
    AtribuirValor(reg, "COD_MOD", ModeloDocumento(dm.caches, ne.TPDOC_NE));
    AtribuirValor(reg, "COD_SIT", "00");
    AtribuirValor(reg, "SER", ne.SERFISC_NE);
    AtribuirValor(reg, "SUB", "");
    AtribuirValor(reg, "NUM_DOC", NumeroDocumentoEntrada(ne));
    AtribuirValor(reg, "DT_DOC", Data(ne.EMISSAO_NE));
    AtribuirValor(reg, "DT_A_P", Data(ne.ENTRADA_NE));
    AtribuirValor(reg, "VL_DOC", Valor2(ne.VALOR_NE));
    AtribuirValor(reg, "VL_DESC", Valor2(ne.VRDESCTO_NE));
    AtribuirValor(reg, "VL_SERV", Valor2(ne.VALOR_NE));
    AtribuirValor(reg, "VL_SERV_NT", Valor2(ne.ISENTOICMS_NE + ne.OUTROSICMS_NE));
    AtribuirValor(reg, "VL_TERC", "");
    AtribuirValor(reg, "VL_DA", Valor2(ne.VRDESPESA_NE));
    AtribuirValor(reg, "VL_BC_ICMS", Valor2(ne.BICM_NE));
    AtribuirValor(reg, "VL_ICMS", Valor2(ne.VRICM_NE));
    AtribuirValor(reg, "COD_INF", "");
    AtribuirValor(reg, "VL_PIS", "");
    AtribuirValor(reg, "VL_COFINS", "");
    ConferirRegistroDocumento(dm, reg, DescricaoNotaEntrada(ne));
    run.Gravar(reg);

    // The same base and amounts as the other bills, though they give no credit;
    // both details carry the account of the bill's operation, as the freight
    // details do.
    const TContribuicoesDocumento pc = ContribuicoesDocumento(dm, ne);
    const std::string conta = GerarReg0500(dm, run, ContaCfop(dm, ne.NATOPER_NE), OrigemDocumento(ne));
    GravarDetalheContribuicao(dm, run, ne, "D501", "PIS", ne.CST_PIS_NE, ne.ALIQ_PIS_NE, pc.base, pc.pis, conta);
    GravarDetalheContribuicao(dm, run, ne, "D505", "COFINS", ne.CST_COFINS_NE, ne.ALIQ_COFINS_NE, pc.base, pc.cofins,
                              conta);
    ConferirContribuicoesDocumento(dm, ne, pc, "D501", "D505");
}
}  // namespace sped
