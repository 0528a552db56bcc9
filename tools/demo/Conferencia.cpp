/*
 * Checks a generated ERP database with fixed SQL and reports row counts of its tables. executar
 * runs every referential check, each a query giving the number of offending rows, then reads the
 * CNPJ and CPF columns of the registrations and tests each value; it gathers all failures rather
 * than stopping at the first. contagens counts the rows of a fixed table list for the report. Both
 * open their own transaction on the shared connection and commit it when done, and every SQL text
 * is fixed at compile time.
 */
#include "Conferencia.h"

#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "support/URotinas.h"

namespace sped::demo {

namespace {

// One referential check: the label shown when it fails and the query behind it.
struct Verificacao {
    std::string_view descricao;
    // Must give one row with one integer: each text is a count(*) or a sum of count(*) subqueries,
    // so it is never null, and zero means the check holds.
    std::string_view sql;  // counts the offending rows
};

// Each query counts rows whose codes point nowhere. Nullable links (transport, freight, stock
// item, colour) are checked only when set, so a null passes. Composite keys are matched column by
// column; for example, an item needs a NOTASAI with the same branch, number and series. The
// ITENSNS product checks split rows by COD_MPRIMA_SA: zero or null goes to the standardisation
// lookup, a positive value to MPRIMA. Checks ending in from RDB$DATABASE add several subquery
// counts into one scalar by selecting from Firebird's one-row system table.
constexpr Verificacao kVerificacoes[] = {
    {"ITENSNS sem NOTASAI",
     "select count(*) from ITENSNS I where not exists (select 1 from NOTASAI N where N.FILIAL_NS = I.FILIAL_SA "
     "and N.DOCTO_NS = I.DOCTO_SA and N.SERIE_NS = I.SERIE_SA)"},
    {"NOTASAI com filial inexistente",
     "select count(*) from NOTASAI N where not exists (select 1 from FILIAL F where F.COD_FI = N.FILIAL_NS)"},
    {"NOTASAI com participante inexistente",
     "select count(*) from NOTASAI N where not ("
     "(N.CLIFORREP_NS = 'C' and exists (select 1 from CLIENTE C where C.COD_CL = N.CODIGO_NS)) or "
     "(N.CLIFORREP_NS = 'F' and exists (select 1 from FORNECEDOR F where F.CODIGO = N.CODIGO_NS)) or "
     "(N.CLIFORREP_NS = 'R' and exists (select 1 from REPRESENTANTE R where R.COD_RE = N.CODIGO_NS)) or "
     "(N.CLIFORREP_NS = 'T' and exists (select 1 from TERCEIRIZADO T where T.COD_BA = N.CODIGO_NS)))"},
    {"NOTASAI com transportadora inexistente",
     "select count(*) from NOTASAI N where N.TRANSP_NS is not null and not exists (select 1 from FORNECEDOR F "
     "where F.CODIGO = N.TRANSP_NS)"},
    {"NOTASAI com conhecimento de frete inexistente",
     "select count(*) from NOTASAI N where N.NFFRETE_NS is not null and not exists (select 1 from NOTAENT E "
     "where E.FILIAL_NE = N.FILIAL_NS and E.DOCTO_NE = N.NFFRETE_NS and E.SERIE_NE = N.SERIEFRETE_NS and "
     "E.FORNEC_NE = N.TRNSPFRETE_NS)"},
    {"ITENSNS com produto ou padronização inexistente",
     "select count(*) from ITENSNS I where coalesce(I.COD_MPRIMA_SA, 0) = 0 and not exists (select 1 from "
     "PADRONIZ_PRODUTO P where P.PROD_PP = I.COD_PROD_SA and P.PADRONIZ_PP = I.COD_PADRON_SA)"},
    {"ITENSNS com matéria-prima ou cor inexistente",
     "select count(*) from ITENSNS I where I.COD_MPRIMA_SA > 0 and (not exists (select 1 from MPRIMA M where "
     "M.COD_MP = I.COD_MPRIMA_SA) or (I.COR_MPRIMA_SA is not null and not exists (select 1 from TABELA T where "
     "T.NUM_TA = '23' and T.COD_TA = I.COR_MPRIMA_SA)))"},
    {"ITENSNS com CFOP fora da tabela da filial",
     "select count(*) from ITENSNS I where not exists (select 1 from CFOP C where C.FILIAL_CF = I.FILIAL_SA and "
     "C.CFOP_CF = I.CFOP_SA)"},
    {"ITENSNS com CST de PIS/COFINS inexistente",
     "select count(*) from ITENSNS I where not exists (select 1 from CST_PIS_COFINS C where C.CST_PF = "
     "I.CST_PIS_SA) or not exists (select 1 from CST_PIS_COFINS C where C.CST_PF = I.CST_COFINS_SA)"},
    {"ITENSNS com unidade inexistente",
     "select count(*) from ITENSNS I where not exists (select 1 from TABELA T where T.NUM_TA = '07' and T.COD_TA "
     "= I.UN_SA)"},
    {"ITENSNS com item de estoque inexistente",
     "select count(*) from ITENSNS I where I.ID_PROD_ITEM_ESTOQUE_SA is not null and not exists (select 1 from "
     "PROD_ITEM_ESTOQUE P where P.ID_PI = I.ID_PROD_ITEM_ESTOQUE_SA)"},
    {"ITENSNS_PISCOFINS sem NOTASAI",
     "select count(*) from ITENSNS_PISCOFINS P where not exists (select 1 from NOTASAI N where N.FILIAL_NS = "
     "P.FILIAL_PC and N.DOCTO_NS = P.DOCTO_PC and N.SERIE_NS = P.SERIE_PC)"},
    {"NOTAENT com filial inexistente",
     "select count(*) from NOTAENT N where not exists (select 1 from FILIAL F where F.COD_FI = N.FILIAL_NE)"},
    {"NOTAENT com participante inexistente",
     "select count(*) from NOTAENT N where not ("
     "(N.CLIFOR_NE = 'C' and exists (select 1 from CLIENTE C where C.COD_CL = N.FORNEC_NE)) or "
     "(N.CLIFOR_NE = 'F' and exists (select 1 from FORNECEDOR F where F.CODIGO = N.FORNEC_NE)))"},
    {"NOTAENT com tipo de documento inexistente",
     "select count(*) from NOTAENT N where not exists (select 1 from TIPO_DOCTO_FISCAL T where T.COD_TD = "
     "N.TPDOC_NE)"},
    {"NOTAENT com natureza (CFOP) inexistente",
     "select count(*) from NOTAENT N where not exists (select 1 from TABELA T where T.NUM_TA = '17' and T.COD_TA "
     "= N.NATOPER_NE) or not exists (select 1 from CFOP C where C.FILIAL_CF = N.FILIAL_NE and C.CFOP_CF = "
     "N.NATOPER_NE)"},
    {"NOTAENT com CST de PIS/COFINS inexistente",
     "select count(*) from NOTAENT N where N.CST_PIS_NE is not null and not exists (select 1 from CST_PIS_COFINS "
     "C where C.CST_PF = N.CST_PIS_NE)"},
    {"NOTAENT com frete de compra inexistente",
     "select count(*) from NOTAENT N where N.FRETE_NF_NE is not null and not exists (select 1 from NOTAENT E "
     "where E.FILIAL_NE = N.FILIAL_NE and E.DOCTO_NE = N.FRETE_NF_NE and E.SERIE_NE = N.FRETESERIE_NE and "
     "E.FORNEC_NE = N.FRETEFORNEC_NE)"},
    {"Nota de entrada própria sem NOTASAI",
     "select count(*) from NOTAENT N where N.EMITENTE_NE = 'S' and not exists (select 1 from NOTASAI S where "
     "S.FILIAL_NS = N.FILIAL_NE and S.DOCTO_NS = N.DOCTO_NE and S.SERIE_NS = N.SERIE_NE)"},
    {"ENTRADAMP sem NOTAENT",
     "select count(*) from ENTRADAMP E where not exists (select 1 from NOTAENT N where N.FILIAL_NE = E.FILIAL_EMP "
     "and N.FORNEC_NE = E.FORNEC_EMP and N.DOCTO_NE = E.DOCTO_EMP and N.SERIE_NE = E.SERIE_EMP)"},
    {"ENTRADAMP com matéria-prima, cor, produto ou padronização inexistente",
     "select count(*) from ENTRADAMP E where (E.MPRIMA_EMP > 0 and not exists (select 1 from MPRIMA M where "
     "M.COD_MP = E.MPRIMA_EMP)) or (E.COR_EMP is not null and not exists (select 1 from TABELA T where T.NUM_TA "
     "= '23' and T.COD_TA = E.COR_EMP)) or (E.PROD_EMP is not null and not exists (select 1 from "
     "PADRONIZ_PRODUTO P where P.PROD_PP = E.PROD_EMP and P.PADRONIZ_PP = E.PADRON_EMP))"},
    {"ENTRADAMP com CFOP, CST ou unidade inexistente",
     "select count(*) from ENTRADAMP E where not exists (select 1 from CFOP C where C.FILIAL_CF = E.FILIAL_EMP "
     "and C.CFOP_CF = E.CFOP_EMP) or not exists (select 1 from CST_PIS_COFINS C where C.CST_PF = E.CST_PIS_EMP) "
     "or not exists (select 1 from TABELA T where T.NUM_TA = '07' and T.COD_TA = E.UN_COMERCIAL_EMP)"},
    {"ENTRADAMP devolvendo item de venda inexistente",
     "select count(*) from ENTRADAMP E where E.NF_DEVOL_EMP is not null and not exists (select 1 from ITENSNS I "
     "where I.FILIAL_SA = E.FILIAL_DEVOL_EMP and I.DOCTO_SA = E.NF_DEVOL_EMP and I.SERIE_SA = E.SERIE_DEVOL_EMP "
     "and I.ITEM_SA = E.ITEM_DEVOL_EMP)"},
    {"ENTRADAPROD sem NOTAENT ou com padronização inexistente",
     "select count(*) from ENTRADAPROD E where not exists (select 1 from NOTAENT N where N.FILIAL_NE = "
     "E.FILIAL_EP and N.FORNEC_NE = E.FORNEC_EP and N.DOCTO_NE = E.DOCTO_EP and N.SERIE_NE = E.SERIE_EP) or not "
     "exists (select 1 from PADRONIZ_PRODUTO P where P.PROD_PP = E.PROD_EP and P.PADRONIZ_PP = E.PADRONIZ_EP)"},
    {"INFCOMPL_NF sem documento ou observação",
     "select count(*) from INFCOMPL_NF I where (I.FORNEC_IC = 0 and not exists (select 1 from NOTASAI N where "
     "N.FILIAL_NS = I.FILIAL_IC and N.DOCTO_NS = I.DOCTO_IC and N.SERIE_NS = I.SERIE_IC)) or (I.FORNEC_IC <> 0 "
     "and not exists (select 1 from NOTAENT N where N.FILIAL_NE = I.FILIAL_IC and N.FORNEC_NE = I.FORNEC_IC and "
     "N.DOCTO_NE = I.DOCTO_IC and N.SERIE_NE = I.SERIE_IC)) or not exists (select 1 from OBSNF O where "
     "O.FILIAL_OBS = I.FILIAL_IC and O.COD_OBS = I.COD_INF_IC)"},
    {"TITULO ou CCUSTO sem documento de entrada",
     "select (select count(*) from TITULO T where not exists (select 1 from NOTAENT N where N.FILIAL_NE = "
     "T.FILIAL_TI and N.FORNEC_NE = T.FORNEC_TI and N.DOCTO_NE = T.NUM_TI)) + (select count(*) from CCUSTO C "
     "where not exists (select 1 from NOTAENT N where N.FILIAL_NE = C.FILIAL_CC and N.FORNEC_NE = C.FORNEC_CC "
     "and N.DOCTO_NE = C.NUMDUP_CC)) from RDB$DATABASE"},
    {"Participante com país ou município inexistente",
     "select (select count(*) from CLIENTE C where not exists (select 1 from PAIS P where P.COD_PA = C.PAIS_CL) "
     "or (C.CODMUNICIPIO_CL is not null and not exists (select 1 from CIDADE M where M.COD_MUNICIPIO_IBGE_CI = "
     "C.CODMUNICIPIO_CL)) or (C.CODMUNICIPIO_CL is null and not exists (select 1 from CIDADE M where M.NOME_CI = "
     "C.CIDADE_CL and M.UF_CI = C.UF_CL))) + (select count(*) from FORNECEDOR F where not exists (select 1 from "
     "PAIS P where P.COD_PA = F.PAIS_FO) or not exists (select 1 from CIDADE M where M.COD_MUNICIPIO_IBGE_CI = "
     "F.CODMUNICIPIO_FO)) + (select count(*) from REPRESENTANTE R where not exists (select 1 from CIDADE M where "
     "M.COD_MUNICIPIO_IBGE_CI = R.CODMUNICIPIO_RE) or not exists (select 1 from PAIS P where P.COD_PA = "
     "R.PAIS_RE)) + (select count(*) from TERCEIRIZADO T where not exists (select 1 from CIDADE M where "
     "M.COD_MUNICIPIO_IBGE_CI = T.CODMUNICIPIO_BA) or not exists (select 1 from PAIS P where P.COD_PA = "
     "T.PAIS_BA)) + (select count(*) from FILIAL F where not exists (select 1 from CIDADE M where "
     "M.COD_MUNICIPIO_IBGE_CI = F.CODMUNICIPIO_FI) or not exists (select 1 from CONTABILISTA C where C.ID_CT = "
     "F.ID_CONTABILISTA_FI)) from RDB$DATABASE"},
    {"Produto ou matéria-prima com conta, unidade, atividade ou vínculo inexistente",
     "select (select count(*) from PRODUTO P where not exists (select 1 from CONTACONTABIL C where C.COD_CC = "
     "P.CODCONTABIL_PR) or not exists (select 1 from TABELA T where T.NUM_TA = '07' and T.COD_TA = P.UN_PR) or "
     "not exists (select 1 from ATIV_ECON_CONTPREV A where A.CODIGO_AE = P.ATIV_ECON_CONTPREV_PR) or "
     "(P.COD_MPRIMA_PR is not null and not exists (select 1 from MPRIMA M where M.COD_MP = P.COD_MPRIMA_PR))) + "
     "(select count(*) from MPRIMA M where not exists (select 1 from CONTACONTABIL C where C.COD_CC = "
     "M.CODCONTABIL_MP) or not exists (select 1 from TABELA T where T.NUM_TA = '07' and T.COD_TA = M.UN_MP)) "
     "from RDB$DATABASE"},
    {"Cadastros de itens com produto ou matéria-prima inexistente",
     "select (select count(*) from PADRONIZ_PRODUTO X where not exists (select 1 from PRODUTO P where P.COD_PR = "
     "X.PROD_PP)) + (select count(*) from CODBARRA X where not exists (select 1 from PADRONIZ_PRODUTO P where "
     "P.PROD_PP = X.PRODUTO_CB and P.PADRONIZ_PP = X.PADRON_CB)) + (select count(*) from PRODUTO_COD_DESC_FAT X "
     "where not exists (select 1 from PADRONIZ_PRODUTO P where P.PROD_PP = X.PRODUTO_PF and P.PADRONIZ_PP = "
     "X.PADRONIZ_PF)) + (select count(*) from PROD_ITEM_ESTOQUE X where not exists (select 1 from "
     "PADRONIZ_PRODUTO P where P.PROD_PP = X.PROD_PI and P.PADRONIZ_PP = X.PADRON_PI)) + (select count(*) from "
     "PROD_ITEM_ESTOQUE_ALT X where not exists (select 1 from PROD_ITEM_ESTOQUE P where P.ID_PI = "
     "X.ID_PROD_ITEM_ESTOQUE_PA)) + (select count(*) from MPRIMA_PRODUTO_ALTERACOES X where (X.MPRIMA_MA > 0 and "
     "not exists (select 1 from MPRIMA M where M.COD_MP = X.MPRIMA_MA)) or (X.PROD_MA <> '0' and not exists "
     "(select 1 from PRODUTO P where P.COD_PR = X.PROD_MA))) + (select count(*) from MPRIMA_FORNEC X where not "
     "exists (select 1 from MPRIMA M where M.COD_MP = X.MPRIMA_MF) or not exists (select 1 from FORNECEDOR F "
     "where F.CODIGO = X.FORNEC_MF)) + (select count(*) from CONVERSAO_UN X where not exists (select 1 from "
     "MPRIMA M where M.COD_MP = X.MPRIMA_CV)) from RDB$DATABASE"},
    {"CFOP com filial ou conta inexistente",
     "select count(*) from CFOP C where not exists (select 1 from FILIAL F where F.COD_FI = C.FILIAL_CF) or "
     "(C.CODCONTAB_SPED_CF is not null and not exists (select 1 from CONTACONTABIL A where A.COD_CC = "
     "C.CODCONTAB_SPED_CF))"},
    {"Gerador ID_PROD_ITEM_ESTOQUE atrás dos itens de estoque",
     "select count(*) from RDB$DATABASE where gen_id(ID_PROD_ITEM_ESTOQUE, 0) < (select coalesce(max(ID_PI), 0) "
     "from PROD_ITEM_ESTOQUE)"},
};

// Registrations whose CNPJ or CPF must be valid (participants abroad have none).
constexpr std::pair<std::string_view, std::string_view> kDocumentos[] = {
    {"FILIAL", "select CGC_FI from FILIAL"},
    {"CONTABILISTA", "select CPF_CT from CONTABILISTA union all select CNPJ_CT from CONTABILISTA"},
    {"CLIENTE", "select CGC_CL from CLIENTE where PAIS_CL = '030'"},
    {"FORNECEDOR", "select CNPJ_FO from FORNECEDOR where PAIS_FO = '030'"},
    {"REPRESENTANTE", "select CNPJ_RE from REPRESENTANTE"},
    {"TERCEIRIZADO", "select CNPJ_BA from TERCEIRIZADO"},
};

// The report's tables, in the order contagens returns them. A table missing here is neither
// counted nor shown. Each name is pasted into SQL text, so entries must be plain table names.
constexpr std::string_view kTabelas[] = {
    "FILIAL",
    "CONTABILISTA",
    "CLIENTE",
    "FORNECEDOR",
    "REPRESENTANTE",
    "TERCEIRIZADO",
    "PAIS",
    "CIDADE",
    "TABELA",
    "PARAM",
    "CONFIG",
    "CFOP",
    "CST_PIS_COFINS",
    "TIPO_DOCTO_FISCAL",
    "CONTACONTABIL",
    "ATIV_ECON_CONTPREV",
    "OBS_FISCAL",
    "OBSNF",
    "MPRIMA",
    "MPRIMA_FORNEC",
    "CONVERSAO_UN",
    "PRODUTO",
    "PADRONIZ_PRODUTO",
    "CODBARRA",
    "PRODUTO_COD_DESC_FAT",
    "PROD_ITEM_ESTOQUE",
    "PROD_ITEM_ESTOQUE_ALT",
    "MPRIMA_PRODUTO_ALTERACOES",
    "NOTASAI",
    "ITENSNS",
    "ITENSNS_PISCOFINS",
    "FRETE_NOTAFISCAL",
    "INFCOMPL_NF",
    "INFCOMPL_NF_AJUSTES",
    "NOTAENT",
    "ENTRADAMP",
    "ENTRADAPROD",
    "TITULO",
    "CCUSTO",
    "SPED_EFD",
};

}  // namespace

// Every check runs even after one fails. A failed check adds a line such as "NOTASAI com filial
// inexistente: 3 registro(s)", and a bad document adds one line per value. The result lists the
// checks first, then the documents table by table.
std::vector<std::string> Conferencia::executar() {
    // Empty at the end means every check and every document passed.
    std::vector<std::string> falhas;
    // One transaction serves all queries and is committed once every one has been read; an
    // exception from any query propagates before the commit and ends the run.
    auto tx = con_.begin(true);
    // A NOTAENT's nature must exist both in the TABELA list and in the branch's CFOP table. An
    // incoming note with EMITENTE_NE 'S' needs a NOTASAI with the same branch, number and series.
    // An INFCOMPL_NF row with FORNEC_IC 0 looks for an outgoing note; any other value looks for an
    // incoming note keyed also by supplier. TITULO and CCUSTO match their incoming note without a
    // series.
    for (const auto& v : kVerificacoes) {
        // The participant checks choose the registration by letter. CLIFORREP_NS C, F, R or T
        // sends CODIGO_NS to CLIENTE, FORNECEDOR, REPRESENTANTE or TERCEIRIZADO; CLIFOR_NE C or F
        // sends FORNEC_NE to CLIENTE or FORNECEDOR. Any other non-null letter counts as a failure.
        // A customer without CODMUNICIPIO_CL must instead match a CIDADE by name and state.
        const std::int64_t n = db::scalarInt(con_, tx, v.sql);
        // The generator check reads gen_id with step 0, which returns the current value without
        // advancing it. It counts 1 when that value is below the largest ID_PI, and 0 on an empty
        // table through coalesce.
        if (n != 0) falhas.push_back(fmt::format("{}: {} registro(s)", v.descricao, n));
    }
    // Next, the document columns of kDocumentos, one query per registration. CONTABILISTA yields
    // both its CPF and its CNPJ through union all. CLIENTE and FORNECEDOR are limited to the
    // country code written in their query, so their other rows are not tested.
    for (const auto& [tabela, sql] : kDocumentos) {
        // Each statement is prepared and opened inside the same transaction as the checks.
        db::Statement st(con_, sql);
        auto cursor = st.open(tx);
        while (cursor.next()) {
            // Column 0 read as text; each query selects exactly one column.
            const std::string documento = cursor.getString(0);
            // Each value CgcCpfValido rejects adds its own line with the table and the quoted
            // value, so a repeated bad value appears once per row.
            if (!CgcCpfValido(documento))
                falhas.push_back(fmt::format("{}: CNPJ/CPF inválido \"{}\"", tabela, documento));
        }
    }
    // Committed only after every cursor has been read to the end.
    tx.commit();
    return falhas;
}

// One pair per kTabelas entry, in list order, each counted with a plain count(*) in one
// transaction committed at the end.
std::vector<std::pair<std::string, std::int64_t>> Conferencia::contagens() {
    std::vector<std::pair<std::string, std::int64_t>> r;
    auto tx = con_.begin(true);
    for (const auto& tabela : kTabelas) {
        // Table names come from the list above, never from outside.
        r.emplace_back(tabela, db::scalarInt(con_, tx, fmt::format("select count(*) from {}", tabela)));
    }
    tx.commit();
    return r;
}

}  // namespace sped::demo
