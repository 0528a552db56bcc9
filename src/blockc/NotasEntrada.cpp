/*
 * Walks the period's incoming documents and writes each one according to its model.
 * GerarNotasEntrada counts the documents and sets up the progress bar. It then reads, once for the
 * whole run, the complementary information, import documents, own invoices and sold or returned
 * items into TDadosEntradas. Next it pulls each document with its lines from TLeitorNotasEntrada
 * and hands it to DespacharNotaEntrada. Transport, utility and telecom models go to the builders
 * in TBuildersDocumentos; goods models go to GerarNotaEntradaMercadoria, which writes 0140, C010,
 * C100, C110, C120 and the lines. An overflow raised while writing ends only the document at hand.
 * SelecionarNotasEntrada reuses the same count and reader for callers that only need to visit the
 * documents.
 */
#include "blockc/NotasEntrada.h"

#include <map>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/ChaveAcesso.h"
#include "blockc/DocumentoEntrada.h"
#include "blockc/LeituraEntrada.h"
#include "blockc/RegrasDocumento.h"
#include "blockc/RegrasEntrada.h"
#include "blockm/Acumuladores.h"
#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"
#include "framework/RegrasConteudo.h"

namespace sped {

// The value returned is the count taken before reading, not the number of documents handed to
// visitar. The lines the reader fills are never passed on.
std::int64_t SelecionarNotasEntrada(TdmPrinc& dm, const TExecucao& run,
                                    const std::function<void(std::int64_t)>& aoContar,
                                    const std::function<void(const TNotaEntrada&)>& visitar) {
    const std::int64_t quantidade = ContarNotasEntrada(dm, run.parametros, run.periodo);
    // With no documents, neither the reader nor aoContar is touched.
    if (quantidade <= 0) return 0;
    if (aoContar) aoContar(quantidade);
    TLeitorNotasEntrada leitor(dm, run.parametros, run.periodo);
    TNotaEntrada nota;
    std::vector<TItemEntrada> itens;
    while (leitor.Proxima(nota, itens)) visitar(nota);
    return quantidade;
}

namespace {

// The register a document of the entry walk opens, by its model.
const char* RegistroDoDocumento(const std::string& modelo) {
    // A model in none of the three lists gets C100, and that includes models that Despachar drops
    // without writing anything. For example, "57" gives D100 and "55" gives C100.
    if (ModeloNaLista(modelo, kModelosTransporte)) return "D100";
    if (ModeloNaLista(modelo, kModelosUtilidade)) return "C500";
    if (ModeloNaLista(modelo, kModelosTelecom)) return "D500";
    return "C100";
}

// What makes a document the same fiscal document whatever its internal
// number: establishment, issuer, participant, model, series, number, key.
// Whether the document repeats one already written (reported, and left out).
bool DocumentoEntradaRepetido(TdmPrinc& dm, TExecucao& run, const std::string& modelo, const TNotaEntrada& n) {
    // The register is used both as the group DocumentoRepetido checks in and as the first part of
    // the key. The number comes from NumeroDocumentoEntrada, not directly from DOCTO_NE.
    const char* registro = RegistroDoDocumento(modelo);
    return DocumentoRepetido(dm, run, registro,
                             {registro, n.CNPJ_FILIAL, n.EMITENTE_NE, n.CLIFOR_NE, std::to_string(n.FORNEC_NE), modelo,
                              n.SERFISC_NE, NumeroDocumentoEntrada(n), n.CHAVE_NFE_NE},
                             DescricaoNotaEntrada(n));
}

// What the goods invoices of the run need besides their lines, read once.
struct TDadosEntradas {
    // Complementary lines and adjustments of each invoice, looked up by issuer when the C110 is
    // written.
    TInfComplementarEntrada infCompl;
    // The import documents of each invoice, written as C120.
    std::map<ChaveNotaEntrada, std::vector<TDocumentoImportacao>> importacoes;
    // Data of the company's own invoices, read only to derive the document's situation.
    std::map<ChaveNotaEntrada, TNotaPropria> proprias;
    // Passed by pointer into each TDocumentoEntrada, so it must outlive the writing of the lines.
    std::map<ChaveItemVendido, TItemVendido> itensVendidos;
};

// A line counts when either its PIS or its COFINS situation code is found in the cache with
// DIREITO_CRED_PF other than "N". A code missing from the cache gives no credit, and an empty list
// gives false.
bool TemItemComDireitoCredito(const TdmPrinc& dm, const std::vector<TItemEntrada>& itens) {
    const auto daCredito = [&](const std::string& cst) {
        const TCstPisCofins* c = dm.caches.CstPisCofins(cst);
        return c && c->DIREITO_CRED_PF != "N";
    };
    for (const TItemEntrada& it : itens)
        if (daCredito(it.CST_PIS) || daCredito(it.CST_COFINS)) return true;
    return false;
}

// C100 of the entry (with its C010 and 0150); returns its COD_PART.
std::string GerarRegC100Entrada(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& nota, const std::string& situacao,
                                const std::vector<TItemEntrada>& itens) {
    const TParametros& p = run.parametros;
    GerarRegC010(run, nota.CNPJ_FILIAL);
    // A document without values gets no 0150, so its COD_PART stays empty.
    const bool semConteudo = SituacaoSemValores(situacao);
    std::string codPart;
    if (!semConteudo)
        codPart = GerarReg0150(
            dm, run, nota.CLIFOR_NE, nota.FORNEC_NE,
            "NE=" + std::to_string(nota.FILIAL_NE) + "-" + std::to_string(nota.DOCTO_NE) + "-" + nota.SERIE_NE);
    const std::string modelo = ModeloDocumento(dm.caches, nota.TPDOC_NE);
    const TValoresC100Entrada v = ValoresC100Entrada(
        nota, situacao, modelo, TotaisItensEntrada(dm, run.parametros, itens), p, dm.instalacao.codContabilidade);
    // The ST fields of an entry's C100 are always written as zero.
    const TValor zero;

    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    TNovoRegistro c100 = leiaute.Novo("C100", leiaute.VersaoDoPeriodo(p.DATA_FIM));
    c100.TextoInteiro("IND_OPER", "0")
        .TextoInteiro("IND_EMIT", v.IND_EMIT)
        .TextoInteiro("COD_PART", codPart)
        .TextoInteiro("COD_MOD", modelo)
        .TextoInteiro("COD_SIT", situacao)
        .TextoInteiro("SER", v.SER)
        .TextoInteiro("NUM_DOC", v.NUM_DOC)
        .TextoInteiro("CHV_NFE", v.CHV_NFE)
        .Valor("VL_DOC", nota.VALOR_NE)
        .TextoInteiro("IND_PGTO", v.IND_PGTO)
        .Valor("VL_DESC", v.VL_DESC)
        .Valor("VL_ABAT_NT", v.VL_ABAT_NT)
        .Valor("VL_MERC", v.VL_MERC)
        .TextoInteiro("IND_FRT", v.IND_FRT)
        .Valor("VL_FRT", nota.VRFRETE_NE)
        .Valor("VL_SEG", nota.VRSEGURO_NE)
        .Valor("VL_OUT_DA", v.VL_OUT_DA)
        .Valor("VL_BC_ICMS", nota.BICM_NE)
        .Valor("VL_ICMS", nota.VRICM_NE)
        .Valor("VL_BC_ICMS_ST", zero)
        .Valor("VL_ICMS_ST", zero)
        .Valor("VL_IPI", v.VL_IPI)
        .Valor("VL_PIS", v.VL_PIS)
        .Valor("VL_COFINS", v.VL_COFINS)
        .Valor("VL_PIS_ST", zero)
        .Valor("VL_COFINS_ST", zero);
    // The dates are cut to the day, and a missing date leaves the field unset.
    if (nota.EMISSAO_NE) c100.Data("DT_DOC", std::chrono::floor<std::chrono::days>(*nota.EMISSAO_NE));
    if (nota.ENTRADA_NE) c100.Data("DT_E_S", std::chrono::floor<std::chrono::days>(*nota.ENTRADA_NE));
    TRegistroEFD reg = std::move(c100).Tomar();
    // A document without content keeps only its identification.
    if (semConteudo) TRegrasConteudo::Padrao().documentoSemValores.DeixarSoIdentificacao(reg);
    ConferirRegistroDocumento(dm, run.parametros, reg, DescricaoNotaEntrada(nota));
    run.Gravar(reg);

    // Models 55 and 65 carry an access key. Its number is DOCTO_FISCAL_NE when that is non-blank
    // after trimming, otherwise DOCTO_NE. The CNPJ is the establishment's when IND_EMIT is "0" and
    // the participant's document otherwise.
    if (modelo == "55" || modelo == "65") {
        // NUM_DOC is read from the key itself, so the key is compared with
        // the number the ERP keeps for the document.
        const std::string numero =
            Aparar(nota.DOCTO_FISCAL_NE).empty() ? std::to_string(nota.DOCTO_NE) : nota.DOCTO_FISCAL_NE;
        const TDocumentoChave doc{
            modelo, v.SER, numero,
            v.IND_EMIT == "0" ? nota.CNPJ_FILIAL : DocumentoParticipante(run, nota.CLIFOR_NE, nota.FORNEC_NE)};
        ConferirChaveAcesso(dm.cdsErros, "C100",
                            "NF entrada num. " + std::to_string(nota.DOCTO_NE) + ", série " + nota.SERIE_NE +
                                ", fornecedor " + std::to_string(nota.FORNEC_NE) + ", filial " +
                                std::to_string(nota.FILIAL_NE),
                            v.CHV_NFE, doc);
    }
    // This is empty for a document without values, and it goes into TDocumentoEntrada for the
    // lines.
    return codPart;
}

// One C120 per import document of the invoice's lines.
void GerarRegC120(TExecucao& run, const std::vector<TDocumentoImportacao>& documentos) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    for (const TDocumentoImportacao& d : documentos) {
        const std::optional<TValoresC120> v = ValoresC120(d);
        // An import document for which ValoresC120 gives nothing is skipped, and the rest are
        // still written.
        if (!v) continue;
        TNovoRegistro c120 = leiaute.Novo("C120", leiaute.VersaoDoPeriodo(run.parametros.DATA_FIM));
        c120.TextoInteiro("COD_DOC_IMP", v->COD_DOC_IMP)
            .TextoInteiro("NUM_DOC_IMP", d.NUMDOC_IMPORT_EMP)
            .Valor("VL_PIS_IMP", d.VALOR_PIS)
            .Valor("VL_COFINS_IMP", d.VALOR_COFINS)
            .TextoInteiro("NUM_ACDRAW", d.NUM_ACDRAW_IMPORT_EMP);
        run.Gravar(c120);
    }
}

// A goods invoice: declared when one of its lines gives credit.
void GerarNotaEntradaMercadoria(TdmPrinc& dm, TExecucao& run, const TDadosEntradas& dados, const TNotaEntrada& nota,
                                std::vector<TItemEntrada> itens) {
    // Lines are grouped before the credit test, so the test, the limits and the written lines all
    // see the grouped lines.
    AgruparItensEntrada(RegraTamanho(dm, run.parametros), itens);
    // An invoice without a credit line writes nothing, not even its 0140.
    if (!TemItemComDireitoCredito(dm, itens)) return;
    // A figure that does not fit leaves the invoice out, with its reason.
    auto problema = ValorForaDoLimiteItensEntrada(dm, run.parametros, itens);
    if (!problema) {
        TConferenciaValores conferir;
        // Each sum is computed only so conferir can catch one that does not fit. Its value is
        // dropped, and problema() then reports what was caught.
        conferir("NOTAENT.VRDESPESA_NE + VRICMSSUBST_NE + despesas dos itens", [&] {
            (void)(nota.VRDESPESA_NE + nota.VRICMSSUBST_NE + TotaisItensEntrada(dm, run.parametros, itens).despesas);
        });
        conferir("NOTAENT.VRDESCTO_NE + descontos dos itens",
                 [&] { (void)(nota.VRDESCTO_NE + TotaisItensEntrada(dm, run.parametros, itens).desconto); });
        problema = conferir.problema();
    }
    if (problema) {
        dm.AdicionarErro("C100", MensagemValorForaDoLimite(DescricaoNotaEntrada(nota), *problema));
        return;
    }
    // The repetition check comes after the limit checks and before 0140. A repeated or rejected
    // invoice therefore adds no 0140.
    if (DocumentoEntradaRepetido(dm, run, ModeloDocumento(dm.caches, nota.TPDOC_NE), nota)) return;

    const int filial = static_cast<int>(nota.FILIAL_NE);
    GerarReg0140(dm, run, filial);
    const ChaveNotaEntrada chave = ChaveDaNota(nota);
    std::optional<TNotaPropria> propria;
    if (auto it = dados.proprias.find(chave); it != dados.proprias.end()) propria = it->second;
    // When there is no own-invoice entry for the key, the situation is derived from the invoice
    // alone.
    const std::string situacao = SituacaoDocumentoEntrada(nota, propria);
    TDocumentoEntrada doc{nota, situacao, GerarRegC100Entrada(dm, run, nota, situacao, itens), 0, &dados.itensVendidos};
    // A document without values keeps only its C100.
    if (SituacaoSemValores(situacao)) return;

    // The observation text becomes the C110 when there are no complementary lines or when
    // EscreverInfComplementar writes none.
    const auto* linhas = dados.infCompl.Linhas(chave, nota.EMITENTE_NE == "S");
    if (!linhas || !EscreverInfComplementar(dm, run, *linhas, dados.infCompl.Ajustes(chave)))
        GerarRegC110(dm, run, TextoC110Entrada(nota));
    if (auto it = dados.importacoes.find(chave); it != dados.importacoes.end()) GerarRegC120(run, it->second);
    for (const TItemEntrada& item : itens) GerarItensEntrada(dm, run, doc, item);
}

// The scope object keeps the document's establishment current for the whole dispatch, which the
// builders rely on. For the non-goods models, the repetition check runs before 0140, so a repeated
// document adds no 0140.
void Despachar(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs, const TDadosEntradas& dados,
               const TNotaEntrada& nota, std::vector<TItemEntrada>& itens, const std::string& modelo) {
    const int filial = static_cast<int>(nota.FILIAL_NE);
    const TExecucao::TEscopoFilial escopo(run, filial);
    // A builder not given leaves its documents out, 0140 included.
    if (ModeloNaLista(modelo, kModelosTransporte)) {
        if (!docs.transporte || DocumentoEntradaRepetido(dm, run, modelo, nota)) return;
        GerarReg0140(dm, run, filial);
        docs.transporte(nota);
    } else if (ModeloNaLista(modelo, kModelosUtilidade)) {
        if (!docs.utilidade || DocumentoEntradaRepetido(dm, run, modelo, nota)) return;
        GerarReg0140(dm, run, filial);
        docs.utilidade(nota);
    } else if (ModeloNaLista(modelo, kModelosTelecom)) {
        // A telecom bill is tested for credit before the repetition check. A bill without credit
        // therefore gets neither the check nor a 0140.
        if (!docs.telecomComCredito || !docs.telecom || !docs.telecomComCredito(nota)) return;
        if (DocumentoEntradaRepetido(dm, run, modelo, nota)) return;
        GerarReg0140(dm, run, filial);
        docs.telecom(nota);
    } else if (ModeloNaLista(modelo, kModelosMercadoria)) {
        // Goods invoices write their own 0140 inside GerarNotaEntradaMercadoria, after their own
        // checks.
        GerarNotaEntradaMercadoria(dm, run, dados, nota, std::move(itens));
    } else {
        dm.progresso.Avancar();
    }
}

// One document, dispatched by its model.
void DespacharNotaEntrada(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs, const TDadosEntradas& dados,
                          const TNotaEntrada& nota, std::vector<TItemEntrada>& itens) {
    // Progress moves once per document before dispatch, so documents that are left out still
    // count.
    dm.progresso.Avancar();
    const std::string modelo = ModeloDocumento(dm.caches, nota.TPDOC_NE);
    // An amount that still does not fit while the document is written ends
    // that document, not the run.
    try {
        Despachar(dm, run, docs, dados, nota, itens, modelo);
    } catch (const std::overflow_error& e) {
        dm.AdicionarErro(RegistroDoDocumento(modelo),
                         MensagemValorForaDoLimiteAoGravar(DescricaoNotaEntrada(nota), e.what()));
    }
}

}  // namespace

void GerarNotasEntrada(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs) {
    // The count is the progress maximum, and an empty period returns before any data is read.
    const std::int64_t quantidade = ContarNotasEntrada(dm, run.parametros, run.periodo);
    if (quantidade <= 0) return;
    dm.progresso.minimo = 0;
    dm.progresso.maximo = static_cast<int>(quantidade);
    dm.progresso.posicao = 0;
    dm.progresso.SetTexto("Processando Notas de Entrada...");

    const TParametros& p = run.parametros;
    // All four lookups are read in full before the walk, once per run, in the order of
    // TDadosEntradas' fields.
    const TDadosEntradas dados{LerInfComplementarEntrada(dm, p, run.periodo), LerImportacoesEntrada(dm, p, run.periodo),
                               LerNotasPropriasEntrada(dm, p, run.periodo),
                               LerItensVendidosDevolvidos(dm, p, run.periodo)};
    TLeitorNotasEntrada leitor(dm, p, run.periodo);
    TNotaEntrada nota;
    std::vector<TItemEntrada> itens;
    while (leitor.Proxima(nota, itens)) DespacharNotaEntrada(dm, run, docs, dados, nota, itens);
}

}  // namespace sped
