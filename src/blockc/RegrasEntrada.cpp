/*
 * Works out the values of an incoming goods invoice for its C100, C170, C110 and C120 registers.
 * AgruparItensEntrada first merges rows of the same item. TotaisItensEntrada then sums the line
 * figures in ten-thousandths and rounds most totals to two places, and ValoresC100Entrada adds
 * them to the invoice's own amounts. ValoresC170Entrada builds each line from the same per-item
 * helpers, so each line's contributions come from ContribuicoesItemEntrada in both the line and
 * the totals.
 */
#include "blockc/RegrasEntrada.h"

#include <algorithm>
#include <string_view>

#include "app/Parametros.h"
#include "blockc/DocumentoEntrada.h"
#include "framework/Formatacao.h"
#include "support/Texto.h"

namespace sped {
namespace {

// Used only when the CFOP_DEVOLUCAO parameter is empty. CfopDevolucao tests membership as a
// substring.
constexpr const char* kCfopsDevolucaoPadrao = "1201-1202-1203-2201-2202-2203-1553-2553";

bool StatusDenegacao(const std::string& status) {
    // Any of these status codes makes SituacaoDocumentoEntrada return "04" for an invoice the
    // company issued.
    return status == "110" || status == "301" || status == "302" || status == "303" || status == "205";
}

bool Contem(const std::string& texto, const std::string& parte) {
    // An empty part is never contained, so an empty CFOP is not a return.
    return !parte.empty() && texto.find(parte) != std::string::npos;
}

}  // namespace

std::string NumeroDocumentoEntrada(const TNotaEntrada& nota) {
    const std::string chave = Aparar(nota.CHAVE_NFE_NE);
    // Characters 26 to 34 of the key: the document's number.
    if (chave.size() == 44) return chave.substr(25, 9);
    if (!Aparar(nota.DOCTO_FISCAL_NE).empty()) return nota.DOCTO_FISCAL_NE;
    return std::to_string(nota.DOCTO_NE);
}

bool ModeloNaLista(const std::string& modelo, const char* lista) {
    // An empty model is in no list.
    return !modelo.empty() && std::string_view(lista).find(modelo) != std::string_view::npos;
}

bool ItemPorTamanho(const TRegraTamanho& regra, const TItemEntrada& item) {
    // By size when PROD and PADRON are filled and formaAgrupItens contains "TAM", or when MPRIMA
    // is positive, COR is filled and gradeMP is set. In both cases TAMANHO must also be filled.
    if (!item.PROD.empty() && !item.PADRON.empty() && regra.formaAgrupItens.find("TAM") != std::string::npos)
        return !item.TAMANHO.empty();
    if (item.MPRIMA > 0 && !item.COR.empty() && regra.gradeMP) return !item.TAMANHO.empty();
    return false;
}

void AgruparItensEntrada(const TRegraTamanho& regra, std::vector<TItemEntrada>& itens) {
    std::vector<TItemEntrada> agrupados;
    agrupados.reserve(itens.size());
    // The first row can never merge, because `marcado` is still empty.
    std::int64_t itemAnterior = 999999999;
    std::optional<std::size_t> marcado;  // the first size row of the item being merged
    for (TItemEntrada& it : itens) {
        const std::int64_t numero = it.ITEM;
        const bool porTamanho = ItemPorTamanho(regra, it);
        // A row merges only when it is not by size, has the same ITEM as the row just before it,
        // and the marked row has that ITEM. Example: non-size rows ITEM 1, 1, 2 become two rows,
        // the first with both rows' amounts summed; a size row of item 1 between them is kept
        // apart and does not stop the merge.
        if (!porTamanho && numero == itemAnterior && marcado && agrupados[*marcado].ITEM == numero) {
            TItemEntrada& m = agrupados[*marcado];
            m.QTDE_COMERCIAL += it.QTDE_COMERCIAL;
            m.QTDE_ENTRADA += it.QTDE_ENTRADA;
            m.PRREAL += it.PRREAL;
            // The base of the whole line, like the contributions summed below.
            m.BASE_PIS_COFINS += it.BASE_PIS_COFINS;
            m.VRFRETE_ITEM_EMP += it.VRFRETE_ITEM_EMP;
            m.TOT_DESCTO_SUFRAMA_EMP += it.TOT_DESCTO_SUFRAMA_EMP;
            m.BASEICMS += it.BASEICMS;
            m.VRICMS += it.VRICMS;
            m.BASEIPI += it.BASEIPI;
            m.VRIPI += it.VRIPI;
            m.VALOR_PIS += it.VALOR_PIS;
            m.VALOR_COFINS += it.VALOR_COFINS;
            m.VR_DESCTO += it.VR_DESCTO;
            // The merged row stands for the whole item, so its size is cleared.
            m.TAMANHO.clear();
        } else {
            // Rows by size are kept as they are and never become the mark.
            if (!porTamanho) marcado = agrupados.size();
            agrupados.push_back(std::move(it));
        }
        itemAnterior = numero;
    }
    itens = std::move(agrupados);
}

std::string IndicadorEmitente(const TNotaEntrada& nota) { return nota.EMITENTE_NE == "S" ? "0" : "1"; }

std::string SituacaoDocumentoEntrada(const TNotaEntrada& nota, const std::optional<TNotaPropria>& propria) {
    // A company-issued invoice ("0") with its own record found gives "02" when cancelled ("C")
    // unless it is a skipped number ("I"), and "04" on a denial status. Otherwise the stored
    // SIT_DOC_NE is used, then "06" for FINALIDADE_NFE "2", else "00".
    if (IndicadorEmitente(nota) == "0" && propria) {
        if (propria->TPNOTA_NS == "C" && propria->SITUACAO_NS != "I") return "02";
        if (StatusDenegacao(propria->CODSTATUS_NFE_NS)) return "04";
    }
    if (!nota.SIT_DOC_NE.empty()) return nota.SIT_DOC_NE;
    if (nota.FINALIDADE_NFE_NE == "2") return "06";
    return "00";
}

TTotaisItensEntrada TotaisItensEntrada(const TRegraTamanho& regra, const TParametros& p, bool ipiComoDespesa,
                                       const std::vector<TItemEntrada>& itens) {
    const TValor zero;
    TTotaisItensEntrada t;
    for (const TItemEntrada& it : itens) {
        const TValor valor = ValorItemEntrada(regra, it);
        t.mercadoria += valor;
        // Example: value 100.0000 at 2.5% gives 250 / 100 at 4+1+2=7 places, truncated, which
        // becomes 2.5000. A line with both a percentage and VR_DESCTO adds both.
        if (it.PERC_DESCTO > zero)
            // Exact at two more places, then to the nearest ten-thousandth.
            t.desconto += ParaDezMilesimos(TValor::Dividir(
                valor * it.PERC_DESCTO, TValor::Inteiro(100),
                std::min(TValor::kMaxCasas, valor.casas() + it.PERC_DESCTO.casas() + 2), Arredondamento::Truncar));
        if (it.VR_DESCTO > zero) t.desconto += ParaDezMilesimos(it.VR_DESCTO);
        // What the line's C170 carries.
        const TContribuicoesItem c = ContribuicoesItemEntrada(p, it);
        t.pis += c.VL_PIS;
        t.cofins += c.VL_COFINS;
        if (it.DESPES_EMP > zero) t.despesas += ParaDezMilesimos(it.DESPES_EMP);
        if (it.TOT_DESCTO_SUFRAMA_EMP > zero) t.suframa += ParaDezMilesimos(it.TOT_DESCTO_SUFRAMA_EMP);
        if (it.VRIPI > zero) {
            const std::string& tf = it.TIPO_FISCAL_MP;
            // With ipiComoDespesa, the IPI of a line whose TIPO_FISCAL_MP is filled and is neither
            // "06" nor "01" counts as expense. All other IPI goes to VL_IPI.
            if (ipiComoDespesa && tf != "06" && tf != "01" && !tf.empty())
                t.despesas += ParaDezMilesimos(it.VRIPI);
            else
                t.ipi += ParaDezMilesimos(it.VRIPI);
        }
    }
    // despesas and ipi stay in ten-thousandths here.
    for (TValor* v : {&t.mercadoria, &t.desconto, &t.pis, &t.cofins, &t.suframa}) *v = Arredondar(*v, 2);
    return t;
}

TValoresC100Entrada ValoresC100Entrada(const TNotaEntrada& nota, std::string_view situacao, std::string_view modelo,
                                       const TTotaisItensEntrada& t, const TParametros& p,
                                       std::string_view codInstalacao) {
    TValoresC100Entrada v;
    v.IND_EMIT = IndicadorEmitente(nota);
    v.SER = nota.SERFISC_NE;
    // When the model needs three digits, a shorter series is left-padded with zeros, so "1"
    // becomes "001".
    if (SerieComTresDigitos(modelo, v.IND_EMIT == "0", p, codInstalacao) && v.SER.size() < 3)
        v.SER.insert(0, 3 - v.SER.size(), '0');
    v.NUM_DOC = NumeroDocumentoEntrada(nota);
    v.CHV_NFE = nota.CHAVE_NFE_NE;
    // An invoice without an entry date does not count as early.
    const bool antesDe2011 = nota.ENTRADA_NE && *nota.ENTRADA_NE < DataHora{FazerDia(2011, 1, 1)};
    // The key is always cleared for "05", and for "02" or "03" only when antesDe2011 holds.
    if (((situacao == "02" || situacao == "03") && antesDe2011) || situacao == "05") v.CHV_NFE.clear();
    v.IND_PGTO = IndicadorPagamento(nota.PRAZO_NE, nota.INDPAG_XML_NE, nota.QTDE_PARC, p.DATA_INI);
    v.IND_FRT = IndicadorFrete(nota.TPFRETE_NE);
    v.VL_DESC = nota.VRDESCTO_NE + t.desconto;
    v.VL_ABAT_NT = t.suframa;
    v.VL_MERC = t.mercadoria;
    v.VL_OUT_DA = nota.VRDESPESA_NE + t.despesas;
    // For periods starting at the code's cut-off, the invoice's substituted ICMS also counts in
    // VL_OUT_DA.
    if (p.DATA_INI >= FazerDia(2016, 1, 1)) v.VL_OUT_DA += nota.VRICMSSUBST_NE;
    v.VL_IPI = t.ipi;
    v.VL_PIS = t.pis;
    v.VL_COFINS = t.cofins;
    v.semValores = SituacaoSemValores(situacao);
    return v;
}

bool GeraC170Entrada(const TItemEntrada& item, std::string_view situacao) {
    const int sinal = item.QTDE_COMERCIAL.Sinal();
    // A positive commercial quantity always gives a C170. A zero quantity gives one only for
    // situations "06" and "07", and a negative quantity never does.
    return sinal > 0 || (sinal == 0 && (situacao == "06" || situacao == "07"));
}

TValoresC170Entrada ValoresC170Entrada(const TNotaEntrada& nota, const TItemEntrada& item, const TRegraTamanho& regra,
                                       const TParametros& p) {
    TValoresC170Entrada v;
    v.DESCR_COMPL = DescricaoItemEntrada(item);
    v.VL_ITEM = Arredondar(ValorItemEntrada(regra, item), 2);
    v.VL_DESC = DescontoItemEntrada(regra, item);
    v.IND_MOV = IndicadorMovimento(item);
    // The ICMS base is written only when the line has an ICMS rate.
    v.VL_BC_ICMS = item.ALIQICMS.Zero() ? TValor{} : item.BASEICMS;
    v.CST_IPI = CstIpiEntrada(nota, item);
    v.CST_PIS = CstDoisDigitos(item.CST_PIS);
    v.CST_COFINS = CstDoisDigitos(item.CST_COFINS);
    v.contribuicoes = ContribuicoesItemEntrada(p, item);
    return v;
}

TContribuicoesItem ContribuicoesItemEntrada(const TParametros& p, const TItemEntrada& item) {
    // A line without DATA is outside the window, so its ICMS stays in the base.
    const bool janela = item.DATA && NaJanelaExclusaoIcms(p, *item.DATA);
    return ContribuicoesItem(BaseSemIcms(janela, item.VRICMS, item.BASE_PIS_COFINS), item.ALIQ_PIS, item.ALIQ_COFINS);
}

std::string NaturezaCreditoItem(const TItemEntrada& item) {
    if (!item.NAT_BC_CRED.empty()) return item.NAT_BC_CRED;
    // The stored nature wins. Otherwise the result is "02" for a raw-material entry with positive
    // MPRIMA, else "01".
    return item.entradaMP && item.MPRIMA > 0 ? "02" : "01";
}

TValor ValorItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item) {
    // Example: with no positive PRECO_TOTAL_EMP, QTDE_ENTRADA 3 at PRECO_UNIT 3.333 gives 9.999,
    // rounded to 10.00 and then 10.0000. A positive total is used instead unless the line is by
    // size.
    if (item.PRECO_TOTAL_EMP.Sinal() > 0 && !ItemPorTamanho(regra, item)) return ParaDezMilesimos(item.PRECO_TOTAL_EMP);
    return ParaDezMilesimos(Arredondar(item.QTDE_ENTRADA * item.PRECO_UNIT, 2));
}

TValor ValorBrutoItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item) {
    const TValor base = (item.PRECO_TOTAL_EMP.Sinal() > 0 && !ItemPorTamanho(regra, item))
                            ? item.PRECO_TOTAL_EMP
                            : item.QTDE_ENTRADA * item.PRECO_UNIT;
    // The gross value adds freight, IPI and expenses to the unrounded quantity x price, so
    // DescontoItemEntrada can subtract PRREAL from it.
    return ParaDezMilesimos(base + item.VRFRETE_ITEM_EMP + item.VRIPI + item.DESPES_EMP);
}

TValor DescontoItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item) {
    const TValor d = ParaDezMilesimos(ValorBrutoItemEntrada(regra, item) - item.PRREAL + item.TOT_DESCTO_SUFRAMA_EMP);
    const TValor zero = TValor::DezMilesimos(0);
    // A negative difference is never a discount.
    if (d.Sinal() < 0) return zero;
    // Rounding remainders are not discounts.
    if (d < TValor::Unidades(3, 2) && item.VR_DESCTO.Zero()) return zero;
    return d;
}

std::string DescricaoItemEntrada(const TItemEntrada& item) {
    if (!item.entradaMP) return {};
    std::string d;
    if (!item.DESCMP_FORNEC.empty()) d = LimparTexto(item.DESCMP_FORNEC);
    if (!item.INFADIC.empty()) d += " " + LimparTexto(item.INFADIC);
    d = Aparar(d);
    // Cut to 252 bytes after trimming.
    if (d.size() > 252) d.resize(252);
    return d;
}

std::string IndicadorMovimento(const TItemEntrada& item) {
    if (!item.entradaMP) return "1";
    // MOV_FISICA_EMP, when present, overrides ATUEST. "S" in whichever one decides gives "0".
    if (!item.MOV_FISICA_EMP) return item.ATUEST == "S" ? "0" : "1";
    return *item.MOV_FISICA_EMP == "S" ? "0" : "1";
}

std::string CstIpiEntrada(const TNotaEntrada& nota, const TItemEntrada& item) {
    if (!item.CST_IPI.empty()) return CstDoisDigitos(item.CST_IPI);
    const std::string& cfis = item.entradaMP ? item.CFISIPI_EMP : nota.CFISIPI_NE;
    // Without a stored CST, classification "9" gives "49" and any other value gets a leading "0",
    // so "2" gives "02".
    return (cfis == "9" ? "4" : "0") + cfis;
}

bool CfopDevolucao(const TParametros& p, const std::string& cfop) {
    const std::string& lista = p.CFOP_DEVOLUCAO;
    return Contem(lista.empty() ? kCfopsDevolucaoPadrao : lista, cfop);
}

std::string TextoC110Entrada(const TNotaEntrada& nota) {
    if (!nota.OBS_NE.empty()) return nota.OBS_NE;
    // A return of goods.
    if (nota.NATOPER_NE.size() >= 2 && nota.NATOPER_NE[1] == '2') return nota.DESC_NATOPER_NE;
    return {};
}

std::optional<TValoresC120> ValoresC120(const TDocumentoImportacao& d) {
    if (d.NUMDOC_IMPORT_EMP.empty()) return std::nullopt;
    const std::string& tipo = d.TPDOC_IMPORT_EMP;
    // "DI" gives "0", "DSI" gives "1" and any other type gives an empty indicator. No import
    // document number means no C120.
    return TValoresC120{tipo == "DI" ? "0" : tipo == "DSI" ? "1" : ""};
}

}  // namespace sped
