/*
 * Writes the item lines of an outgoing invoice. For each line whose rules ask for a C170, it
 * writes that C170 with the Block 0 registers it refers to (0200, 0400, 0500), adds a 1011 row
 * when the line qualifies, and warns when the line's PIS or COFINS would reach no Block M
 * register. Then every line that has a revenue adds it to the revenues without contribution and to
 * Block P. GerarItensSaida drives these steps for each line. The item and account codes of the
 * written C170 travel in TC170Escrito, so the 1011 row and the revenue entries refer to the same
 * Block 0 registers. ValorForaDoLimiteSaida runs the same computations beforehand, each described
 * by its columns and values, and reports what does not fit.
 */
#include <fmt/format.h>

#include <optional>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/RegrasSaida.h"
#include "blockm/Acumuladores.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"
#include "support/URotinas.h"

namespace sped {
namespace {

// The codes the written C170 used, handed on so that the 1011 row and the revenue accumulators
// point at the same 0200 and 0500 as the line.
struct TC170Escrito {
    std::string codItem;
    std::string codCta;  // the account as written, referring to its 0500
};

// Registers the line's item in 0200, its nature in 0400 and its account in 0500, then writes and
// stores the C170. After that it checks the ICMS tax situation and compares the stored PIS and
// COFINS with the amounts computed from base and rate. An error from the 0200 step is reported,
// but the line is still written with the code CodItemDaLinha gives.
TC170Escrito GerarRegC170Saida(TdmPrinc& dm, TExecucao& run, const TNotaSaida& n, const TItemSaida& i) {
    const std::string numero = std::to_string(n.DOCTO_NS);
    const std::string item = std::to_string(i.ITEM_SA);

    TEntrada0200 e;
    e.codItemProposto = i.PROD_SA;
    e.produto = i.COD_PROD_SA;
    e.idProdItemEstoque = i.ID_PROD_ITEM_ESTOQUE_SA;
    e.descricaoProposta = i.DESC_SA;
    e.rotulo = "NS " + numero;
    e.unidadeLinha = i.UN_SA;
    e.tamanho = i.TAMANHO_SA;
    e.cor = i.COR_MPRIMA_SA;
    e.mprima = i.COD_MPRIMA_SA;
    e.padroniz = i.COD_PADRON_SA;
    TResultado0200 r = GerarReg0200(dm, run, e);
    const std::string& codItem = r.CodItemDaLinha();
    if (r.erro)
        dm.AdicionarErro("C170", *r.erro + " - NF saída num. " + numero + ", Item " + item, "COD_ITEM", *r.erro);
    // ContaDoCfop writes into conta from the line's CFOP; here it starts from the 0200 step's
    // account, while lines without a C170 start it empty.
    std::string conta = r.codConta;
    ContaDoCfop(dm.caches, run.parametros, i.CFOP_SA, conta);

    // Quantity, value, discount, ICMS base, the tax situations and the PIS/COFINS amounts come
    // from these computed figures. ICMS, ST and IPI amounts and the rates are written from the
    // stored line.
    const TValoresC170Saida v = ValoresC170Saida(i, run.parametros);
    const TContribuicoesItem& pc = v.contribuicoes;

    // Block 0's nature of the operation, then its account, as the line refers to them.
    const std::string codNat = GerarReg0400(dm, run, n.NATOPER_NS, "NFS " + numero);
    std::string codCta = GerarReg0500(dm, run, conta, DescricaoNotaSaida(n));

    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    // The layout version follows the period's end date, so the field list matches the file being
    // produced.
    TNovoRegistro c170 = leiaute.Novo("C170", leiaute.VersaoDoPeriodo(run.parametros.DATA_FIM));
    // The PIS and COFINS rates are written at two places, as Block M reads them back.
    c170.TextoInteiro("NUM_ITEM", item)
        .TextoInteiro("COD_ITEM", codItem)
        .TextoInteiro("DESCR_COMPL", TruncaTexto(i.INFAD_SA, 254))
        .Valor("QTD", v.QTD)
        .TextoInteiro("UNID", i.UN_SA)
        .Valor("VL_ITEM", v.VL_ITEM)
        .Valor("VL_DESC", v.VL_DESC)
        .TextoInteiro("IND_MOV", "0")
        .TextoInteiro("CST_ICMS", i.CST_SA)
        .TextoInteiro("CFOP", i.CFOP_SA)
        .TextoInteiro("COD_NAT", codNat)
        .Valor("VL_BC_ICMS", v.VL_BC_ICMS)
        .Valor("ALIQ_ICMS", i.ALIQICM_SA)
        .Valor("VL_ICMS", i.VRICM_SA)
        .Valor("VL_BC_ICMS_ST", i.BASE_ICMS_SUBST_SA)
        .Valor("ALIQ_ST", i.ALIQ_ICMS_SUBST_SA)
        .Valor("VL_ICMS_ST", i.VALOR_ICMS_SUBST)
        .TextoInteiro("IND_APUR", "0")
        .TextoInteiro("CST_IPI", v.CST_IPI)
        .TextoInteiro("COD_ENQ", i.CODTRIB_IPI_SA)
        .Valor("VL_BC_IPI", i.BASECALCIPI_SA)
        .Valor("ALIQ_IPI", i.ALIQIPI_SA)
        .Valor("VL_IPI", i.VRIPI)
        .TextoInteiro("CST_PIS", v.CST_PIS)
        .Valor("VL_BC_PIS", pc.VL_BC_PIS)
        .ValorCasas("ALIQ_PIS", i.ALIQ_PIS_SA, 2)
        .Valor("VL_PIS", pc.VL_PIS)
        .TextoInteiro("CST_COFINS", v.CST_COFINS)
        .Valor("VL_BC_COFINS", pc.VL_BC_COFINS)
        .ValorCasas("ALIQ_COFINS", i.ALIQ_COFINS_SA, 2)
        .Valor("VL_COFINS", pc.VL_COFINS)
        .TextoInteiro("COD_CTA", codCta);
    const TRegistroEFD& reg = c170;
    // The run hands every stored C170 to Block M's contribution lines.
    ConferirRegistroDocumento(dm, run.parametros, reg, DescricaoNotaSaida(n) + ", item " + item, {"CST_ICMS"});
    run.Gravar(reg);

    // A CST of ICMS must have exactly three characters after trimming. For example, "000" passes,
    // while "00" or an empty CST is reported; the C170 already stored stays in the file.
    if (Aparar(i.CST_SA).size() != 3)
        dm.AdicionarErro("C170", "CST de ICMS do item " + item + " da NF saída num. " + numero + " inválido.",
                         "CST_ICMS", i.CST_SA);
    const std::string onde = "do item " + item + " da NF saída num. " + numero;
    // Each tax gets the stored amount beside the computed amount, base and rate, and any
    // difference is reported under this line's description.
    ConferirContribuicao(dm, "C170", "PIS", onde, i.VALOR_PIS_SA, pc.VL_PIS, pc.VL_BC_PIS, i.ALIQ_PIS_SA);
    ConferirContribuicao(dm, "C170", "COFINS", onde, i.VALOR_COFINS_SA, pc.VL_COFINS, pc.VL_BC_COFINS,
                         i.ALIQ_COFINS_SA);
    return {codItem, std::move(codCta)};
}

// A line whose ICMS left the PIS/COFINS base under the judicial process of
// register 1010.
void AcumularReg1011Saida(TExecucao& run, const TNotaSaida& n, const TItemSaida& i, const TC170Escrito& c170) {
    const TParametros& p = run.parametros;
    // Lines that VaiParaReg1011Saida turns down get no row. The others take their amounts from the
    // stored line, not from the C170's computed figures.
    if (!VaiParaReg1011Saida(i, p)) return;
    TReg1011 r;
    r.REG_REF = "C170";
    r.CHAVE_NFE = n.CHAVE_NFE_NS;
    r.COD_PART = n.codPart;
    r.COD_ITEM = c170.codItem;
    // DT_OPER is the period's last day, not the invoice's date.
    r.DT_OPER = FazerDataHora(p.DATA_FIM);
    r.VL_OPER = ValorItem(i);
    r.CST_PIS = CstDoisDigitos(i.CST_PIS_SA);
    r.VL_BC_PIS = i.BASE_PIS_COFINS;
    r.ALIQ_PIS = i.ALIQ_PIS_SA;
    r.VL_PIS = i.VALOR_PIS_SA;
    r.CST_COFINS = CstDoisDigitos(i.CST_COFINS_SA);
    r.VL_BC_COFINS = i.PRREAL;
    r.ALIQ_COFINS = i.ALIQ_COFINS_SA;
    r.VL_COFINS = i.VALOR_COFINS_SA;
    // The account as its C170 wrote it, so that it refers to the same 0500.
    r.COD_CTA = c170.codCta;
    SuspenderIcms1011(r, i.VRICM_SA);
    // Only collected in the run's Block 1 list; nothing is written here.
    run.bloco1.cdsReg1011.push_back(std::move(r));
}

// No amount of a written line leaves the file unannounced: its PIS (COFINS)
// goes to a contribution line (M210/M610, tax situations 01 to 05) or, with a
// zero rate, to the revenues without contribution (M400/M800). A line that
// neither takes has its amount out of the assessment, and that is reported.
void AvisarValorSemRegistroNoBlocoM(TdmPrinc& dm, const TParametros& p, const TNotaSaida& n, const TItemSaida& i) {
    const TContribuicoesItem pc = ContribuicoesItemSaida(p, i);
    auto conferir = [&](const char* tributo, const char* campo, const std::string& cst, TValor aliq, TValor valor,
                        const char* contribuicao, const char* semContribuicao) {
        // No warning is given in three cases: the rate is zero, the computed amount is not above
        // zero, or CstComContribuicao accepts the CST. For example, CST 08 at a 1.65 rate with
        // 16.50 of PIS is reported, while CST 01 with the same figures is not.
        if (aliq.Zero() || !(valor > TValor{}) || TAcumuladoresM::CstComContribuicao(cst)) return;
        dm.AdicionarErro("C170", fmt::format("{}, item {}: {} \"{}\" com {} de {} e alíquota {}: nenhum registro do "
                                             "bloco M toma esse valor ({} toma os CST 01 a 05, {} as receitas sem "
                                             "alíquota); ele fica fora da apuração.",
                                             DescricaoNotaSaida(n), i.ITEM_SA, campo, cst, tributo, Valor2(valor),
                                             Valor2(aliq), contribuicao, semContribuicao));
    };
    conferir("PIS", "CST_PIS", CstDoisDigitos(i.CST_PIS_SA), i.ALIQ_PIS_SA, pc.VL_PIS, "M210", "M400");
    conferir("COFINS", "CST_COFINS", CstDoisDigitos(i.CST_COFINS_SA), i.ALIQ_COFINS_SA, pc.VL_COFINS, "M610", "M800");
}

}  // namespace

// Runs, for the invoice's discounts and for each line, the computations the writing steps use.
// Each one runs inside conferir with a label naming its columns and their values. The results
// themselves are discarded; what conferir records about the computations is the answer.
std::optional<std::string> ValorForaDoLimiteSaida(const TParametros& p, const TNotaSaida& n,
                                                  const std::vector<TItemSaida>& itens) {
    // Each value is printed with its own number of decimals, so the message shows it as stored.
    auto v = [](TValor x) { return x.Formatar(x.casas()); };
    TConferenciaValores conferir;
    conferir(
        fmt::format("NOTASAI.VRDESCTOSUFRAMA_NS + VRDESCTOPIS_NS + VRDESCTOCOFINS_NS + VRDESCTO_NS ({} + {} + {} + {})",
                    v(n.VRDESCTOSUFRAMA_NS), v(n.VRDESCTOPIS_NS), v(n.VRDESCTOCOFINS_NS), v(n.VRDESCTO_NS)),
        [&] { (void)(n.VRDESCTOSUFRAMA_NS + n.VRDESCTOPIS_NS + n.VRDESCTOCOFINS_NS + n.VRDESCTO_NS); });
    TValor pisNota, cofinsNota;
    for (const TItemSaida& i : itens) {
        const std::string item = fmt::format("do item {}", i.ITEM_SA);
        const char* qtde = i.QTDE_REAL.Sinal() > 0 ? "QTDE_REAL_SA" : "QTDE_SA";
        conferir(fmt::format("ITENSNS.{} × PRECO_SA {} ({} × {})", qtde, item, v(QuantidadeItem(i)), v(i.PRECO)),
                 [&] { (void)ValorItem(i); });
        conferir(
            fmt::format("ITENSNS.VRDESCTO_SA + VRDESCTO_SUFRAMA_SA + VRDESCTO_SUF_PIS_SA + VRDESCTO_SUF_COFINS_SA {}",
                        item),
            [&] { (void)DescontoItem(i); });
        // A line without a date counts as outside the ICMS exclusion window.
        const bool janela = i.DATA_SA && NaJanelaExclusaoIcms(p, *i.DATA_SA);
        // Filled by the check that follows and then printed in the next check's label, so that
        // label shows the base without ICMS. It stays zero if that computation does not complete.
        TValor base;
        conferir(
            fmt::format("ITENSNS.BASE_PIS_COFINS - VRICM_SA {} ({} - {})", item, v(i.BASE_PIS_COFINS), v(i.VRICM_SA)),
            [&] { base = BaseSemIcms(janela, i.VRICM_SA, i.BASE_PIS_COFINS); });
        conferir(fmt::format("ITENSNS.BASE_PIS_COFINS × ALIQ_PIS_SA / ALIQ_COFINS_SA {} ({} × {} / {})", item, v(base),
                             v(i.ALIQ_PIS_SA), v(i.ALIQ_COFINS_SA)),
                 [&] {
                     const TContribuicoesItem pc = ContribuicoesItemSaida(p, i);
                     pisNota += pc.VL_PIS;
                     cofinsNota += pc.VL_COFINS;
                 });
        conferir(fmt::format("ITENSNS: receita {} (valor, frete, seguro, despesas, IPI e descontos)", item),
                 [&] { (void)ValorReceitaItem(i, n.FINALIDADE_NFE_NS == "2" && itens.size() == 1, n.VRMERC_NS); });
    }
    return conferir.problema();
}

// The C170 comes first because its item and account codes feed the 1011 row and the revenue
// without contribution, so both refer to Block 0 registers that already exist.
void GerarItensSaida(TdmPrinc& dm, TExecucao& run, const TNotaSaida& n, const TItemSaida& i) {
    const TParametros& p = run.parametros;
    TAcumuladoresM& acum = run.blocoM;
    std::optional<TC170Escrito> c170;
    if (GeraC170Saida(i, p)) {
        c170 = GerarRegC170Saida(dm, run, n, i);
        AcumularReg1011Saida(run, n, i, *c170);
        AvisarValorSemRegistroNoBlocoM(dm, p, n, i);
    }
    // The revenue of every line of an accepted invoice, with or without C170.
    const std::optional<TReceitaItemSaida> r = ReceitaItemSaida(n, i, p);
    // A line without a revenue adds nothing to Block M or Block P.
    if (!r) return;
    const bool semPis = r->semPis, semCofins = r->semCofins;
    const TValor& receita = r->receita;
    const std::string numero = std::to_string(n.DOCTO_NS);
    if (semPis || semCofins) {
        // The account of the line's C170; a line without C170 (no quantity)
        // takes its operation's account, as the item is not described.
        std::string codCta;
        if (c170) {
            codCta = c170->codCta;
        } else {
            std::string conta;
            ContaDoCfop(dm.caches, p, i.CFOP_SA, conta);
            codCta = GerarReg0500(dm, run, conta, "NFS " + numero);
        }
        // 'P' and 'C' tell the accumulator which contribution it is. A line without both gets two
        // entries with the same revenue and account.
        if (semPis)
            acum.AcumularReceitaSemContribuicao(dm.cdsErros, numero, 'P', i.CST_PIS_SA, i.COD_NAT_RECEITA_PIS,
                                                i.DESC_NAT_RECEITA_PIS, receita, codCta);
        if (semCofins)
            acum.AcumularReceitaSemContribuicao(dm.cdsErros, numero, 'C', i.CST_COFINS_SA, i.COD_NAT_RECEITA_COFINS,
                                                i.DESC_NAT_RECEITA_COFINS, receita, codCta);
    }
    // Block P is fed only when the parameter is exactly "S". Lines whose CFOP gives no revenue are
    // still passed on, with cfopGeraReceita telling the accumulator so.
    if (p.GERAR_REG_P == "S") {
        TItemBlocoP b;
        b.cfopGeraReceita = CfopGeraReceita(dm.caches, i.CFOP_SA);
        b.ATIV_ECON_CONTPREV_PR = i.ATIV_ECON_CONTPREV_PR;
        b.ALIQ_CONTPREV = i.ALIQ_CONTPREV;
        b.DOCTO_NS = numero;
        b.ITEM_SA = std::to_string(i.ITEM_SA);
        b.PROD_SA = i.PROD_SA;
        b.receita = receita;
        acum.AcumularItemBlocoP(dm.cdsErros, b);
    }
}

}  // namespace sped
