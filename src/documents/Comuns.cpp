#include "documents/Comuns.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/RegrasDocumento.h"

namespace sped::documentos {

std::string OrigemDocumento(const TNotaEntrada& ne) {
    return "NE=" + std::to_string(ne.FILIAL_NE) + "-" + std::to_string(ne.DOCTO_NE) + "-" + ne.SERIE_NE;
}

std::string ParticipanteDocumento(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    return GerarReg0150(dm, run, ne.CLIFOR_NE, ne.FORNEC_NE, OrigemDocumento(ne));
}

std::string ContaCfop(const TdmPrinc& dm, const std::string& cfop) {
    std::string conta;
    ContaDoCfop(dm.caches, dm.cdsParams, cfop, conta);
    return conta;
}

TContribuicoesDocumento ContribuicoesDocumento(const TdmPrinc& dm, const TNotaEntrada& ne) {
    const bool janela = ne.ENTRADA_NE && NaJanelaExclusaoIcms(dm.cdsParams, *ne.ENTRADA_NE);
    TContribuicoesDocumento c;
    c.base = Arredondar(BaseSemIcms(janela, ne.VRICM_NE, ne.VALOR_NE), 2);
    c.pis = ValorContribuicao(c.base, ne.ALIQ_PIS_NE);
    c.cofins = ValorContribuicao(c.base, ne.ALIQ_COFINS_NE);
    return c;
}

void ConferirContribuicoesDocumento(TdmPrinc& dm, const TNotaEntrada& ne, const TContribuicoesDocumento& c,
                                    std::string_view regPis, std::string_view regCofins) {
    const std::string onde = "do documento " + OrigemDocumento(ne);
    ConferirContribuicao(dm, regPis, "PIS", onde, ne.VALORPIS_NE, c.pis, c.base, ne.ALIQ_PIS_NE);
    ConferirContribuicao(dm, regCofins, "COFINS", onde, ne.VALORCOFINS_NE, c.cofins, c.base, ne.ALIQ_COFINS_NE);
}

void GravarDetalheContribuicao(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne, const char* codigo,
                               const std::string& tributo, const std::string& cst, TValor aliquota, TValor base,
                               TValor valor, const std::string& conta) {
    TRegistroEFD det;
    AtribuirValor(det, "REG", codigo);
    AtribuirValor(det, "CST_" + tributo, cst);
    AtribuirValor(det, "VL_ITEM", Valor2(ne.VALOR_NE));
    AtribuirValor(det, "NAT_BC_CRED", ne.NAT_BC_CRED_NE);
    AtribuirValor(det, "VL_BC_" + tributo, Valor2(base));
    AtribuirValor(det, "ALIQ_" + tributo, Valor2(aliquota));
    AtribuirValor(det, "VL_" + tributo, Valor2(valor));
    AtribuirValor(det, "COD_CTA", conta);
    ConferirRegistroDocumento(dm, det, DescricaoNotaEntrada(ne));
    run.Gravar(det);
}

}  // namespace sped::documentos
