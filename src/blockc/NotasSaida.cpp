/*
 * Writes the period's outgoing invoices as C100 with their C110 and lines. GerarNotasSaida counts
 * the selection and saves its SQL, narrowed to one establishment and day, for debugging. It reads
 * the complementary information once, then walks invoices with their lines through
 * TLeitorNotasSaida. An invoice is written only if one line's CFOP yields revenue, its figures fit
 * and it is not a repeat; then come 0140 and C100. GerarRegC100Saida stores COD_SIT and COD_PART
 * back into the invoice, and the caller reads COD_SIT to decide whether C110 and lines follow. An
 * overflow while writing reports that invoice and moves on.
 */
#include <fmt/format.h>

#include <map>
#include <tuple>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "block0/Historico0205.h"
#include "blockc/BlocoC.h"
#include "blockc/ChaveAcesso.h"
#include "blockc/LeituraSaida.h"
#include "blockc/RegrasDocumento.h"
#include "blockc/RegrasSaida.h"
#include "blockm/Acumuladores.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"
#include "framework/RegrasConteudo.h"
#include "support/URotinas.h"

namespace sped {
namespace {

const TValor kZero = TValor::Inteiro(0);

}  // namespace

// The invoice is changed in place: codSit and codPart are set here for the caller and for the
// lines. For an invoice without values, codPart is empty and no 0150 is written.
void GerarRegC100Saida(TdmPrinc& dm, TExecucao& run, TNotaSaida& n, const std::vector<TItemSaida>& itens) {
    const TParametros& p = run.parametros;
    GerarRegC010(run, n.CNPJ_FILIAL);
    const TValoresC100Saida v = ValoresC100Saida(n, itens, p, dm.instalacao.codContabilidade);
    n.codSit = v.COD_SIT;
    const std::string numero = std::to_string(n.DOCTO_NS);
    n.codPart = v.semValores ? std::string()
                             : GerarReg0150(dm, run, n.CLIFORREP_NS, n.CODIGO_NS,
                                            "NS=" + std::to_string(n.FILIAL_NS) + "-" + numero + "-" + n.SERIE_NS);

    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    TNovoRegistro c100 = leiaute.Novo("C100", leiaute.VersaoDoPeriodo(p.DATA_FIM));
    c100.TextoInteiro("IND_OPER", v.IND_OPER)
        .TextoInteiro("IND_EMIT", v.IND_EMIT)
        .TextoInteiro("COD_PART", n.codPart)
        .TextoInteiro("COD_MOD", n.MODELO_DOC_NS)
        .TextoInteiro("COD_SIT", v.COD_SIT)
        .TextoInteiro("SER", v.SER)
        .TextoInteiro("NUM_DOC", v.NUM_DOC)
        .TextoInteiro("CHV_NFE", v.CHV_NFE)
        .Data("DT_DOC", n.EMISSAO_NS)
        .Valor("VL_DOC", n.VALOR_NS)
        .TextoInteiro("IND_PGTO", v.IND_PAGTO)
        .Valor("VL_DESC", v.VL_DESC)
        .Valor("VL_ABAT_NT", v.VL_ABAT_NT)
        .Valor("VL_MERC", n.VRMERC_NS)
        .TextoInteiro("IND_FRT", v.IND_FRT)
        .Valor("VL_FRT", n.VRFRETE_NS)
        .Valor("VL_SEG", n.VRSEGURO_NS)
        .Valor("VL_OUT_DA", n.VRDESPESA_NS)
        .Valor("VL_BC_ICMS", n.BICMS_NS)
        .Valor("VL_ICMS", n.VRICMS_NS)
        .Valor("VL_BC_ICMS_ST", n.BSUBSTICM_NS)
        .Valor("VL_ICMS_ST", n.VALSUBSTICM_NS)
        .Valor("VL_IPI", n.VRIPI_NS)
        .Valor("VL_PIS", v.VL_PIS)
        .Valor("VL_COFINS", v.VL_COFINS)
        .Valor("VL_PIS_ST", kZero)
        .Valor("VL_COFINS_ST", kZero);
    // DT_E_S is set only when ValoresC100Saida derived one.
    if (v.DT_E_S) c100.Data("DT_E_S", *v.DT_E_S);
    TRegistroEFD reg = std::move(c100).Tomar();
    // A cancelled, denied or skipped number keeps every field, filled only up
    // to the access key.
    if (v.semValores) TRegrasConteudo::Padrao().documentoSemValores.DeixarSoIdentificacao(reg);
    ConferirRegistroDocumento(dm, run.parametros, reg, DescricaoNotaSaida(n));
    run.Gravar(reg);

    // The number checked against the key is read back from the record, after the content rules
    // above have been applied.
    if (n.MODELO_DOC_NS == "55" || n.MODELO_DOC_NS == "65") {
        // The company issues its own invoices; a third party's is issued by
        // the participant.
        const TDocumentoChave doc{n.MODELO_DOC_NS, v.SER, LerValor(reg, "NUM_DOC"),
                                  v.propria ? n.CNPJ_FILIAL : DocumentoParticipante(run, n.CLIFORREP_NS, n.CODIGO_NS)};
        ConferirChaveAcesso(
            dm.cdsErros, "C100",
            "NF saída num. " + numero + ", série " + n.SERIE_NS + ", filial " + std::to_string(n.FILIAL_NS), v.CHV_NFE,
            doc);
    }
}

void GerarNotasSaida(TdmPrinc& dm, TExecucao& run) {
    const std::int64_t quantidade = SelecionarNotasSaida(dm, run.parametros, run.periodo);
    if (quantidade <= 0) return;

    // kFatiaNotasSaida narrows the statement to the current establishment, and the result is saved
    // as sqlNotaSai.sql.
    const std::string sqlNotas = SqlNotasSaida(run.parametros, kFatiaNotasSaida);
    SalvarSqlDepuracao("sqlNotaSai.sql", sqlNotas, PastasSqlDepuracao());

    TProgresso& prog = dm.progresso;
    prog.minimo = 0;
    // The maximum is capped to fit an int; for example, 3,000,000,000 invoices give 2,147,483,647.
    prog.maximo = static_cast<int>(std::min<std::int64_t>(quantidade, std::numeric_limits<int>::max()));
    prog.posicao = 0;
    prog.SetTexto("Processando Notas de Saída...");

    const TInfComplementarSaida infCompl = LerInfComplementarSaida(dm, run.parametros, run.periodo);
    // An empty set stands in for invoices whose complementary lines have no adjustments.
    const std::set<std::string> semAjustes;

    TLeitorNotasSaida leitor(dm, run.parametros, run.periodo);
    TNotaSaida nota;
    std::vector<TItemSaida> itens;
    while (leitor.Proxima(nota, itens)) {
        const TExecucao::TEscopoFilial escopo(run, nota.FILIAL_NS);
        bool geraReceita = false;
        // The scan stops at the first revenue CFOP. An invoice without one is skipped without
        // advancing the progress.
        for (const TItemSaida& i : itens)
            if ((geraReceita = CfopGeraReceita(dm.caches, i.CFOP_SA))) break;
        if (!geraReceita) continue;

        // A figure that does not fit leaves the invoice out, with its reason;
        // the others are still written.
        if (auto problema = ValorForaDoLimiteSaida(run.parametros, nota, itens)) {
            dm.AdicionarErro("C100", MensagemValorForaDoLimite(DescricaoNotaSaida(nota), *problema));
            prog.Avancar();
            continue;
        }
        // The same invoice under a second internal number is written once.
        if (DocumentoRepetido(dm, run, "C100",
                              {nota.CNPJ_FILIAL, nota.TPNOTA_NS == "E" ? "0" : "1", nota.TPNOTA_NS == "A" ? "1" : "0",
                               nota.CLIFORREP_NS, std::to_string(nota.CODIGO_NS), nota.MODELO_DOC_NS, nota.SERFISC_NS,
                               nota.DOCTO_FISCAL_NS.empty() ? std::to_string(nota.DOCTO_NS) : nota.DOCTO_FISCAL_NS,
                               nota.CHAVE_NFE_NS},
                              DescricaoNotaSaida(nota))) {
            prog.Avancar();
            continue;
        }
        try {
            // 0140 is written before C010 and C100 so the establishment is declared first.
            GerarReg0140(dm, run, nota.FILIAL_NS);
            GerarRegC100Saida(dm, run, nota, itens);
            // codSit was just set by GerarRegC100Saida, so an invoice without values keeps only
            // its C100.
            if (!SituacaoSemValores(nota.codSit)) {
                const ChaveNotaSaida chave{nota.FILIAL_NS, nota.DOCTO_NS, nota.SERIE_NS};
                bool c110 = false;
                if (auto it = infCompl.linhas.find(chave); it != infCompl.linhas.end()) {
                    auto aj = infCompl.ajustes.find(chave);
                    c110 = EscreverInfComplementar(dm, run, it->second,
                                                   aj == infCompl.ajustes.end() ? semAjustes : aj->second);
                }
                // The observations become a C110 only when they are non-blank after trimming and
                // no complementary line was written.
                if (!Aparar(nota.OBSERVACOES_NS).empty() && !c110) GerarRegC110(dm, run, nota.OBSERVACOES_NS);
                for (const TItemSaida& i : itens) GerarItensSaida(dm, run, nota, i);
            }
        } catch (const std::overflow_error& e) {
            dm.AdicionarErro("C100", MensagemValorForaDoLimiteAoGravar(DescricaoNotaSaida(nota), e.what()));
        }
        // Progress moves for each invoice that passed the revenue test, whether it was written or
        // failed while writing.
        prog.Avancar();
    }
}

}  // namespace sped
