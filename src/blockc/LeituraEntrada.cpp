/*
 * Reads the period's incoming documents from NOTAENT together with their lines, plus the lookups
 * the writing steps consult. TLeitorNotasEntrada walks the period in slices of one establishment
 * and one day. For each slice it opens a documents cursor and two line cursors (ENTRADAMP lines,
 * and ENTRADAPROD lines grouped by item), all in the documents' order, so each TFluxoItensEntrada
 * only moves forward, collecting the lines of the document run being read. A document takes its
 * ENTRADAMP lines, or its ENTRADAPROD lines when it has none there, and lines found out of that
 * order stop the run with an exception. The other Ler functions read, for the whole period and
 * keyed by document, the complementary information, import documents, the company's own invoices
 * and the sold lines that returns point to.
 */
#include "blockc/LeituraEntrada.h"

#include <span>
#include <stdexcept>
#include <tuple>
#include <variant>

#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "db/SqlOrdenada.h"
#include "support/Texto.h"

namespace sped {
namespace {

// Each column carries the name LerNotaEntrada reads it by. %s takes the ordered address selection,
// and each address joins back to its NOTAENT row. QTDE_PARC is NUMPARCELAS_NE; when that is NULL
// or 0, it is instead the count of TITULO rows with the same establishment, number, supplier,
// partner and issue date. CCUSTO_CODCONTAB is one matching cost center's code, or NULL when there
// is none.
constexpr const char* kListaSelecaoNotaEnt =
    "select FILIAL_NE, DOCTO_NE, SERIE_NE, FORNEC_NE, EMISSAO_NE, ENTRADA_NE, VALOR_NE, CLIFOR_NE, ALIQICMS_NE, "
    "CTE_COD_MUNICIPIO_INI_NE,\n"
    "       CHAVE_NFE_NE, PRAZO_NE, NUMPARCELAS_NE, TPDOC_NE, EMITENTE_NE, VALORPIS_NE, VALORCOFINS_NE, "
    "CTE_COD_MUNICIPIO_FIM_NE, \n"
    "       VRDESCTO_NE, TPFRETE_NE, VRFRETE_NE, VRSEGURO_NE, VRDESPESA_NE, BICM_NE, VRICM_NE, CST_ICMS_NE, "
    "CFISIPI_NE, CTE_COD_MUNICIPIO_ENV_NE,\n"
    "       BICMSSUBST_NE, VRICMSSUBST_NE, VRIPI_NE, VRSERVICO_NE, FRETE_ENTSAI_NE, ISENTOICMS_NE, OUTROSICMS_NE, "
    "ALIQ_ICMS_ST_NE, COD_GRUPO_TENSAO_ELETRICA_NE,\n"
    "       OBS_NE, NATOPER_NE, SERFISC_NE, DOCTO_FISCAL_NE, OBSREGENT_NE, DESC_NATOPER_NE, VALOR_ISS_NE, "
    "COD_CLASSE_CONSUMO_NE, SIT_DOC_NE,\n"
    "       CST_PIS_NE, CST_COFINS_NE, ALIQ_PIS_NE, ALIQ_COFINS_NE, VALORPIS_NE, VALORCOFINS_NE, NAT_BC_CRED_NE, "
    "FRETE_ENTSAI_NE, FINALIDADE_NFE_NE,\n"
    "       (select DESC_TA from TABELA where NUM_TA='17' and COD_TA=NE.NATOPER_NE) as NATOPER, FRETEFORA_NE, "
    "INDPAG_XML_NE, TIPO_LIGACAO_ELETRICA_NE,\n"
    "       (iif(coalesce(NE.NUMPARCELAS_NE, 0) = 0,\n"
    "       (select count(*) from TITULO TI where TI.FILIAL_TI = NE.FILIAL_NE and TI.NUM_TI = NE.DOCTO_NE and "
    "TI.FORNEC_TI = NE.FORNEC_NE and TI.CLIFORREP_TI = NE.CLIFOR_NE and TI.EMISSAO_TI = NE.EMISSAO_NE), "
    "NE.NUMPARCELAS_NE)) as QTDE_PARC,\n"
    "       (select first 1 CODCONTAB_CC FROM CCUSTO where NUMDUP_CC = NE.DOCTO_NE and FORNEC_CC = NE.FORNEC_NE and "
    "FILIAL_CC = NE.FILIAL_NE) as CCUSTO_CODCONTAB,\n"
    "       (select CGC_FI from FILIAL FI where FI.COD_FI = NE.FILIAL_NE) as CNPJ_FILIAL\n"
    "from (%s) S\n"
    "inner join NOTAENT NE on NE.RDB$DB_KEY = S.LINHA\n";

// The documents' order: establishment, entry moment and number; documents
// that share all three in the order the database stores them (the record
// number inside RDB$DB_KEY: relation in bytes 1-2, the high byte of the
// number in byte 3, its low four bytes least significant first in 5-8). The
// engine sorts only these keys and the address of each document.
// One establishment; the day is the selection's own DATA_INI and DATA_FIM.
// "+ 0" keeps the engine off the indexes that start with the establishment
// (it would walk every line the establishment ever had, for every day): the
// entry date index is the one that narrows.
constexpr const char* kFatiaEntrada = "and NE.FILIAL_NE + 0 = :FILIAL_FATIA\n";
// Only the addresses are selected and sorted; the conditions, the slice and the order are appended
// to this.
constexpr const char* kSelecaoNotasEntrada = "select NE.RDB$DB_KEY as LINHA from NOTAENT NE\n";
// The record number is rebuilt as one integer: byte 3 times 2^32, then bytes 8, 7, 6 and 5 times
// 2^24, 2^16, 2^8 and 1; byte 4 is not used. For example, byte 3 = 1, byte 6 = 1, byte 5 = 2 and
// the rest 0 give 4294967296 + 256 + 2 = 4294967554.
constexpr const char* kOrdemNotasEntrada =
    "order by FILIAL_NE, ENTRADA_NE, DOCTO_NE,\n"
    "  ascii_val(substring(NE.RDB$DB_KEY from 3 for 1)) * 4294967296 + "
    "ascii_val(substring(NE.RDB$DB_KEY from 8 for 1)) * 16777216 +\n"
    "  ascii_val(substring(NE.RDB$DB_KEY from 7 for 1)) * 65536 + ascii_val(substring(NE.RDB$DB_KEY from 6 for 1)) * "
    "256 +\n"
    "  ascii_val(substring(NE.RDB$DB_KEY from 5 for 1))";

// The documents' key and entry moment, beside each line.
constexpr const char* kChaveDasLinhas =
    "       NE.FILIAL_NE as CH_FILIAL, NE.ENTRADA_NE as CH_ENTRADA, NE.DOCTO_NE as CH_DOCTO, NE.SERIE_NE as "
    "CH_SERIE,\n"
    "       NE.FORNEC_NE as CH_FORNEC\n";

// The lines of the selected documents in ENTRADAMP, in the documents' order
// (then by key, item, size and the line's sequence). The engine sorts only
// the lines' addresses (kSelecaoEntMP) and reads each line by its address.
// What a line takes from the registers comes from TCadastrosItensEntrada.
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
    "       EMP.PERC_DESCTO_EMP as PERC_DESCTO, EMP.VRDESCTO_EMP as VR_DESCTO, EMP.ATUEST_EMP as ATUEST,\n"
    "       EMP.INFADIC_EMP as INFADIC, EMP.NAT_BC_CRED_EMP as NAT_BC_CRED, EMP.DESPES_EMP,\n"
    "       EMP.TOT_DESCTO_SUFRAMA_EMP, EMP.VRFRETE_ITEM_EMP, EMP.PRECO_TOTAL_EMP, EMP.CODBARRAS_EMP as CODBARRAS,\n"
    "       EMP.MOV_FISICA_EMP, EMP.FILIAL_DEVOL_EMP as FILIAL_DEVOL, EMP.NF_DEVOL_EMP as NF_DEVOL,\n"
    "       EMP.SERIE_DEVOL_EMP as SERIE_DEVOL, EMP.ITEM_DEVOL_EMP as ITEM_DEVOL, EMP.ID_PROD_ITEM_ESTOQUE_EMP,\n";
// Each sorted address goes back to its ENTRADAMP row, and that row to its document by
// establishment, supplier, number and series, so the CH_ key columns are the document's own.
constexpr const char* kOrigemEntMP =
    "from (%s) S\n"
    "inner join ENTRADAMP EMP on EMP.RDB$DB_KEY = S.LINHA\n"
    "inner join NOTAENT NE on NE.FILIAL_NE = EMP.FILIAL_EMP and NE.FORNEC_NE = EMP.FORNEC_EMP and NE.DOCTO_NE = "
    "EMP.DOCTO_EMP and NE.SERIE_NE = EMP.SERIE_EMP\n";
// Lines are filtered through their document: the NOTAENT conditions and the slice apply to the
// joined NE columns.
constexpr const char* kSelecaoEntMP =
    "select EMP.RDB$DB_KEY as LINHA from ENTRADAMP EMP\n"
    "inner join NOTAENT NE on NE.FILIAL_NE = EMP.FILIAL_EMP and NE.FORNEC_NE = EMP.FORNEC_EMP and NE.DOCTO_NE = "
    "EMP.DOCTO_EMP and NE.SERIE_NE = EMP.SERIE_EMP\n";
// The first three keys repeat the documents' order. Series and supplier then keep each document's
// lines together inside a run that shares establishment, entry and number. Inside such a run the
// documents cursor may list its documents in another order, which is why Posicionar collects the
// whole run at once.
constexpr const char* kOrdemEntMP =
    "order by NE.FILIAL_NE, NE.ENTRADA_NE, NE.DOCTO_NE, NE.SERIE_NE, NE.FORNEC_NE, EMP.ITEM_EMP, EMP.TAMANHO_EMP, "
    "EMP.SEQ_EMP";

// The lines of the selected documents in ENTRADAPROD, grouped by item, in the
// documents' order.
constexpr const char* kSqlEntProd =
    "select 'ENTRADAPROD' as NOME_TABELA, EP.ITEM_EP as ITEM, EP.PROD_EP as PROD, EP.PADRONIZ_EP as PADRON,\n"
    "       sum(EP.QTDE_EP) as QTDE_COMERCIAL, sum(EP.QTDE_EP) as QTDE_ENTRADA, sum(EP.PRREAL_EP) as PRREAL,\n"
    "       max(EP.PRECO_EP) as PRECO_UNIT, EP.CST_EP as CST, EP.CFOP_EP as CFOP, sum(EP.BICM_EP) as BASEICMS,\n"
    "       max(EP.ALIQICM_EP) as ALIQICMS, sum(EP.VRICM_EP) as VRICMS, EP.CST_IPI_EP as CST_IPI, EP.CST_PIS_EP as "
    "CST_PIS,\n"
    "       EP.CST_COFINS_EP as CST_COFINS, sum(EP.BASEIPI_EP) as BASEIPI, max(EP.ALIQIPI_EP) as ALIQIPI,\n"
    "       sum(EP.VRIPI_EP) as VRIPI, max(EP.ALIQ_PIS_EP) as ALIQ_PIS, max(EP.ALIQ_COFINS_EP) as ALIQ_COFINS,\n"
    "       sum(EP.VALOR_PIS_EP) as VALOR_PIS, sum(EP.VALOR_COFINS_EP) as VALOR_COFINS,\n"
    "       max(EP.PERC_DESCTO_EP) as PERC_DESCTO, PR.UN_PR as UN,\n";
// A left join, so a line whose product is missing from PRODUTO still comes, with a NULL unit.
constexpr const char* kOrigemEntProd =
    "from ENTRADAPROD EP\n"
    "inner join NOTAENT NE on NE.FILIAL_NE = EP.FILIAL_EP and NE.FORNEC_NE = EP.FORNEC_EP and NE.DOCTO_NE = "
    "EP.DOCTO_EP and NE.SERIE_NE = EP.SERIE_EP\n"
    "left join PRODUTO PR on PR.COD_PR = EP.PROD_EP\n";
// Grouped and ordered alike: the documents' order, then each document's
// lines by item.
constexpr const char* kGrupoEntProd =
    "NE.FILIAL_NE, NE.ENTRADA_NE, NE.DOCTO_NE, NE.SERIE_NE, NE.FORNEC_NE, EP.ITEM_EP, EP.PROD_EP, EP.PADRONIZ_EP, "
    "EP.CST_EP, EP.CST_IPI_EP, EP.CST_PIS_EP, EP.CST_COFINS_EP, EP.CFOP_EP, PR.UN_PR";

// A column of an item source and the field it fills: text, whole number,
// exact amount, date, or text that stays unset when NULL.
struct TColunaItem {
    using Campo = std::variant<std::string TItemEntrada::*, std::int64_t TItemEntrada::*, TValor TItemEntrada::*,
                               std::optional<Dia> TItemEntrada::*, std::optional<std::string> TItemEntrada::*>;
    // A string literal, since TLeitorColunas keys its index cache by the pointer.
    const char* nome;
    // The member pointer's type picks the conversion in LerColuna.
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

// std::visit calls the operator matching the member pointer's type, so each field is filled by the
// reader method for its own type.
void LerColuna(TLeitorColunas& l, const TColunaItem& coluna, TItemEntrada& it) {
    struct Visitante {
        TLeitorColunas& l;
        TItemEntrada& it;
        const char* nome;
        void operator()(std::string TItemEntrada::*campo) const { it.*campo = l.Texto(nome); }
        void operator()(std::int64_t TItemEntrada::*campo) const { it.*campo = l.Inteiro(nome); }
        void operator()(TValor TItemEntrada::*campo) const { it.*campo = l.Exato(nome); }
        void operator()(std::optional<Dia> TItemEntrada::*campo) const { it.*campo = l.Data(nome); }
        // A NULL leaves the field as it was (unset on a fresh line) instead of making it empty
        // text.
        void operator()(std::optional<std::string> TItemEntrada::*campo) const {
            if (!l.Nulo(nome)) it.*campo = l.Texto(nome);
        }
    };
    std::visit(Visitante{l, it, coluna.nome}, coluna.campo);
}

// One line of the source. A grouped product line leaves empty or zero what
// its table does not have; its PIS/COFINS base is the net value (its date,
// the document's entry, is set by the walk).
TItemEntrada LerItemEntrada(bool entradaMP, TLeitorColunas& l, const TCadastrosItensEntrada& cadastros) {
    TItemEntrada it;
    it.entradaMP = entradaMP;
    // Common columns come first, then ENTRADAMP's own. A grouped product line has none of the
    // latter, so those fields keep their defaults.
    for (const TColunaItem& coluna : kColunasComuns) LerColuna(l, coluna, it);
    if (entradaMP)
        for (const TColunaItem& coluna : kColunasEntradaMP) LerColuna(l, coluna, it);
    else
        it.BASE_PIS_COFINS = it.PRREAL;
    // Completar runs after the columns because it looks up the registers by the CFOP, raw
    // material, product and supplier just read.
    cadastros.Completar(it, l);
    return it;
}

// The columns in the order of the select list.
TNotaEntrada LerNotaEntrada(TLeitorColunas& l) {
    // The reader floors dates to the day, so EMISSAO_NE and ENTRADA_NE are kept at midnight; a
    // NULL stays unset.
    const auto comoDataHora = [](std::optional<Dia> d) -> std::optional<DataHora> {
        if (!d) return std::nullopt;
        return DataHora{*d};
    };
    TNotaEntrada n;
    n.FILIAL_NE = l.Inteiro("FILIAL_NE");
    n.DOCTO_NE = l.Inteiro("DOCTO_NE");
    n.SERIE_NE = l.Texto("SERIE_NE");
    n.FORNEC_NE = l.Inteiro("FORNEC_NE");
    n.EMISSAO_NE = comoDataHora(l.Data("EMISSAO_NE"));
    n.ENTRADA_NE = comoDataHora(l.Data("ENTRADA_NE"));
    n.VALOR_NE = l.Exato("VALOR_NE");
    n.CLIFOR_NE = l.Texto("CLIFOR_NE");
    n.ALIQICMS_NE = l.Exato("ALIQICMS_NE");
    n.CTE_COD_MUNICIPIO_INI_NE = l.Texto("CTE_COD_MUNICIPIO_INI_NE");
    n.CHAVE_NFE_NE = l.Texto("CHAVE_NFE_NE");
    n.PRAZO_NE = l.Texto("PRAZO_NE");
    // Optional, so a NULL number of instalments stays distinct from zero.
    n.NUMPARCELAS_NE = InteiroOpcionalDeValor(l.Valor("NUMPARCELAS_NE"));
    n.TPDOC_NE = l.Texto("TPDOC_NE");
    n.EMITENTE_NE = l.Texto("EMITENTE_NE");
    n.VALORPIS_NE = l.Exato("VALORPIS_NE");
    n.VALORCOFINS_NE = l.Exato("VALORCOFINS_NE");
    n.CTE_COD_MUNICIPIO_FIM_NE = l.Texto("CTE_COD_MUNICIPIO_FIM_NE");
    n.VRDESCTO_NE = l.Exato("VRDESCTO_NE");
    n.TPFRETE_NE = l.Texto("TPFRETE_NE");
    n.VRFRETE_NE = l.Exato("VRFRETE_NE");
    n.VRSEGURO_NE = l.Exato("VRSEGURO_NE");
    n.VRDESPESA_NE = l.Exato("VRDESPESA_NE");
    n.BICM_NE = l.Exato("BICM_NE");
    n.VRICM_NE = l.Exato("VRICM_NE");
    n.CST_ICMS_NE = l.Texto("CST_ICMS_NE");
    n.CFISIPI_NE = l.Texto("CFISIPI_NE");
    n.CTE_COD_MUNICIPIO_ENV_NE = l.Texto("CTE_COD_MUNICIPIO_ENV_NE");
    n.BICMSSUBST_NE = l.Exato("BICMSSUBST_NE");
    n.VRICMSSUBST_NE = l.Exato("VRICMSSUBST_NE");
    n.VRIPI_NE = l.Exato("VRIPI_NE");
    n.VRSERVICO_NE = l.Exato("VRSERVICO_NE");
    n.FRETE_ENTSAI_NE = l.Texto("FRETE_ENTSAI_NE");
    n.ISENTOICMS_NE = l.Exato("ISENTOICMS_NE");
    n.OUTROSICMS_NE = l.Exato("OUTROSICMS_NE");
    n.ALIQ_ICMS_ST_NE = l.Exato("ALIQ_ICMS_ST_NE");
    n.COD_GRUPO_TENSAO_ELETRICA_NE = l.Texto("COD_GRUPO_TENSAO_ELETRICA_NE");
    n.OBS_NE = l.Texto("OBS_NE");
    n.NATOPER_NE = l.Texto("NATOPER_NE");
    n.SERFISC_NE = l.Texto("SERFISC_NE");
    n.DOCTO_FISCAL_NE = l.Texto("DOCTO_FISCAL_NE");
    n.OBSREGENT_NE = l.Texto("OBSREGENT_NE");
    n.DESC_NATOPER_NE = l.Texto("DESC_NATOPER_NE");
    n.VALOR_ISS_NE = l.Exato("VALOR_ISS_NE");
    n.COD_CLASSE_CONSUMO_NE = l.Texto("COD_CLASSE_CONSUMO_NE");
    n.SIT_DOC_NE = l.Texto("SIT_DOC_NE");
    n.CST_PIS_NE = l.Texto("CST_PIS_NE");
    n.CST_COFINS_NE = l.Texto("CST_COFINS_NE");
    n.ALIQ_PIS_NE = l.Exato("ALIQ_PIS_NE");
    n.ALIQ_COFINS_NE = l.Exato("ALIQ_COFINS_NE");
    n.NAT_BC_CRED_NE = l.Texto("NAT_BC_CRED_NE");
    n.FINALIDADE_NFE_NE = l.Texto("FINALIDADE_NFE_NE");
    n.NATOPER = l.Texto("NATOPER");
    n.FRETEFORA_NE = l.Texto("FRETEFORA_NE");
    n.INDPAG_XML_NE = l.Texto("INDPAG_XML_NE");
    n.TIPO_LIGACAO_ELETRICA_NE = l.Texto("TIPO_LIGACAO_ELETRICA_NE");
    n.QTDE_PARC = l.Inteiro("QTDE_PARC");
    n.CCUSTO_CODCONTAB = l.Texto("CCUSTO_CODCONTAB");
    n.CNPJ_FILIAL = l.Texto("CNPJ_FILIAL");
    return n;
}

// The lookups bind the whole period; the slice reader binds one day instead.
db::Cursor Abrir(TdmPrinc& dm, const std::string& sql, const TPeriodo& periodo) {
    db::Statement& st = dm.Consulta(sql);
    st.set("DATA_INI", periodo.Inicio()).set("DATA_FIM", periodo.Fim());
    return st.open(dm.Leitura());
}

// The rows of a statement whose first four columns are a document's key.
template <typename Ler>
void PorDocumento(db::Cursor c, Ler&& ler) {
    while (c.next()) ler(ChaveNotaEntrada{c.getInt(0), c.getInt(1), c.getInt(2), c.getString(3)}, c);
}

}  // namespace

// Opens the where clause, so callers append their own conditions with "and". NFS and CTRS
// documents are left out. The explicit IS NULL keeps documents without a type, because a NULL
// TPDOC_NE makes both <> tests unknown and would drop them.
std::string CondicoesNotasEntrada(const TParametros& p) {
    return "where " + FiltroFiliais(p, "FILIAL_NE") +
           "\n"
           "and ENTRADA_NE>=:DATA_INI\n"
           "and ENTRADA_NE<=:DATA_FIM\n"
           "and (((TPDOC_NE <> 'NFS') AND (TPDOC_NE <> 'CTRS')) OR (TPDOC_NE IS NULL))\n";
}

// Lines under the document's own partner take precedence. Partner 0's lines are used only when
// there are none and the company issued the document. The pointer points into this object's maps
// and is nullptr when nothing is found.
const std::vector<TLinhaInfComplementar>* TInfComplementarEntrada::Linhas(const ChaveNotaEntrada& chave,
                                                                          bool emitidaPelaEmpresa) const {
    if (auto it = linhas.find(chave); it != linhas.end()) return &it->second;
    if (!emitidaPelaEmpresa) return nullptr;
    auto it = linhasParceiroZero.find(chave);
    return it == linhasParceiroZero.end() ? nullptr : &it->second;
}

const std::set<std::string>& TInfComplementarEntrada::Ajustes(const ChaveNotaEntrada& chave) const {
    // A shared empty set, so a document without adjustments still has a reference to return.
    static const std::set<std::string> nenhum;
    auto it = ajustes.find(chave);
    return it == ajustes.end() ? nenhum : it->second;
}

TInfComplementarEntrada LerInfComplementarEntrada(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo) {
    const std::string condicoes = CondicoesNotasEntrada(p);
    TInfComplementarEntrada r;
    // Each document's lines are found by its key, as the database keeps them;
    // those of partner 0 only for the documents the company issued.
    const auto lerLinhas = [&](const std::string& ligacao, auto& destino) {
        // ligacao picks the partner the lines belong to. PorDocumento builds the key from the
        // first four columns (establishment, partner, number, series), and the lines are appended
        // in query order.
        PorDocumento(Abrir(dm,
                           "select NE.FILIAL_NE, NE.FORNEC_NE, NE.DOCTO_NE, NE.SERIE_NE, I.COD_INF_IC, I.TIPO_REG_IC, "
                           "I.TXT_COMPL_IC\n"
                           "from NOTAENT NE\n"
                           "inner join INFCOMPL_NF I on I.FILIAL_IC = NE.FILIAL_NE and " +
                               ligacao + " and I.DOCTO_IC = NE.DOCTO_NE and I.SERIE_IC = NE.SERIE_NE\n" + condicoes,
                           periodo),
                     [&](ChaveNotaEntrada chave, db::Cursor& c) {
                         destino[std::move(chave)].push_back({c.getString(4), c.getString(5), c.getString(6)});
                     });
    };
    lerLinhas("I.FORNEC_IC = NE.FORNEC_NE", r.linhas);
    lerLinhas("I.FORNEC_IC = 0", r.linhasParceiroZero);
    // With no lines at all, the adjustments query is skipped and the result stays empty.
    if (r.linhas.empty() && r.linhasParceiroZero.empty()) return r;
    // The adjustments under the document's own partner.
    PorDocumento(Abrir(dm,
                       "select NE.FILIAL_NE, NE.FORNEC_NE, NE.DOCTO_NE, NE.SERIE_NE, AJ.COD_INF_AJ\n"
                       "from NOTAENT NE\n"
                       "inner join INFCOMPL_NF_AJUSTES AJ on AJ.FILIAL_AJ = NE.FILIAL_NE and AJ.FORNEC_AJ = "
                       "NE.FORNEC_NE and AJ.DOCTO_AJ = NE.DOCTO_NE and AJ.SERIE_AJ = NE.SERIE_NE\n" +
                           condicoes,
                       periodo),
                 [&](ChaveNotaEntrada chave, db::Cursor& c) { r.ajustes[std::move(chave)].insert(c.getString(4)); });
    return r;
}

// Gives one entry per import document (type, number and drawback act) of each incoming document,
// with the PIS and COFINS of its lines summed. Lines without an import number are left out.
std::map<ChaveNotaEntrada, std::vector<TDocumentoImportacao>> LerImportacoesEntrada(TdmPrinc& dm, const TParametros& p,
                                                                                    const TPeriodo& periodo) {
    std::map<ChaveNotaEntrada, std::vector<TDocumentoImportacao>> r;
    PorDocumento(
        Abrir(dm,
              "select NE.FILIAL_NE, NE.FORNEC_NE, NE.DOCTO_NE, NE.SERIE_NE, EMP.TPDOC_IMPORT_EMP, "
              "EMP.NUMDOC_IMPORT_EMP, EMP.NUM_ACDRAW_IMPORT_EMP,\n"
              "       sum(EMP.VALOR_PIS_EMP) as VALOR_PIS, sum(EMP.VALOR_COFINS_EMP) as VALOR_COFINS\n"
              "from NOTAENT NE\n"
              "inner join ENTRADAMP EMP on EMP.FILIAL_EMP = NE.FILIAL_NE and EMP.FORNEC_EMP = NE.FORNEC_NE and "
              "EMP.DOCTO_EMP = NE.DOCTO_NE and EMP.SERIE_EMP = NE.SERIE_NE\n" +
                  CondicoesNotasEntrada(p) +
                  "and EMP.NUMDOC_IMPORT_EMP is not null\n"
                  "group by NE.FILIAL_NE, NE.FORNEC_NE, NE.DOCTO_NE, NE.SERIE_NE, EMP.TPDOC_IMPORT_EMP, "
                  "EMP.NUMDOC_IMPORT_EMP, EMP.NUM_ACDRAW_IMPORT_EMP\n"
                  "order by NE.FILIAL_NE, NE.FORNEC_NE, NE.DOCTO_NE, NE.SERIE_NE, EMP.TPDOC_IMPORT_EMP, "
                  "EMP.NUMDOC_IMPORT_EMP, EMP.NUM_ACDRAW_IMPORT_EMP",
              periodo),
        [&](ChaveNotaEntrada chave, db::Cursor& c) {
            r[std::move(chave)].push_back({c.getString(4), c.getString(5), c.getString(6),
                                           ValorExatoEstritoDeValor(c.get(std::size_t{7})),
                                           ValorExatoEstritoDeValor(c.get(std::size_t{8}))});
        });
    return r;
}

// The company's own documents (EMITENTE_NE 'S') matched to NOTASAI by establishment, number and
// series, not by partner.
std::map<ChaveNotaEntrada, TNotaPropria> LerNotasPropriasEntrada(TdmPrinc& dm, const TParametros& p,
                                                                 const TPeriodo& periodo) {
    std::map<ChaveNotaEntrada, TNotaPropria> r;
    PorDocumento(Abrir(dm,
                       "select NE.FILIAL_NE, NE.FORNEC_NE, NE.DOCTO_NE, NE.SERIE_NE, NS.TPNOTA_NS, NS.SITUACAO_NS, "
                       "NS.CODSTATUS_NFE_NS\n"
                       "from NOTAENT NE\n"
                       "inner join NOTASAI NS on NS.FILIAL_NS = NE.FILIAL_NE and NS.DOCTO_NS = NE.DOCTO_NE and "
                       "NS.SERIE_NS = NE.SERIE_NE\n" +
                           CondicoesNotasEntrada(p) + "and NE.EMITENTE_NE = 'S'\n",
                       periodo),
                 [&](ChaveNotaEntrada chave, db::Cursor& c) {
                     // emplace keeps the first NOTASAI row when more than one matches the same
                     // document.
                     r.emplace(std::move(chave), TNotaPropria{c.getString(4), c.getString(5), c.getString(6)});
                 });
    return r;
}

// For each returned line, finds the sold line it points to. A NULL establishment counts as 0 and a
// NULL series as empty. The item may be either ITEM_DEVOL or the line's own item, so one returned
// line can match two sold lines and store both, each under its own item number. Lines whose
// NF_DEVOL_EMP is 0 or NULL are skipped.
std::map<ChaveItemVendido, TItemVendido> LerItensVendidosDevolvidos(TdmPrinc& dm, const TParametros& p,
                                                                    const TPeriodo& periodo) {
    std::map<ChaveItemVendido, TItemVendido> r;
    // Keyed by the references as the returned line holds them.
    auto c = Abrir(dm,
                   "select coalesce(EMP.FILIAL_DEVOL_EMP, 0), EMP.NF_DEVOL_EMP, EMP.SERIE_DEVOL_EMP, SA.ITEM_SA, "
                   "SA.PROD_SA, SA.DESC_SA\n"
                   "from ENTRADAMP EMP\n"
                   "inner join NOTAENT NE on NE.FILIAL_NE = EMP.FILIAL_EMP and NE.FORNEC_NE = EMP.FORNEC_EMP and "
                   "NE.DOCTO_NE = EMP.DOCTO_EMP and NE.SERIE_NE = EMP.SERIE_EMP\n"
                   "inner join ITENSNS SA on SA.FILIAL_SA = coalesce(EMP.FILIAL_DEVOL_EMP, 0) and SA.DOCTO_SA = "
                   "EMP.NF_DEVOL_EMP and SA.SERIE_SA = coalesce(EMP.SERIE_DEVOL_EMP, '') and (SA.ITEM_SA = "
                   "EMP.ITEM_DEVOL_EMP or SA.ITEM_SA = EMP.ITEM_EMP)\n" +
                       CondicoesNotasEntrada(p) + "and EMP.NF_DEVOL_EMP <> 0\n",
                   periodo);
    // emplace keeps the first row for a repeated key.
    while (c.next())
        r.emplace(ChaveItemVendido{c.getInt(0), c.getInt(1), c.getString(2), c.getInt(3)},
                  TItemVendido{TextoDeValor(c.get(std::size_t{4})), TextoDeValor(c.get(std::size_t{5}))});
    return r;
}

// Uses the same conditions as the documents cursor, over the whole period and without slices;
// gives 0 if the count returns no row.
std::int64_t ContarNotasEntrada(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo) {
    auto c = Abrir(dm, "select count(*) as QTDE_REG from NOTAENT NE\n" + CondicoesNotasEntrada(p), periodo);
    return c.next() ? c.getInt(0) : 0;
}

void TCadastrosItensEntrada::Completar(TItemEntrada& it, TLeitorColunas& l) const {
    // A key missing from the map gives empty text.
    const auto achar = [](const auto& mapa, const auto& chave) {
        const auto i = mapa.find(chave);
        return i == mapa.end() ? std::string() : i->second;
    };
    // A NULL code finds nothing, as in a join.
    it.NATOPER = l.Nulo("CFOP") ? std::string() : achar(naturezaOperacao, std::string(SemBrancosFinais(it.CFOP)));
    // Product lines get only NATOPER; the rest needs ENTRADAMP's raw material columns.
    if (!it.entradaMP) return;
    const bool semMPrima = l.Nulo("MPRIMA");
    // When MPrima finds nothing, TIPO_FISCAL_MP stays empty.
    const TMPrima* mp = semMPrima ? nullptr : caches->MPrima(it.MPRIMA);
    it.TIPO_FISCAL_MP = mp ? mp->TIPO_FISCAL_MP : std::string();
    it.DESCMP_FORNEC =
        semMPrima ? std::string() : achar(descricaoFornecedor, std::pair{l.Inteiro("CH_FORNEC"), it.MPRIMA});
    it.GRUPO_PR = l.Nulo("PROD") ? std::string() : achar(grupoProduto, std::string(SemBrancosFinais(it.PROD)));
}

// Reads the three registers whole, once per reader, instead of joining them into every line query.
// Codes are stored without trailing blanks, matching how Completar looks them up.
TCadastrosItensEntrada LerCadastrosItensEntrada(TdmPrinc& dm) {
    TCadastrosItensEntrada k;
    k.caches = &dm.caches;
    const auto ler = [&](const char* sql, auto guardar) {
        auto c = dm.Consulta(sql).open(dm.Leitura());
        while (c.next()) guardar(c);
    };
    ler("select COD_TA, DESC_TA from TABELA where NUM_TA='17'",
        [&](db::Cursor& c) { k.naturezaOperacao.emplace(SemBrancosFinais(c.getString(0)), c.getString(1)); });
    ler("select COD_PR, GRUPO_PR from PRODUTO",
        [&](db::Cursor& c) { k.grupoProduto.emplace(SemBrancosFinais(c.getString(0)), c.getString(1)); });
    // Only descriptions that are set are read, so a NULL one and a missing one both give empty
    // text.
    ler("select FORNEC_MF, MPRIMA_MF, DESCMP_MF from MPRIMA_FORNEC where DESCMP_MF is not null", [&](db::Cursor& c) {
        k.descricaoFornecedor.emplace(std::pair{c.getInt(0), c.getInt(1)}, c.getString(2));
    });
    return k;
}

TFluxoItensEntrada::TFluxoItensEntrada(db::Cursor cursor, bool entradaMP, const TCadastrosItensEntrada& cadastros)
    : c_(std::move(cursor)),
      l_(c_, entradaMP ? "ENTRADAMP" : "ENTRADAPROD", {"ITEM"}),
      entradaMP_(entradaMP),
      cadastros_(cadastros) {
    // One row is read ahead: ha_ tells whether the cursor sits on a row not yet taken, which is
    // the first row of some later document.
    ha_ = c_.next();
}

void TFluxoItensEntrada::Posicionar(std::int64_t filial, const DataHora& entrada, std::int64_t docto) {
    // Lines of the previous run that no document took are dropped here.
    grupo_.clear();
    // Both statements list the documents in the same order and only the
    // selected documents have lines here: the rows of a run of documents
    // with the same establishment, entry and number are together, in the
    // place of that run.
    std::optional<std::pair<std::string, std::int64_t>> documento;
    // A row before the group asked for was passed by the documents: out of
    // order, its lines and all after them would be lost.
    if (ha_ && std::tuple{l_.Inteiro("CH_FILIAL"), c_.getTimestamp(l_.Indice("CH_ENTRADA")), l_.Inteiro("CH_DOCTO")} <
                   std::tuple{filial, entrada, docto})
        ForaDeOrdem();
    // The loop stops at the first row of a later document, which stays as the read-ahead row. If
    // the cursor is already past this run, nothing is taken and the group stays empty.
    while (ha_ && l_.Inteiro("CH_FILIAL") == filial && c_.getTimestamp(l_.Indice("CH_ENTRADA")) == entrada &&
           l_.Inteiro("CH_DOCTO") == docto) {
        std::pair<std::string, std::int64_t> chave{l_.Texto("CH_SERIE"), l_.Inteiro("CH_FORNEC")};
        // The message context changes only when the document changes, not on every row.
        if (chave != documento) {
            l_.Contexto(
                fmt::format("NF entrada num. {} série {} fornecedor {}", docto, Aparar(chave.first), chave.second));
            documento = chave;
        }
        grupo_[std::move(chave)].push_back(LerItemEntrada(entradaMP_, l_, cadastros_));
        ha_ = c_.next();
    }
}

void TFluxoItensEntrada::ForaDeOrdem() {
    // Names the row that broke the order by its establishment and number.
    throw std::runtime_error(fmt::format("Itens de nota de entrada ({}) fora da ordem das notas: filial {}, num. {}",
                                         entradaMP_ ? "ENTRADAMP" : "ENTRADAPROD", c_.getInt(l_.Indice("CH_FILIAL")),
                                         c_.getInt(l_.Indice("CH_DOCTO"))));
}

void TFluxoItensEntrada::ConferirFim() {
    // A row left after the slice's last document belongs to no document that was read, so it is
    // raised instead of lost.
    if (ha_) ForaDeOrdem();
}

// Moves the lines out and erases them, so a second call for the same document gets nothing; a
// document without lines gets an empty vector.
std::vector<TItemEntrada> TFluxoItensEntrada::Tomar(const std::string& serie, std::int64_t fornec) {
    auto it = grupo_.find({serie, fornec});
    if (it == grupo_.end()) return {};
    std::vector<TItemEntrada> itens = std::move(it->second);
    grupo_.erase(it);
    return itens;
}

// The statements are prepared once for the run and reopened per slice with new parameters. The
// document and ENTRADAMP statements sort only addresses, while ENTRADAPROD groups and orders in
// one query. The registers are read once here.
TLeitorNotasEntrada::TLeitorNotasEntrada(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo)
    : dm_(dm),
      sqlNotas_(dm.Consulta(db::SqlOrdenadaPorEndereco(
          kListaSelecaoNotaEnt, kSelecaoNotasEntrada + CondicoesNotasEntrada(p) + kFatiaEntrada + kOrdemNotasEntrada))),
      sqlItensMP_(dm.Consulta(
          db::SqlOrdenadaPorEndereco(std::string(kSqlEntMP) + kChaveDasLinhas + kOrigemEntMP,
                                     kSelecaoEntMP + CondicoesNotasEntrada(p) + kFatiaEntrada + kOrdemEntMP))),
      sqlItensProd_(dm.Consulta(std::string(kSqlEntProd) + kChaveDasLinhas + kOrigemEntProd + CondicoesNotasEntrada(p) +
                                kFatiaEntrada + "group by " + kGrupoEntProd + "\norder by " + kGrupoEntProd)),
      cadastros_(LerCadastrosItensEntrada(dm)),
      fatias_(CodigosFiliais(p), periodo.inicio, periodo.fim) {}

db::Cursor TLeitorNotasEntrada::Abrir(db::Statement& st) const {
    // The whole day, up to its last millisecond; the last day of the period
    // ends where the period does (23:59:59).
    const Dia dia = fatias_.DiaAtual();
    const DataHora ate = fatias_.UltimoDia() ? FazerDataHora(dia, 23, 59, 59) : FazerDataHora(dia, 23, 59, 59, 999);
    return st.set("DATA_INI", FazerDataHora(dia))
        .set("DATA_FIM", ate)
        .set("FILIAL_FATIA", static_cast<std::int64_t>(fatias_.Filial()))
        .open(dm_.Leitura());
}

bool TLeitorNotasEntrada::ProximaFatia() {
    // Before a slice closes, each line stream must be exhausted, and ConferirFim throws on
    // leftover lines.
    if (itensMP_) itensMP_->ConferirFim();
    if (itensProd_) itensProd_->ConferirFim();
    // colunas_ reads *notas_, so it goes first and is rebuilt after the cursor. grupo_ is cleared
    // so the next slice's first document always positions the streams.
    colunas_.reset();
    notas_.reset();
    itensMP_.reset();
    itensProd_.reset();
    grupo_.reset();
    // With no slice left, every optional stays empty and the caller's loop ends.
    if (!fatias_.Proxima()) return false;
    notas_.emplace(Abrir(sqlNotas_));
    colunas_.emplace(*notas_, "NOTAENT", std::vector<const char*>{"FILIAL_NE", "DOCTO_NE", "SERIE_NE", "FORNEC_NE"});
    itensMP_.emplace(Abrir(sqlItensMP_), true, cadastros_);
    itensProd_.emplace(Abrir(sqlItensProd_), false, cadastros_);
    return true;
}

bool TLeitorNotasEntrada::Proxima(TNotaEntrada& nota, std::vector<TItemEntrada>& itens) {
    // A slice without documents is passed over; the function returns false only when all slices
    // are used up.
    while (!notas_ || !notas_->next())
        if (!ProximaFatia()) return false;
    nota = LerNotaEntrada(*colunas_);
    // The full entry timestamp is used, not nota.ENTRADA_NE, which was floored to the day, so it
    // compares exactly with the lines' CH_ENTRADA.
    const DataHora entrada = notas_->getTimestamp(colunas_->Indice("ENTRADA_NE"));
    std::tuple<std::int64_t, DataHora, std::int64_t> grupo{nota.FILIAL_NE, entrada, nota.DOCTO_NE};
    // Documents of the same run (same establishment, entry and number, but another series or
    // supplier) take their lines from the group already collected; positioning again would clear
    // it.
    if (grupo != grupo_) {
        itensMP_->Posicionar(nota.FILIAL_NE, entrada, nota.DOCTO_NE);
        itensProd_->Posicionar(nota.FILIAL_NE, entrada, nota.DOCTO_NE);
        grupo_ = grupo;
    }
    // ENTRADAMP lines take precedence: a document with lines there ignores its ENTRADAPROD lines,
    // which are dropped at the next positioning.
    itens = itensMP_->Tomar(nota.SERIE_NE, nota.FORNEC_NE);
    if (itens.empty()) {
        itens = itensProd_->Tomar(nota.SERIE_NE, nota.FORNEC_NE);
        // The grouped product lines have no date of their own: the document's entry.
        std::optional<Dia> dia;
        if (nota.ENTRADA_NE) dia = std::chrono::floor<std::chrono::days>(*nota.ENTRADA_NE);
        // Every grouped line gets the document's entry day, or no date when the entry is NULL.
        for (TItemEntrada& it : itens) it.DATA = dia;
    }
    return true;
}

}  // namespace sped
