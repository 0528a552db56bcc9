/*
 * Writes the C170 registers of incoming invoice lines and collects what other blocks need from
 * them. GerarItensEntrada handles one line. When the line's situation calls for a C170, GravarC170
 * resolves the item's 0200 code and account, writes the 0400 and 0500 that the C170 refers to,
 * writes the C170 and then checks the line's figures. Register 1011 may follow, reusing the
 * account the C170 wrote. Independently of the C170, every line with a credit CST feeds the Block
 * M credit accumulators. The C170 counter kept in the TDocumentoEntrada numbers the lines in call
 * order.
 */
#include "blockc/ItensEntrada.h"
#include "blockc/NotasEntrada.h"

#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/RegrasDocumento.h"
#include "blockm/Acumuladores.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"
#include "support/URotinas.h"

namespace sped {
namespace {

bool Contem(const std::string& texto, const std::string& parte) {
    return !parte.empty() && texto.find(parte) != std::string::npos;
}

std::string Num3(int n) { return FormatarPadrao000(n, 3); }

struct TItemResolvido {
    std::string codItem;              // as the line writes it (TResultado0200::CodItemDaLinha)
    std::string codConta;             // after ContaDoCfop, before GerarReg0500
    std::string codCta;               // as the C170 wrote it, referring to its 0500
    std::optional<std::string> erro;  // the item could not be resolved
};

// Builds the 0200 request for one line and returns its code and account; codCta stays empty until
// GravarC170 registers the 0500. Lines with a product, or lines not from raw-material entries, go
// by product and padronização. Raw-material lines without a product go by color and raw material.
TItemResolvido ResolverItemEntrada(TdmPrinc& dm, TExecucao& run, const TDocumentoEntrada& doc,
                                   const TItemEntrada& item) {
    const TNotaEntrada& nota = doc.nota;
    TEntrada0200 e;
    e.idProdItemEstoque = item.ID_PROD_ITEM_ESTOQUE_EMP;
    e.rotulo = "NE " + std::to_string(nota.DOCTO_NE);
    e.unidadeLinha = item.UN;
    e.tamanho = item.TAMANHO;
    if (!item.entradaMP || !item.PROD.empty()) {
        // A returned product carries the code and description it was sold with.
        std::int64_t n = -1;
        const std::string& grupoDevol = run.parametros.GRUPO_PROD_DEVOL;
        // A product in the parameter's return group skips the sold-item lookup. Otherwise the sold
        // item is ITEM_DEVOL for a return CFOP, or the line's own ITEM when the invoice has
        // EMITENTE_NE "S"; in any other case n stays −1 and no lookup happens.
        if (grupoDevol.empty() || grupoDevol != item.GRUPO_PR) {
            if (item.ITEM_DEVOL > 0 && CfopDevolucao(run.parametros, item.CFOP))
                n = item.ITEM_DEVOL;
            else if (nota.EMITENTE_NE == "S")
                n = item.ITEM;
        }
        // Without a sold item or a referenced invoice the search finds nothing.
        if (n > 0 && item.NF_DEVOL != 0 && doc.itensVendidos) {
            // The key is the establishment, invoice, series and item of the referenced outgoing
            // invoice. A hit proposes the code and description written for that sale.
            auto it = doc.itensVendidos->find({item.FILIAL_DEVOL, item.NF_DEVOL, item.SERIE_DEVOL, n});
            if (it != doc.itensVendidos->end()) {
                e.codItemProposto = it->second.PROD_SA;
                e.descricaoProposta = it->second.DESC_SA;
            }
        }
        // This fallback is also reached when the sold item was found but its code is empty.
        if (e.codItemProposto.empty())
            e.codItemProposto = CodigoFaturamento(dm, run, item.PROD, item.PADRON, item.CODBARRAS, item.TAMANHO);
        e.produto = item.PROD;
        e.padroniz = item.PADRON;
    } else {
        e.cor = item.COR;
        e.mprima = item.MPRIMA;
    }
    TResultado0200 r = GerarReg0200(dm, run, e);
    // The CFOP may replace the account returned by 0200, and it does so before that account is
    // registered.
    ContaDoCfop(dm.caches, run.parametros, item.CFOP, r.codConta);
    return {r.CodItemDaLinha(), std::move(r.codConta), {}, std::move(r.erro)};
}

void AcumularReg1011Entrada(TdmPrinc& dm, TExecucao& run, const TDocumentoEntrada& doc, const TItemEntrada& item,
                            const TItemResolvido& resolvido) {
    const TParametros& p = run.parametros;
    // Contem tests for a substring, so the CFOP matches anywhere in the parameter text. Lines
    // without ICMS, or with both rates zero, give no 1011.
    if (!Contem(p.REG_1011_CFOP_ENTRADA, item.CFOP) || item.VRICMS.Zero() ||
        (item.ALIQ_PIS.Zero() && item.ALIQ_COFINS.Zero()))
        return;
    TReg1011 r;
    r.REG_REF = "C170";
    r.CHAVE_NFE = doc.nota.CHAVE_NFE_NE;
    r.COD_PART = doc.codPart;
    r.COD_ITEM = resolvido.codItem;
    r.DT_OPER = FazerDataHora(p.DATA_FIM);
    // VL_OPER is the line's value under the same size rule as its C170, rounded to two places.
    r.VL_OPER = Arredondar(ValorItemEntrada(RegraTamanho(dm, run.parametros), item), 2);
    r.CST_PIS = CstDoisDigitos(item.CST_PIS);
    r.VL_BC_PIS = item.BASE_PIS_COFINS;
    r.ALIQ_PIS = item.ALIQ_PIS;
    r.VL_PIS = item.VALOR_PIS;
    r.CST_COFINS = CstDoisDigitos(item.CST_COFINS);
    r.VL_BC_COFINS = item.PRREAL;
    r.ALIQ_COFINS = item.ALIQ_COFINS;
    r.VL_COFINS = item.VALOR_COFINS;
    // The account as its C170 wrote it, so that it refers to the same 0500.
    r.COD_CTA = resolvido.codCta;
    SuspenderIcms1011(r, item.VRICMS);
    run.bloco1.cdsReg1011.push_back(std::move(r));
}

// The PIS and COFINS credit of a line, declared or not: the bases its C170
// writes (or would write), under the line's nature of the credit base.
void AcumularCreditoItem(TdmPrinc& dm, TExecucao& run, const TItemEntrada& item) {
    TAcumuladoresM& acum = run.blocoM;
    const std::string cstPis = CstDoisDigitos(item.CST_PIS);
    const std::string cstCofins = CstDoisDigitos(item.CST_COFINS);
    // If neither the PIS CST nor the COFINS CST has a credit code, the line adds nothing. One
    // credit code is enough to reach both calls below.
    if (acum.CodCred(cstPis, false).empty() && acum.CodCred(cstCofins, false).empty()) return;
    const std::string natureza = NaturezaCreditoItem(item);
    // A missing nature is still accumulated under the nature NaturezaCreditoItem returns. Resale
    // lines are only counted, while raw-material and product lines are each reported under M105.
    if (item.NAT_BC_CRED.empty()) {
        if (!item.entradaMP)
            ++acum.linhasRevendaSemNatureza;
        else if (item.MPRIMA > 0)
            dm.AdicionarErro("M105", fmt::format("Matéria-prima {} sem natureza da base de cálculo do crédito no "
                                                 "cadastro: declarada com a natureza 02 (bens utilizados como "
                                                 "insumo). Corrija o cadastro da matéria-prima.",
                                                 item.MPRIMA));
        else
            dm.AdicionarErro("M105", fmt::format("Produto {} sem natureza da base de cálculo do crédito no cadastro: "
                                                 "declarado com a natureza 01 (bens adquiridos para revenda). "
                                                 "Corrija o cadastro do produto.",
                                                 item.PROD));
    }
    const TContribuicoesItem pc = ContribuicoesItemEntrada(run.parametros, item);
    // CFOPs starting with 3 are passed as imports to both accumulations.
    const bool importacao = item.CFOP.starts_with("3");
    acum.AcumularCredito('P', natureza, cstPis, item.ALIQ_PIS, pc.VL_BC_PIS, importacao);
    acum.AcumularCredito('C', natureza, cstCofins, item.ALIQ_COFINS, pc.VL_BC_COFINS, importacao);
}

TItemResolvido GravarC170(TdmPrinc& dm, TExecucao& run, TDocumentoEntrada& doc, const TItemEntrada& item) {
    const TNotaEntrada& nota = doc.nota;
    const TRegraTamanho regra = RegraTamanho(dm, run.parametros);
    // The counter is incremented before use, so a document's first C170 is "001" and the second is
    // "002".
    const std::string numItem = Num3(++doc.contadorC170);
    const std::string docto = std::to_string(nota.DOCTO_NE);

    TItemResolvido resolvido = ResolverItemEntrada(dm, run, doc, item);
    // An unresolved item is reported, but the C170 is still written with whatever code came back.
    if (resolvido.erro)
        dm.AdicionarErro("C170", *resolvido.erro + " - NF entrada num. " + docto + ", Item " + numItem, "COD_ITEM",
                         *resolvido.erro);

    const TValoresC170Entrada v = ValoresC170Entrada(nota, item, regra, run.parametros);
    const TContribuicoesItem& pc = v.contribuicoes;
    const TValor zero;

    // Block 0's nature of the operation, then its account, as the line refers to them.
    const std::string codNat = GerarReg0400(dm, run, NaturezaItemEntrada(dm, nota, item), "NFE " + docto);
    resolvido.codCta = GerarReg0500(dm, run, resolvido.codConta, DescricaoNotaEntrada(nota));

    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    TNovoRegistro c170 = leiaute.Novo("C170", leiaute.VersaoDoPeriodo(run.parametros.DATA_FIM));
    // The PIS and COFINS rates are written at two places, as Block M reads them back.
    c170.TextoInteiro("NUM_ITEM", numItem)
        .TextoInteiro("COD_ITEM", resolvido.codItem)
        .TextoInteiro("DESCR_COMPL", v.DESCR_COMPL)
        .Valor("QTD", item.QTDE_COMERCIAL)
        .TextoInteiro("UNID", item.UN)
        .Valor("VL_ITEM", v.VL_ITEM)
        .Valor("VL_DESC", v.VL_DESC)
        .TextoInteiro("IND_MOV", v.IND_MOV)
        .TextoInteiro("CST_ICMS", item.CST)
        .TextoInteiro("CFOP", item.CFOP)
        .TextoInteiro("COD_NAT", codNat)
        .Valor("VL_BC_ICMS", v.VL_BC_ICMS)
        .Valor("ALIQ_ICMS", item.ALIQICMS)
        .Valor("VL_ICMS", item.VRICMS)
        .Valor("VL_BC_ICMS_ST", zero)
        .Valor("ALIQ_ST", zero)
        .Valor("VL_ICMS_ST", zero)
        .TextoInteiro("IND_APUR", "0")
        .TextoInteiro("CST_IPI", v.CST_IPI)
        .Valor("VL_BC_IPI", item.BASEIPI)
        .Valor("ALIQ_IPI", item.ALIQIPI)
        .Valor("VL_IPI", item.VRIPI)
        .TextoInteiro("CST_PIS", v.CST_PIS)
        .Valor("VL_BC_PIS", pc.VL_BC_PIS)
        .ValorCasas("ALIQ_PIS", item.ALIQ_PIS, 2)
        .Valor("VL_PIS", pc.VL_PIS)
        .TextoInteiro("CST_COFINS", v.CST_COFINS)
        .Valor("VL_BC_COFINS", pc.VL_BC_COFINS)
        .ValorCasas("ALIQ_COFINS", item.ALIQ_COFINS, 2)
        .Valor("VL_COFINS", pc.VL_COFINS)
        .TextoInteiro("COD_CTA", resolvido.codCta);
    // The record is checked before it is written, but run.Gravar runs whatever the check reports.
    const TRegistroEFD& reg = c170;
    ConferirRegistroDocumento(dm, run.parametros, reg, DescricaoNotaEntrada(nota) + ", item " + numItem,
                              {"CST_ICMS", "CST_PIS", "CST_COFINS"});
    run.Gravar(reg);

    // The value as written is named, so that the layout check does not report it again.
    const auto erro = [&](const char* oque, const char* campo, const std::string& valor) {
        dm.AdicionarErro("C170", fmt::format("{} do item {} da NF entrada num. {} inválido.", oque, numItem, docto),
                         campo, valor);
    };
    // These checks run after the write, so a line with a negative ICMS or a CST of the wrong
    // length is still in the file and is only reported.
    if (item.VRICMS.Sinal() < 0) erro("Valor de ICMS", "VL_ICMS", item.VRICMS.Formatar(2));
    if (Aparar(item.CST).size() != 3) erro("CST de ICMS", "CST_ICMS", item.CST);
    if (Aparar(item.CST_COFINS).size() != 2) erro("CST de COFINS", "CST_COFINS", CstDoisDigitos(item.CST_COFINS));
    if (Aparar(item.CST_PIS).size() != 2) erro("CST de PIS", "CST_PIS", CstDoisDigitos(item.CST_PIS));
    const std::string onde = "do item " + numItem + " da NF entrada num. " + docto;
    // Compares the invoice's PIS and COFINS values with the value, base and rate the C170 wrote.
    ConferirContribuicao(dm, "C170", "PIS", onde, item.VALOR_PIS, pc.VL_PIS, pc.VL_BC_PIS, item.ALIQ_PIS);
    ConferirContribuicao(dm, "C170", "COFINS", onde, item.VALOR_COFINS, pc.VL_COFINS, pc.VL_BC_COFINS,
                         item.ALIQ_COFINS);
    return resolvido;
}

}  // namespace

TRegraTamanho RegraTamanho(const TdmPrinc& dm, const TParametros& p) {
    // The items' grouping form and the installation's grade switch decide how line values are
    // computed, so every caller here builds the rule the same way.
    return {p.FORMA_AGRUP_ITENS, dm.instalacao.gerarGradeMP};
}

std::optional<std::string> ValorForaDoLimiteItensEntrada(const TdmPrinc& dm, const TParametros& p,
                                                         const std::vector<TItemEntrada>& itens) {
    const TRegraTamanho regra = RegraTamanho(dm, p);
    // Each figure is shown with its own number of decimal places.
    auto v = [](TValor x) { return x.Formatar(x.casas()); };
    TConferenciaValores conferir;
    for (const TItemEntrada& i : itens) {
        // The columns under their names in the line's own table.
        const std::string tabela = i.entradaMP ? "ENTRADAMP" : "ENTRADAPROD";
        // Columns end in _EMP for raw-material lines and in _EP otherwise, for example QTDE_EMP.
        auto col = [&](const char* raiz) { return fmt::format("{}_{}", raiz, i.entradaMP ? "EMP" : "EP"); };
        const std::string item = fmt::format("do item {}", i.ITEM);
        // Each computation is run under conferir only to be checked, and its result is discarded.
        // The label names the table, the columns and the values involved, so a failing figure can
        // be traced.
        conferir(fmt::format("{}.{} × {} {} ({} × {})", tabela, col("QTDE"), col("PRECO"), item, v(i.QTDE_ENTRADA),
                             v(i.PRECO_UNIT)),
                 [&] { (void)ValorItemEntrada(regra, i); });
        conferir(fmt::format("{}: valor bruto {} (valor, frete, IPI e despesas)", tabela, item),
                 [&] { (void)ValorBrutoItemEntrada(regra, i); });
        conferir(fmt::format("{}: desconto {} (valor bruto - {} + descontos)", tabela, item, col("PRREAL")),
                 [&] { (void)DescontoItemEntrada(regra, i); });
        // The ICMS comes off the base only when the line has a date inside the exclusion window;
        // without a date it stays in.
        const bool janela = i.DATA && NaJanelaExclusaoIcms(p, *i.DATA);
        conferir(fmt::format("{}.base de PIS/COFINS - {} {} ({} - {})", tabela, col("VRICM"), item,
                             v(i.BASE_PIS_COFINS), v(i.VRICMS)),
                 [&] { (void)BaseSemIcms(janela, i.VRICMS, i.BASE_PIS_COFINS); });
        conferir(fmt::format("{}.base × {} / {} {} ({} × {} / {})", tabela, col("ALIQ_PIS"), col("ALIQ_COFINS"), item,
                             v(i.BASE_PIS_COFINS), v(i.ALIQ_PIS), v(i.ALIQ_COFINS)),
                 [&] { (void)ContribuicoesItemEntrada(p, i); });
    }
    // The invoice totals are checked after all the lines, and problema() returns what conferir
    // recorded.
    conferir("totais dos itens da nota (mercadoria, descontos, PIS, COFINS, despesas)",
             [&] { (void)TotaisItensEntrada(dm, p, itens); });
    return conferir.problema();
}

void GerarItensEntrada(TdmPrinc& dm, TExecucao& run, TDocumentoEntrada& doc, const TItemEntrada& item) {
    // The C170 counter and register 1011 depend on the C170 being written. The credit check and
    // accumulation below run for every line, whether or not it was written.
    if (GeraC170Entrada(item, doc.situacao)) {
        const TItemResolvido resolvido = GravarC170(dm, run, doc, item);
        const std::string& natOper = doc.nota.NATOPER_NE;
        // Register 1011 also needs REG_1011_SEM_ICMS_BC_PISCOFINS set to "S" and the second
        // character of the invoice's NATOPER_NE to be '2'; a NATOPER_NE shorter than two
        // characters never qualifies.
        if (run.parametros.REG_1011_SEM_ICMS_BC_PISCOFINS == "S" && natOper.size() >= 2 && natOper[1] == '2')
            AcumularReg1011Entrada(dm, run, doc, item, resolvido);
    }
    // The nature of a credit line's base reaches M105/M505: from the table.
    if (!run.blocoM.CodCred(CstDoisDigitos(item.CST_PIS), false).empty() ||
        !run.blocoM.CodCred(CstDoisDigitos(item.CST_COFINS), false).empty())
        ConferirCodigoDocumento(dm, run.parametros, "M105", "NAT_BC_CRED", NaturezaCreditoItem(item),
                                fmt::format("{}, item {}", DescricaoNotaEntrada(doc.nota), item.ITEM));
    AcumularCreditoItem(dm, run, item);
}

std::string NaturezaItemEntrada(const TdmPrinc& dm, const TNotaEntrada& nota, const TItemEntrada& item) {
    // The invoice's description is used only when its NATOPER_NE equals the line's CFOP, the
    // description is not empty and that establishment's CFOP is flagged "S". Otherwise the line's
    // own NATOPER is used, and failing that the invoice's description, which may be empty.
    if (nota.NATOPER_NE == item.CFOP && !nota.DESC_NATOPER_NE.empty()) {
        const TCFOP* cf = dm.caches.CFOP(nota.FILIAL_NE, item.CFOP);
        if (cf && cf->DESC_NATOPER_NFENT_SPED_CF == "S") return nota.DESC_NATOPER_NE;
    }
    if (!item.NATOPER.empty()) return item.NATOPER;
    return nota.DESC_NATOPER_NE;
}

TTotaisItensEntrada TotaisItensEntrada(const TdmPrinc& dm, const TParametros& p,
                                       const std::vector<TItemEntrada>& itens) {
    // IPI is treated as an expense only for one accounting installation code and only for periods
    // starting on or after a fixed day.
    const bool ipiComoDespesa = dm.instalacao.codContabilidade == "TREVANI" && p.DATA_INI >= FazerDia(2016, 1, 1);
    return TotaisItensEntrada(RegraTamanho(dm, p), p, ipiComoDespesa, itens);
}

}  // namespace sped
