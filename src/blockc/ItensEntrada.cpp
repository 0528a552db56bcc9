#include "blockc/ItensEntrada.h"
#include "blockc/NotasEntrada.h"

#include <span>
#include <variant>

#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/RegrasDocumento.h"
#include "blockm/Acumuladores.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "support/URotinas.h"

namespace sped {
namespace {

// The columns of both sources are read in the order of their select lists.
constexpr const char* kSqlEntMP =
    "select 'ENTRADAMP' as NOME_TABELA, EMP.ITEM_EMP as ITEM, EMP.DATA_EMP as DATA, EMP.MPRIMA_EMP as MPRIMA, "
    "EMP.COR_EMP as COR,\n"
    "       EMP.TAMANHO_EMP as TAMANHO, EMP.PROD_EMP as PROD, EMP.PADRON_EMP as PADRON,\n"
    "       EMP.QTDE_COMERCIAL_EMP as QTDE_COMERCIAL, EMP.QTDE_EMP as QTDE_ENTRADA,\n"
    "       coalesce(EMP.BASE_CALC_PIS_COFINS_EMP, EMP.PRREAL_EMP) as BASE_PIS_COFINS, EMP.PRREAL_EMP as PRREAL,\n"
    "       EMP.PRECO_EMP as PRECO_UNIT, EMP.CST_EMP as CST, EMP.CFOP_EMP as CFOP, EMP.BICM_EMP as BASEICMS,\n"
    "       EMP.ALIQICM_EMP as ALIQICMS, EMP.VRICM_EMP as VRICMS, EMP.CST_IPI_EMP as CST_IPI, EMP.CST_PIS_EMP as "
    "CST_PIS,\n"
    "       EMP.CST_COFINS_EMP as CST_COFINS, EMP.BASEIPI_EMP as BASEIPI, EMP.ALIQIPI_EMP as ALIQIPI, EMP.VRIPI_EMP "
    "as VRIPI,\n"
    "       EMP.ALIQ_PIS_EMP as ALIQ_PIS, EMP.ALIQ_COFINS_EMP as ALIQ_COFINS, EMP.VALOR_PIS_EMP as VALOR_PIS,\n"
    "       EMP.VALOR_COFINS_EMP as VALOR_COFINS, EMP.UN_COMERCIAL_EMP as UN, EMP.CFISIPI_EMP,\n"
    "       EMP.ALIQICMS_ST_EMP as ALIQICMS_ST, EMP.BASECALC_ST_EMP as BASECALC_ST, EMP.VRICMS_ST_EMP as VRICMS_ST,\n"
    "       EMP.PERC_DESCTO_EMP as PERC_DESCTO, EMP.VRDESCTO_EMP as VR_DESCTO, EMP.ATUEST_EMP as ATUEST,\n"
    "       EMP.INFADIC_EMP as INFADIC, EMP.NAT_BC_CRED_EMP as NAT_BC_CRED,\n"
    "       (select DESC_TA from TABELA where NUM_TA='17' and COD_TA=EMP.CFOP_EMP) as NATOPER,\n"
    "       MF.DESCMP_MF as DESCMP_FORNEC, MP.TIPO_FISCAL_MP, PR.GRUPO_PR, EMP.CFISICM_EMP, EMP.DESPES_EMP,\n"
    "       EMP.TOT_DESCTO_SUFRAMA_EMP, EMP.VRFRETE_ITEM_EMP, EMP.PRECO_TOTAL_EMP, EMP.CODBARRAS_EMP as CODBARRAS,\n"
    "       EMP.MOV_FISICA_EMP, EMP.FILIAL_DEVOL_EMP as FILIAL_DEVOL, EMP.NF_DEVOL_EMP as NF_DEVOL,\n"
    "       EMP.SERIE_DEVOL_EMP as SERIE_DEVOL, EMP.ITEM_DEVOL_EMP as ITEM_DEVOL, EMP.ID_PROD_ITEM_ESTOQUE_EMP\n"
    "from ENTRADAMP EMP\n"
    "left join MPRIMA MP on MP.COD_MP = EMP.MPRIMA_EMP\n"
    "left join PRODUTO PR on PR.COD_PR = EMP.PROD_EMP\n"
    "left join MPRIMA_FORNEC MF on MF.FORNEC_MF = EMP.FORNEC_EMP and MF.MPRIMA_MF = EMP.MPRIMA_EMP\n"
    "where EMP.FILIAL_EMP=:FIL\n"
    "and EMP.FORNEC_EMP=:FORNEC\n"
    "and EMP.DOCTO_EMP=:DOC\n"
    "and EMP.SERIE_EMP=:SER\n"
    "order by ITEM_EMP, TAMANHO_EMP";

constexpr const char* kSqlEntProd =
    "select 'ENTRADAPROD' as NOME_TABELA, EP.ITEM_EP as ITEM, EP.PROD_EP as PROD, EP.PADRONIZ_EP as PADRON,\n"
    "       sum(EP.QTDE_EP) as QTDE_COMERCIAL, sum(EP.QTDE_EP) as QTDE_ENTRADA, sum(EP.PRREAL_EP) as PRREAL,\n"
    "       max(EP.PRECO_EP) as PRECO_UNIT, EP.CST_EP as CST, EP.CFOP_EP as CFOP, sum(EP.BICM_EP) as BASEICMS,\n"
    "       max(EP.ALIQICM_EP) as ALIQICMS, sum(EP.VRICM_EP) as VRICMS, EP.CST_IPI_EP as CST_IPI, EP.CST_PIS_EP as "
    "CST_PIS,\n"
    "       EP.CST_COFINS_EP as CST_COFINS, sum(EP.BASEIPI_EP) as BASEIPI, max(EP.ALIQIPI_EP) as ALIQIPI,\n"
    "       sum(EP.VRIPI_EP) as VRIPI, max(EP.ALIQ_PIS_EP) as ALIQ_PIS, max(EP.ALIQ_COFINS_EP) as ALIQ_COFINS,\n"
    "       sum(EP.VALOR_PIS_EP) as VALOR_PIS, sum(EP.VALOR_COFINS_EP) as VALOR_COFINS,\n"
    "       max(EP.PERC_DESCTO_EP) as PERC_DESCTO, PR.UN_PR as UN,\n"
    "       (select DESC_TA from TABELA where NUM_TA='17' and COD_TA=EP.CFOP_EP) as NATOPER\n"
    "from ENTRADAPROD EP\n"
    "left join PRODUTO PR on PR.COD_PR = EP.PROD_EP\n"
    "where EP.FILIAL_EP=:FIL\n"
    "and EP.FORNEC_EP=:FORNEC\n"
    "and EP.DOCTO_EP=:DOC\n"
    "and EP.SERIE_EP=:SER\n"
    "group by EP.ITEM_EP, EP.PROD_EP, EP.PADRONIZ_EP, EP.CST_EP, EP.CST_IPI_EP, EP.CST_PIS_EP, EP.CST_COFINS_EP, "
    "EP.CFOP_EP, PR.UN_PR\n"
    "order by EP.ITEM_EP";

constexpr const char* kSqlDescProdNFSaida =
    "SELECT I.PROD_SA, I.DESC_SA\n"
    "FROM ITENSNS I\n"
    "WHERE FILIAL_SA = :FILIAL\n"
    "AND DOCTO_SA = :DOCTO\n"
    "AND SERIE_SA = :SERIE\n"
    "AND ITEM_SA = :ITEM";

constexpr const char* kCfopsDevolucaoPadrao = "1201-1202-1203-2201-2202-2203-1553-2553";

// A column of an item source and the field it fills: text, whole number,
// exact amount, date, or text that stays unset when NULL.
struct TColunaItem {
    using Campo = std::variant<std::string TItemEntrada::*, std::int64_t TItemEntrada::*, TValor TItemEntrada::*,
                               std::optional<Dia> TItemEntrada::*, std::optional<std::string> TItemEntrada::*>;
    const char* nome;
    Campo campo;
};

// The columns both sources select.
constexpr TColunaItem kColunasComuns[] = {
    {"ITEM", &TItemEntrada::ITEM},
    {"PROD", &TItemEntrada::PROD},
    {"PADRON", &TItemEntrada::PADRON},
    {"QTDE_COMERCIAL", &TItemEntrada::QTDE_COMERCIAL},
    {"QTDE_ENTRADA", &TItemEntrada::QTDE_ENTRADA},
    {"PRREAL", &TItemEntrada::PRREAL},
    {"PRECO_UNIT", &TItemEntrada::PRECO_UNIT},
    {"CST", &TItemEntrada::CST},
    {"CFOP", &TItemEntrada::CFOP},
    {"BASEICMS", &TItemEntrada::BASEICMS},
    {"ALIQICMS", &TItemEntrada::ALIQICMS},
    {"VRICMS", &TItemEntrada::VRICMS},
    {"CST_IPI", &TItemEntrada::CST_IPI},
    {"CST_PIS", &TItemEntrada::CST_PIS},
    {"CST_COFINS", &TItemEntrada::CST_COFINS},
    {"BASEIPI", &TItemEntrada::BASEIPI},
    {"ALIQIPI", &TItemEntrada::ALIQIPI},
    {"VRIPI", &TItemEntrada::VRIPI},
    {"ALIQ_PIS", &TItemEntrada::ALIQ_PIS},
    {"ALIQ_COFINS", &TItemEntrada::ALIQ_COFINS},
    {"VALOR_PIS", &TItemEntrada::VALOR_PIS},
    {"VALOR_COFINS", &TItemEntrada::VALOR_COFINS},
    {"PERC_DESCTO", &TItemEntrada::PERC_DESCTO},
    {"UN", &TItemEntrada::UN},
    {"NATOPER", &TItemEntrada::NATOPER},
};

// The columns only ENTRADAMP has.
constexpr TColunaItem kColunasEntradaMP[] = {
    {"DATA", &TItemEntrada::DATA},
    {"MPRIMA", &TItemEntrada::MPRIMA},
    {"COR", &TItemEntrada::COR},
    {"TAMANHO", &TItemEntrada::TAMANHO},
    {"BASE_PIS_COFINS", &TItemEntrada::BASE_PIS_COFINS},
    {"CFISIPI_EMP", &TItemEntrada::CFISIPI_EMP},
    {"VR_DESCTO", &TItemEntrada::VR_DESCTO},
    {"ATUEST", &TItemEntrada::ATUEST},
    {"INFADIC", &TItemEntrada::INFADIC},
    {"NAT_BC_CRED", &TItemEntrada::NAT_BC_CRED},
    {"DESCMP_FORNEC", &TItemEntrada::DESCMP_FORNEC},
    {"TIPO_FISCAL_MP", &TItemEntrada::TIPO_FISCAL_MP},
    {"GRUPO_PR", &TItemEntrada::GRUPO_PR},
    {"DESPES_EMP", &TItemEntrada::DESPES_EMP},
    {"TOT_DESCTO_SUFRAMA_EMP", &TItemEntrada::TOT_DESCTO_SUFRAMA_EMP},
    {"VRFRETE_ITEM_EMP", &TItemEntrada::VRFRETE_ITEM_EMP},
    {"PRECO_TOTAL_EMP", &TItemEntrada::PRECO_TOTAL_EMP},
    {"CODBARRAS", &TItemEntrada::CODBARRAS},
    {"MOV_FISICA_EMP", &TItemEntrada::MOV_FISICA_EMP},
    {"FILIAL_DEVOL", &TItemEntrada::FILIAL_DEVOL},
    {"NF_DEVOL", &TItemEntrada::NF_DEVOL},
    {"SERIE_DEVOL", &TItemEntrada::SERIE_DEVOL},
    {"ITEM_DEVOL", &TItemEntrada::ITEM_DEVOL},
    {"ID_PROD_ITEM_ESTOQUE_EMP", &TItemEntrada::ID_PROD_ITEM_ESTOQUE_EMP},
};

// A table of incoming lines: its statement and the columns it has beyond
// the common ones.
struct TFonteItens {
    const char* sql;
    bool entradaMP;
    std::span<const TColunaItem> proprias;
};
constexpr TFonteItens kFonteEntradaMP{kSqlEntMP, true, kColunasEntradaMP};
constexpr TFonteItens kFonteEntradaProd{kSqlEntProd, false, {}};

void LerColuna(TLeitorColunas& l, const TColunaItem& coluna, TItemEntrada& it) {
    struct Visitante {
        TLeitorColunas& l;
        TItemEntrada& it;
        const char* nome;
        void operator()(std::string TItemEntrada::*campo) const { it.*campo = l.Texto(nome); }
        void operator()(std::int64_t TItemEntrada::*campo) const { it.*campo = l.Inteiro(nome); }
        void operator()(TValor TItemEntrada::*campo) const { it.*campo = l.Exato(nome); }
        void operator()(std::optional<Dia> TItemEntrada::*campo) const { it.*campo = l.Data(nome); }
        void operator()(std::optional<std::string> TItemEntrada::*campo) const {
            if (!l.Nulo(nome)) it.*campo = l.Texto(nome);
        }
    };
    std::visit(Visitante{l, it, coluna.nome}, coluna.campo);
}

// One line of the source. A grouped product line leaves empty or zero what
// its table does not have; its PIS/COFINS base is the net value and its date
// the invoice's entry.
TItemEntrada LerItemEntrada(const TFonteItens& fonte, TLeitorColunas& l, std::optional<Dia> entrada) {
    TItemEntrada it;
    it.entradaMP = fonte.entradaMP;
    for (const TColunaItem& coluna : kColunasComuns) LerColuna(l, coluna, it);
    for (const TColunaItem& coluna : fonte.proprias) LerColuna(l, coluna, it);
    if (!fonte.entradaMP) {
        it.DATA = entrada;
        it.BASE_PIS_COFINS = it.PRREAL;
    }
    return it;
}

std::vector<TItemEntrada> LerItens(TdmPrinc& dm, const TFonteItens& fonte, const TNotaEntrada& nota) {
    db::Statement& st = dm.Consulta(fonte.sql);
    st.set("FIL", nota.FILIAL_NE).set("FORNEC", nota.FORNEC_NE).set("DOC", nota.DOCTO_NE).set("SER", nota.SERIE_NE);
    auto c = st.open(dm.Leitura());
    std::optional<Dia> entrada;
    if (nota.ENTRADA_NE) entrada = std::chrono::floor<std::chrono::days>(*nota.ENTRADA_NE);
    std::vector<TItemEntrada> itens;
    TLeitorColunas l(c, fonte.entradaMP ? "ENTRADAMP" : "ENTRADAPROD", {"ITEM"});
    l.Contexto(
        fmt::format("NF entrada num. {} série {} fornecedor {}", nota.DOCTO_NE, Aparar(nota.SERIE_NE), nota.FORNEC_NE));
    while (c.next()) itens.push_back(LerItemEntrada(fonte, l, entrada));
    return itens;
}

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
        const std::string& grupoDevol = dm.cdsParams.GRUPO_PROD_DEVOL;
        if (grupoDevol.empty() || grupoDevol != item.GRUPO_PR) {
            if (item.ITEM_DEVOL > 0 && CfopDevolucao(dm, item.CFOP))
                n = item.ITEM_DEVOL;
            else if (nota.EMITENTE_NE == "S")
                n = item.ITEM;
        }
        // Without a sold item or a referenced invoice the search finds nothing.
        if (n > 0 && item.NF_DEVOL != 0) {
            db::Statement& st = dm.Consulta(kSqlDescProdNFSaida);
            st.set("FILIAL", item.FILIAL_DEVOL)
                .set("DOCTO", item.NF_DEVOL)
                .set("SERIE", item.SERIE_DEVOL)
                .set("ITEM", n);
            auto c = st.open(dm.Leitura());
            if (c.next()) {
                e.codItemProposto = Texto(c, "PROD_SA");
                e.descricaoProposta = Texto(c, "DESC_SA");
            }
        }
        if (e.codItemProposto.empty())
            e.codItemProposto = CodigoFaturamento(dm, run, item.PROD, item.PADRON, item.CODBARRAS, item.TAMANHO);
        e.produto = item.PROD;
        e.padroniz = item.PADRON;
    } else {
        e.cor = item.COR;
        e.mprima = item.MPRIMA;
    }
    TResultado0200 r = GerarReg0200(dm, run, e);
    ContaDoCfop(dm.caches, dm.cdsParams, item.CFOP, r.codConta);
    return {r.CodItemDaLinha(), std::move(r.codConta), {}, std::move(r.erro)};
}

void AcumularReg1011Entrada(TdmPrinc& dm, TExecucao& run, const TDocumentoEntrada& doc, const TItemEntrada& item,
                            const TItemResolvido& resolvido) {
    const TParametros& p = dm.cdsParams;
    if (!Contem(p.REG_1011_CFOP_ENTRADA, item.CFOP) || item.VRICMS.Zero() ||
        (item.ALIQ_PIS.Zero() && item.ALIQ_COFINS.Zero()))
        return;
    TReg1011 r;
    r.REG_REF = "C170";
    r.CHAVE_NFE = doc.nota.CHAVE_NFE_NE;
    r.COD_PART = doc.codPart;
    r.COD_ITEM = resolvido.codItem;
    r.DT_OPER = FazerDataHora(p.DATA_FIM);
    r.VL_OPER = Arredondar(ValorItemEntrada(RegraTamanho(dm), item), 2);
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
    if (acum.CodCred(cstPis, false).empty() && acum.CodCred(cstCofins, false).empty()) return;
    const std::string natureza = NaturezaCreditoItem(item);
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
    const TContribuicoesItem pc = ContribuicoesItemEntrada(dm.cdsParams, item);
    const bool importacao = item.CFOP.starts_with("3");
    acum.AcumularCredito('P', natureza, cstPis, item.ALIQ_PIS, pc.VL_BC_PIS, importacao);
    acum.AcumularCredito('C', natureza, cstCofins, item.ALIQ_COFINS, pc.VL_BC_COFINS, importacao);
}

TItemResolvido GravarC170(TdmPrinc& dm, TExecucao& run, TDocumentoEntrada& doc, const TItemEntrada& item) {
    const TNotaEntrada& nota = doc.nota;
    const TRegraTamanho regra = RegraTamanho(dm);
    const std::string numItem = Num3(++doc.contadorC170);
    const std::string docto = std::to_string(nota.DOCTO_NE);

    TItemResolvido resolvido = ResolverItemEntrada(dm, run, doc, item);
    if (resolvido.erro)
        dm.AdicionarErro("C170", *resolvido.erro + " - NF entrada num. " + docto + ", Item " + numItem, "COD_ITEM",
                         *resolvido.erro);

    const TContribuicoesItem pc = ContribuicoesItemEntrada(dm.cdsParams, item);
    const TValor zero;

    TRegistroEFD reg;
    reg.entradas().reserve(37);
    AtribuirValor(reg, "REG", "C170");
    AtribuirValor(reg, "NUM_ITEM", numItem);
    AtribuirValor(reg, "COD_ITEM", resolvido.codItem);
    AtribuirValor(reg, "DESCR_COMPL", DescricaoItemEntrada(item));
    AtribuirValor(reg, "QTD", item.QTDE_COMERCIAL.Formatar(5));
    AtribuirValor(reg, "UNID", item.UN);
    AtribuirValor(reg, "VL_ITEM", Arredondar(ValorItemEntrada(regra, item), 2).Formatar(2));
    AtribuirValor(reg, "VL_DESC", DescontoItemEntrada(regra, item).Formatar(2));
    AtribuirValor(reg, "IND_MOV", IndicadorMovimento(item));
    AtribuirValor(reg, "CST_ICMS", item.CST);
    AtribuirValor(reg, "CFOP", item.CFOP);
    AtribuirValor(reg, "COD_NAT", GerarReg0400(dm, run, NaturezaItemEntrada(dm, nota, item), "NFE " + docto));
    AtribuirValor(reg, "VL_BC_ICMS", (item.ALIQICMS.Zero() ? zero : item.BASEICMS).Formatar(2));
    AtribuirValor(reg, "ALIQ_ICMS", item.ALIQICMS.Formatar(2));
    AtribuirValor(reg, "VL_ICMS", item.VRICMS.Formatar(2));
    AtribuirValor(reg, "VL_BC_ICMS_ST", zero.Formatar(2));
    AtribuirValor(reg, "ALIQ_ST", zero.Formatar(2));
    AtribuirValor(reg, "VL_ICMS_ST", zero.Formatar(2));
    AtribuirValor(reg, "IND_APUR", "0");
    AtribuirValor(reg, "CST_IPI", CstIpiEntrada(nota, item));
    AtribuirValor(reg, "COD_ENQ", "");
    AtribuirValor(reg, "VL_BC_IPI", item.BASEIPI.Formatar(2));
    AtribuirValor(reg, "ALIQ_IPI", item.ALIQIPI.Formatar(2));
    AtribuirValor(reg, "VL_IPI", item.VRIPI.Formatar(2));
    AtribuirValor(reg, "CST_PIS", CstDoisDigitos(item.CST_PIS));
    AtribuirValor(reg, "VL_BC_PIS", pc.VL_BC_PIS.Formatar(2));
    AtribuirValor(reg, "ALIQ_PIS", item.ALIQ_PIS.Formatar(2));
    AtribuirValor(reg, "QUANT_BC_PIS", "");
    AtribuirValor(reg, "ALIQ_PIS_R", "");
    AtribuirValor(reg, "VL_PIS", pc.VL_PIS.Formatar(2));
    AtribuirValor(reg, "CST_COFINS", CstDoisDigitos(item.CST_COFINS));
    AtribuirValor(reg, "VL_BC_COFINS", pc.VL_BC_COFINS.Formatar(2));
    AtribuirValor(reg, "ALIQ_COFINS", item.ALIQ_COFINS.Formatar(2));
    AtribuirValor(reg, "QUANT_BC_COFINS", "");
    AtribuirValor(reg, "ALIQ_COFINS_R", "");
    AtribuirValor(reg, "VL_COFINS", pc.VL_COFINS.Formatar(2));
    resolvido.codCta = GerarReg0500(dm, run, resolvido.codConta, DescricaoNotaEntrada(nota));
    AtribuirValor(reg, "COD_CTA", resolvido.codCta);
    ConferirRegistroDocumento(dm, reg, DescricaoNotaEntrada(nota) + ", item " + numItem,
                              {"CST_ICMS", "CST_PIS", "CST_COFINS"});
    run.Gravar(reg);

    // The value as written is named, so that the layout check does not report it again.
    const auto erro = [&](const char* oque, const char* campo, const std::string& valor) {
        dm.AdicionarErro("C170", fmt::format("{} do item {} da NF entrada num. {} inválido.", oque, numItem, docto),
                         campo, valor);
    };
    if (item.VRICMS.Sinal() < 0) erro("Valor de ICMS", "VL_ICMS", item.VRICMS.Formatar(2));
    if (Aparar(item.CST).size() != 3) erro("CST de ICMS", "CST_ICMS", item.CST);
    if (Aparar(item.CST_COFINS).size() != 2) erro("CST de COFINS", "CST_COFINS", CstDoisDigitos(item.CST_COFINS));
    if (Aparar(item.CST_PIS).size() != 2) erro("CST de PIS", "CST_PIS", CstDoisDigitos(item.CST_PIS));
    const std::string onde = "do item " + numItem + " da NF entrada num. " + docto;
    ConferirContribuicao(dm, "C170", "PIS", onde, item.VALOR_PIS, pc.VL_PIS, pc.VL_BC_PIS, item.ALIQ_PIS);
    ConferirContribuicao(dm, "C170", "COFINS", onde, item.VALOR_COFINS, pc.VL_COFINS, pc.VL_BC_COFINS,
                         item.ALIQ_COFINS);
    return resolvido;
}

}  // namespace

TRegraTamanho RegraTamanho(const TdmPrinc& dm) { return {dm.cdsParams.FORMA_AGRUP_ITENS, dm.instalacao.gerarGradeMP}; }

std::vector<TItemEntrada> AbrirItensEntrada(TdmPrinc& dm, const TNotaEntrada& nota) {
    std::vector<TItemEntrada> itens = LerItens(dm, kFonteEntradaMP, nota);
    if (itens.empty()) itens = LerItens(dm, kFonteEntradaProd, nota);
    AgruparItensEntrada(RegraTamanho(dm), itens);
    return itens;
}

bool ItemPorTamanho(const TRegraTamanho& regra, const TItemEntrada& item) {
    if (!item.PROD.empty() && !item.PADRON.empty() && regra.formaAgrupItens.find("TAM") != std::string::npos)
        return !item.TAMANHO.empty();
    if (item.MPRIMA > 0 && !item.COR.empty() && regra.gradeMP) return !item.TAMANHO.empty();
    return false;
}

void AgruparItensEntrada(const TRegraTamanho& regra, std::vector<TItemEntrada>& itens) {
    std::vector<TItemEntrada> agrupados;
    agrupados.reserve(itens.size());
    std::int64_t itemAnterior = 999999999;
    std::optional<std::size_t> marcado;  // the first size row of the item being merged
    for (TItemEntrada& it : itens) {
        const std::int64_t numero = it.ITEM;
        const bool porTamanho = ItemPorTamanho(regra, it);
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
            m.TAMANHO.clear();
        } else {
            if (!porTamanho) marcado = agrupados.size();
            agrupados.push_back(std::move(it));
        }
        itemAnterior = numero;
    }
    itens = std::move(agrupados);
}

std::optional<std::string> ValorForaDoLimiteItensEntrada(const TdmPrinc& dm, const std::vector<TItemEntrada>& itens) {
    const TRegraTamanho regra = RegraTamanho(dm);
    auto v = [](TValor x) { return x.Formatar(x.casas()); };
    TConferenciaValores conferir;
    for (const TItemEntrada& i : itens) {
        // The columns under their names in the line's own table.
        const std::string tabela = i.entradaMP ? "ENTRADAMP" : "ENTRADAPROD";
        auto col = [&](const char* raiz) { return fmt::format("{}_{}", raiz, i.entradaMP ? "EMP" : "EP"); };
        const std::string item = fmt::format("do item {}", i.ITEM);
        conferir(fmt::format("{}.{} × {} {} ({} × {})", tabela, col("QTDE"), col("PRECO"), item, v(i.QTDE_ENTRADA),
                             v(i.PRECO_UNIT)),
                 [&] { (void)ValorItemEntrada(regra, i); });
        conferir(fmt::format("{}: valor bruto {} (valor, frete, IPI e despesas)", tabela, item),
                 [&] { (void)ValorBrutoItemEntrada(regra, i); });
        conferir(fmt::format("{}: desconto {} (valor bruto - {} + descontos)", tabela, item, col("PRREAL")),
                 [&] { (void)DescontoItemEntrada(regra, i); });
        const bool janela = i.DATA && NaJanelaExclusaoIcms(dm.cdsParams, *i.DATA);
        conferir(fmt::format("{}.base de PIS/COFINS - {} {} ({} - {})", tabela, col("VRICM"), item,
                             v(i.BASE_PIS_COFINS), v(i.VRICMS)),
                 [&] { (void)BaseSemIcms(janela, i.VRICMS, i.BASE_PIS_COFINS); });
        conferir(fmt::format("{}.base × {} / {} {} ({} × {} / {})", tabela, col("ALIQ_PIS"), col("ALIQ_COFINS"), item,
                             v(i.BASE_PIS_COFINS), v(i.ALIQ_PIS), v(i.ALIQ_COFINS)),
                 [&] { (void)ContribuicoesItemEntrada(dm.cdsParams, i); });
    }
    conferir("totais dos itens da nota (mercadoria, descontos, PIS, COFINS, despesas)",
             [&] { (void)TotaisItensEntrada(dm, itens); });
    return conferir.problema();
}

void GerarItensEntrada(TdmPrinc& dm, TExecucao& run, TDocumentoEntrada& doc, const TItemEntrada& item) {
    // Without quantity only complementary documents declare the line.
    const int sinal = item.QTDE_COMERCIAL.Sinal();
    const bool escrever = sinal > 0 || (sinal == 0 && (doc.situacao == "06" || doc.situacao == "07"));
    if (escrever) {
        const TItemResolvido resolvido = GravarC170(dm, run, doc, item);
        const std::string& natOper = doc.nota.NATOPER_NE;
        if (dm.cdsParams.REG_1011_SEM_ICMS_BC_PISCOFINS == "S" && natOper.size() >= 2 && natOper[1] == '2')
            AcumularReg1011Entrada(dm, run, doc, item, resolvido);
    }
    // The nature of a credit line's base reaches M105/M505: from the table.
    if (!run.blocoM.CodCred(CstDoisDigitos(item.CST_PIS), false).empty() ||
        !run.blocoM.CodCred(CstDoisDigitos(item.CST_COFINS), false).empty())
        ConferirCodigoDocumento(dm, "M105", "NAT_BC_CRED", NaturezaCreditoItem(item),
                                fmt::format("{}, item {}", DescricaoNotaEntrada(doc.nota), item.ITEM));
    AcumularCreditoItem(dm, run, item);
}

TContribuicoesItem ContribuicoesItemEntrada(const TParametros& p, const TItemEntrada& item) {
    const bool janela = item.DATA && NaJanelaExclusaoIcms(p, *item.DATA);
    return ContribuicoesItem(BaseSemIcms(janela, item.VRICMS, item.BASE_PIS_COFINS), item.ALIQ_PIS, item.ALIQ_COFINS);
}

std::string NaturezaCreditoItem(const TItemEntrada& item) {
    if (!item.NAT_BC_CRED.empty()) return item.NAT_BC_CRED;
    return item.entradaMP && item.MPRIMA > 0 ? "02" : "01";
}

void GerarRegC170Entrada(TdmPrinc& dm, TExecucao& run, TDocumentoEntrada& doc, const TItemEntrada& item) {
    GravarC170(dm, run, doc, item);
}

TValor ValorItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item) {
    if (item.PRECO_TOTAL_EMP.Sinal() > 0 && !ItemPorTamanho(regra, item)) return ParaDezMilesimos(item.PRECO_TOTAL_EMP);
    return ParaDezMilesimos(Arredondar(item.QTDE_ENTRADA * item.PRECO_UNIT, 2));
}

TValor ValorBrutoItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item) {
    const TValor base = (item.PRECO_TOTAL_EMP.Sinal() > 0 && !ItemPorTamanho(regra, item))
                            ? item.PRECO_TOTAL_EMP
                            : item.QTDE_ENTRADA * item.PRECO_UNIT;
    return ParaDezMilesimos(base + item.VRFRETE_ITEM_EMP + item.VRIPI + item.DESPES_EMP);
}

TValor DescontoItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item) {
    const TValor d = ParaDezMilesimos(ValorBrutoItemEntrada(regra, item) - item.PRREAL + item.TOT_DESCTO_SUFRAMA_EMP);
    const TValor zero = TValor::DezMilesimos(0);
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
    if (d.size() > 252) d.resize(252);
    return d;
}

std::string IndicadorMovimento(const TItemEntrada& item) {
    if (!item.entradaMP) return "1";
    if (!item.MOV_FISICA_EMP) return item.ATUEST == "S" ? "0" : "1";
    return *item.MOV_FISICA_EMP == "S" ? "0" : "1";
}

std::string CstIpiEntrada(const TNotaEntrada& nota, const TItemEntrada& item) {
    if (!item.CST_IPI.empty()) return CstDoisDigitos(item.CST_IPI);
    const std::string& cfis = item.entradaMP ? item.CFISIPI_EMP : nota.CFISIPI_NE;
    return (cfis == "9" ? "4" : "0") + cfis;
}

std::string NaturezaItemEntrada(const TdmPrinc& dm, const TNotaEntrada& nota, const TItemEntrada& item) {
    if (nota.NATOPER_NE == item.CFOP && !nota.DESC_NATOPER_NE.empty()) {
        const TCFOP* cf = dm.caches.CFOP(nota.FILIAL_NE, item.CFOP);
        if (cf && cf->DESC_NATOPER_NFENT_SPED_CF == "S") return nota.DESC_NATOPER_NE;
    }
    if (!item.NATOPER.empty()) return item.NATOPER;
    return nota.DESC_NATOPER_NE;
}

bool CfopDevolucao(const TdmPrinc& dm, const std::string& cfop) {
    const std::string& lista = dm.cdsParams.CFOP_DEVOLUCAO;
    return Contem(lista.empty() ? kCfopsDevolucaoPadrao : lista, cfop);
}

}  // namespace sped
