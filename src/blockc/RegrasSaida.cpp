/*
 * Turns an outgoing invoice and its lines, with the parameters, into the values of its C100 and
 * C170, the revenue each line feeds and whether the line goes to register 1011, leaning on the
 * shared rules of RegrasValores. The PIS and COFINS of C100 are summed from the same
 * ContribuicoesItemSaida that fills each C170, so the header and its lines agree to the cent.
 */
#include "blockc/RegrasSaida.h"

#include "app/Parametros.h"
#include "support/Texto.h"

namespace sped {

TContribuicoesItem ContribuicoesItemSaida(const TParametros& p, const TItemSaida& i) {
    // A line without DATA_SA is never in the exclusion window, so its whole PIS/COFINS base is
    // kept.
    const bool janela = i.DATA_SA && NaJanelaExclusaoIcms(p, *i.DATA_SA);
    return ContribuicoesItem(BaseSemIcms(janela, i.VRICM_SA, i.BASE_PIS_COFINS), i.ALIQ_PIS_SA, i.ALIQ_COFINS_SA);
}

TValoresC100Saida ValoresC100Saida(const TNotaSaida& n, const std::vector<TItemSaida>& itens, const TParametros& p,
                                   std::string_view codInstalacao) {
    TValoresC100Saida v;
    v.IND_OPER = n.TPNOTA_NS == "E" ? "0" : "1";
    v.IND_EMIT = n.TPNOTA_NS == "A" ? "1" : "0";
    v.propria = n.TPNOTA_NS != "A";
    v.COD_SIT = SituacaoDocumento(n.DadosSituacao(), p.CNPJ_FIL);
    v.semValores = SituacaoSemValores(v.COD_SIT);

    v.SER = n.SERFISC_NS;
    // Left-pads with zeros only when shorter: series "1" becomes "001", and a series of three or
    // more characters stays as it is.
    if (SerieComTresDigitos(n.MODELO_DOC_NS, v.propria, p, codInstalacao) && v.SER.size() < 3)
        v.SER.insert(0, 3 - v.SER.size(), '0');
    v.NUM_DOC = n.DOCTO_FISCAL_NS.empty() ? std::to_string(n.DOCTO_NS) : n.DOCTO_FISCAL_NS;
    v.CHV_NFE = n.CHAVE_NFE_NS;
    if ((v.COD_SIT == "02" || v.COD_SIT == "03") && n.EMISSAO_NS < FazerDia(2011, 1, 1)) v.CHV_NFE.clear();
    // An entry ("E") always takes its emission date; other types take the exit date only when it
    // lies in the accepted range ending at the period's last day, else DT_E_S stays empty.
    if (n.TPNOTA_NS == "E")
        v.DT_E_S = n.EMISSAO_NS;
    else if (n.DTSAIDA_NS && *n.DTSAIDA_NS >= FazerDia(2000, 1, 1) && *n.DTSAIDA_NS <= p.DATA_FIM)
        v.DT_E_S = n.DTSAIDA_NS;
    v.IND_PAGTO = IndicadorPagamento(n.PRAZO_NS, n.INDPAG_XML_NS, n.NUMPARC_NS, p.DATA_INI);
    v.IND_FRT = IndicadorFrete(n.TPFRETE_NS);

    v.VL_ABAT_NT = n.VRDESCTOSUFRAMA_NS + n.VRDESCTOPIS_NS + n.VRDESCTOCOFINS_NS;
    // The trimmed installation code picks the discount rule: one installation adds the abatements
    // into VL_DESC, all others keep the invoice's own discount.
    v.VL_DESC = Aparar(codInstalacao) == "TREVANI" ? n.VRDESCTO_NS + v.VL_ABAT_NT : n.VRDESCTO_NS;

    // Also the lines that write no C170 count.
    v.VL_PIS = v.VL_COFINS = TValor::Inteiro(0);
    for (const TItemSaida& i : itens) {
        const TContribuicoesItem c = ContribuicoesItemSaida(p, i);
        v.VL_PIS += c.VL_PIS;
        v.VL_COFINS += c.VL_COFINS;
    }
    return v;
}

bool GeraC170Saida(const TItemSaida& i, const TParametros& p) {
    return QuantidadeItem(i).Sinal() > 0 || p.GERAR_C170_SAI_QTDE_ZERO == "S";
}

TValoresC170Saida ValoresC170Saida(const TItemSaida& i, const TParametros& p) {
    TValoresC170Saida v;
    v.QTD = QuantidadeItem(i);
    v.VL_ITEM = ValorItem(i);
    v.VL_DESC = DescontoItem(i);
    v.VL_BC_ICMS = i.ALIQICM_SA.Zero() ? TValor{} : i.BICM_SA;
    v.CST_IPI = CstDoisDigitos(i.CST_IPI_SA);
    v.CST_PIS = CstDoisDigitos(i.CST_PIS_SA);
    v.CST_COFINS = CstDoisDigitos(i.CST_COFINS_SA);
    v.contribuicoes = ContribuicoesItemSaida(p, i);
    return v;
}

std::optional<TReceitaItemSaida> ReceitaItemSaida(const TNotaSaida& n, const TItemSaida& i, const TParametros& p) {
    TReceitaItemSaida r;
    r.semPis = i.ALIQ_PIS_SA.Zero();
    r.semCofins = i.ALIQ_COFINS_SA.Zero();
    // A line with either rate at zero always returns, even without Block P; only both rates filled
    // and GERAR_REG_P not "S" give nothing.
    if (!r.semPis && !r.semCofins && p.GERAR_REG_P != "S") return std::nullopt;
    // On a complementary invoice (finality "2") with a single line, ValorReceitaItem may take the
    // invoice's merchandise value when the line has no quantity and price.
    r.receita = ValorReceitaItem(i, n.FINALIDADE_NFE_NS == "2" && n.quantidadeItens == 1, n.VRMERC_NS);
    return r;
}

bool VaiParaReg1011Saida(const TItemSaida& i, const TParametros& p) {
    if (p.REG_1011_SEM_ICMS_BC_PISCOFINS != "S") return false;
    // The CFOP is searched as text inside REG_1011_CFOP_SAIDA; an empty CFOP never qualifies.
    if (i.CFOP_SA.empty() || p.REG_1011_CFOP_SAIDA.find(i.CFOP_SA) == std::string::npos) return false;
    return !i.VRICM_SA.Zero() && !(i.ALIQ_PIS_SA.Zero() && i.ALIQ_COFINS_SA.Zero());
}

}  // namespace sped
