/*
 * Builds the pieces every incoming-document writer repeats: identifying text for messages,
 * participant and account codes, and the PIS or COFINS detail register. That register is built for
 * the run's layout version, checked against the document, and then stored.
 */
#include "documents/Comuns.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/RegrasDocumento.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"

namespace sped::documentos {

std::string OrigemDocumento(const TNotaEntrada& ne) {
    // Establishment 1, number 123 and series "A" give "NE=1-123-A".
    return "NE=" + std::to_string(ne.FILIAL_NE) + "-" + std::to_string(ne.DOCTO_NE) + "-" + ne.SERIE_NE;
}

std::string ParticipanteDocumento(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    return GerarReg0150(dm, run, ne.CLIFOR_NE, ne.FORNEC_NE, OrigemDocumento(ne));
}

std::string ContaCfop(const TdmPrinc& dm, const TParametros& p, const std::string& cfop) {
    std::string conta;
    ContaDoCfop(dm.caches, p, cfop, conta);
    return conta;
}

// The version is chosen by the period's end, so registers built through this for one run share one
// layout version.
int VersaoDoArquivo(const TExecucao& run) { return TLeiauteEfd::Padrao().VersaoDoPeriodo(run.periodo.fim); }

void ConferirContribuicoesDocumento(TdmPrinc& dm, const TNotaEntrada& ne, const TContribuicoesDocumento& c,
                                    std::string_view regPis, std::string_view regCofins) {
    // One origin text serves both checks; each compares the ERP's stored amount with the computed
    // one under its own register.
    const std::string onde = "do documento " + OrigemDocumento(ne);
    ConferirContribuicao(dm, regPis, "PIS", onde, ne.VALORPIS_NE, c.pis, c.base, ne.ALIQ_PIS_NE);
    ConferirContribuicao(dm, regCofins, "COFINS", onde, ne.VALORCOFINS_NE, c.cofins, c.base, ne.ALIQ_COFINS_NE);
}

void GravarDetalheContribuicao(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne, const char* codigo,
                               const std::string& tributo, const std::string& cst, TValor aliquota, TValor base,
                               TValor valor, const std::string& conta,
                               const std::optional<std::string>& naturezaFrete) {
    TNovoRegistro det = TLeiauteEfd::Padrao().Novo(codigo, VersaoDoArquivo(run));
    // Absent for details without a freight nature, which then leave IND_NAT_FRT unset.
    if (naturezaFrete) det.TextoInteiro("IND_NAT_FRT", *naturezaFrete);
    // The rate is written at two places, as the ERP keeps it.
    det.TextoInteiro("CST_" + tributo, cst)
        .Valor("VL_ITEM", ne.VALOR_NE)
        .TextoInteiro("NAT_BC_CRED", ne.NAT_BC_CRED_NE)
        .Valor("VL_BC_" + tributo, base)
        .ValorCasas("ALIQ_" + tributo, aliquota, 2)
        .Valor("VL_" + tributo, valor)
        .TextoInteiro("COD_CTA", conta);
    // The check runs on the finished register, before run.Gravar stores it.
    ConferirRegistroDocumento(dm, run.parametros, det, DescricaoNotaEntrada(ne));
    run.Gravar(det);
}

}  // namespace sped::documentos
