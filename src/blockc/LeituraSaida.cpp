/*
 * Reads the period's outgoing invoices (NOTASAI) and their item lines for the block C rules, one
 * establishment and day at a time. Each statement first sorts only the addresses of the rows that
 * pass the shared conditions of CondicoesNotasSaida, then fetches the wide rows by address.
 * TLeitorNotasSaida walks the invoice cursor and the item cursor side by side, taking each
 * invoice's lines as the run of item rows with its key. It completes each line with the payroll
 * activity, read once per run, and the revenue natures, read once per slice. Proxima has to be
 * called until it returns false so that a leftover item row is caught; the count and the
 * complementary information are separate one-shot reads.
 */
#include "blockc/LeituraSaida.h"

#include <stdexcept>
#include <utility>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "db/SqlOrdenada.h"
#include "support/Texto.h"

namespace sped {
namespace {

// Ends every line with a newline, the last one included, so another clause can follow directly; an
// empty list gives an empty string.
std::string Juntar(const std::vector<std::string>& linhas) {
    std::string s;
    for (const auto& l : linhas) {
        s += l;
        s += '\n';
    }
    return s;
}

// The items of the selected invoices, all in one statement, in the order of
// the invoices (the same keys as the main statement, then the item number):
// the invoice loop takes each invoice's lines from it as it goes, with no
// statement per invoice. The engine sorts only the rows' addresses
// (SqlOrdenadaPorEndereco); the wide rows are fetched by address afterwards.
constexpr const char* kSelectItens =
    "select ITEM_SA, PROD_SA, DESC_SA, TAMANHO_SA, COR_MPRIMA_SA, INFAD_SA, QTDE_SA, QTDE_REAL_SA, PRECO_SA, UN_SA, "
    "PRREAL_SA, CST_SA, CFOP_SA,\n"
    "       BICM_SA, ALIQICM_SA, VRICM_SA, CST_IPI_SA, CST_PIS_SA, CST_COFINS_SA, CODBARRAS_SA, "
    "ID_PROD_ITEM_ESTOQUE_SA, DATA_SA,\n"
    "       CODTRIB_IPI_SA, BASECALCIPI_SA, ALIQIPI_SA, VRIPI_SA, ALIQ_PIS_SA, VRDESCTO_SA, COD_MPRIMA_SA,\n"
    "       ALIQ_COFINS_SA, VALOR_PIS_SA, VALOR_COFINS_SA, COD_PROD_SA, COD_PADRON_SA,\n"
    "       BCALC_SUF_ICMS_SA, ALIQ_SUF_ICMS_SA, VRDESCTO_SUFRAMA_SA, VRDESCTO_SUF_PIS_SA, VRDESCTO_SUF_COFINS_SA, "
    "VR_DESON_ICMS_SA,\n"
    "       ALIQ_ICMS_SUBST_SA, BASE_ICMS_SUBST_SA, VALOR_ICMS_SUBST_SA, VRFRETE_SA, VRSEGURO_SA, VRDESPESA_SA,\n"
    "       IIF(I.BCALC_PIS_COFINS_SA IS NULL,  I.PRREAL_SA, I.BCALC_PIS_COFINS_SA) BASE_PIS_COFINS,\n"
    "       I.FILIAL_SA, I.DOCTO_SA, I.SERIE_SA\n"
    "from (%s) S\n"
    "inner join ITENSNS I on I.RDB$DB_KEY = S.LINHA\n";

// The invoices' order. The items statement repeats the same keys with the NS. prefix and adds
// ITEM_SA, and Proxima's pairing only works while the two orders agree.
constexpr const char* kOrdemNotasSaida = "order by FILIAL_NS, EMISSAO_NS, DOCTO_NS, SERIE_NS";

// Copies one invoice row by column name. A null emission date becomes a default Dia instead of
// failing, while DTSAIDA_NS stays optional; the establishment is narrowed to int, the type Proxima
// compares item rows against.
TNotaSaida LerNota(TLeitorColunas& c) {
    TNotaSaida n;
    n.FILIAL_NS = static_cast<int>(c.Inteiro("FILIAL_NS"));
    n.DOCTO_NS = c.Inteiro("DOCTO_NS");
    n.SERIE_NS = c.Texto("SERIE_NS");
    n.EMISSAO_NS = c.Data("EMISSAO_NS").value_or(Dia{});
    n.DTSAIDA_NS = c.Data("DTSAIDA_NS");
    n.VALOR_NS = c.Exato("VALOR_NS");
    n.CLIFORREP_NS = c.Texto("CLIFORREP_NS");
    n.CODIGO_NS = c.Inteiro("CODIGO_NS");
    n.CHAVE_NFE_NS = c.Texto("CHAVE_NFE_NS");
    n.PRAZO_NS = c.Texto("PRAZO_NS");
    n.NUMPARC_NS = c.Inteiro("NUMPARC_NS");
    n.MODELO_DOC_NS = c.Texto("MODELO_DOC_NS");
    n.TPNOTA_NS = c.Texto("TPNOTA_NS");
    n.FINALIDADE_NFE_NS = c.Texto("FINALIDADE_NFE_NS");
    n.SITUACAO_NS = c.Texto("SITUACAO_NS");
    n.VRDESCTO_NS = c.Exato("VRDESCTO_NS");
    n.VRDESCTOSUFRAMA_NS = c.Exato("VRDESCTOSUFRAMA_NS");
    n.VRDESCTOCOFINS_NS = c.Exato("VRDESCTOCOFINS_NS");
    n.VRDESCTOPIS_NS = c.Exato("VRDESCTOPIS_NS");
    n.VRMERC_NS = c.Exato("VRMERC_NS");
    n.TPFRETE_NS = c.Texto("TPFRETE_NS");
    n.VRFRETE_NS = c.Exato("VRFRETE_NS");
    n.VRSEGURO_NS = c.Exato("VRSEGURO_NS");
    n.VRDESPESA_NS = c.Exato("VRDESPESA_NS");
    n.BICMS_NS = c.Exato("BICMS_NS");
    n.VRICMS_NS = c.Exato("VRICMS_NS");
    n.BSUBSTICM_NS = c.Exato("BSUBSTICM_NS");
    n.VALSUBSTICM_NS = c.Exato("VALSUBSTICM_NS");
    n.VRIPI_NS = c.Exato("VRIPI_NS");
    n.VALORPIS_NS = c.Exato("VALORPIS_NS");
    n.VALORCOFINS_NS = c.Exato("VALORCOFINS_NS");
    n.CODSTATUS_NFE_NS = c.Texto("CODSTATUS_NFE_NS");
    n.OBSERVACOES_NS = c.Texto("OBSERVACOES_NS");
    n.NATOPER_NS = c.Texto("NATOPER_NS");
    n.SERFISC_NS = c.Texto("SERFISC_NS");
    n.CNPJ_NS = c.Texto("CNPJ_NS");
    n.INDPAG_XML_NS = c.Texto("INDPAG_XML_NS");
    n.DOCTO_FISCAL_NS = c.Texto("DOCTO_FISCAL_NS");
    n.CNPJ_FILIAL = c.Texto("CNPJ_FILIAL");
    return n;
}

// Copies one item row by column name; the activity and revenue-nature fields are left for Proxima
// to fill. Fields with shortened names (QTDE, PRECO, VRIPI…) take the _SA column of the same stem.
TItemSaida LerItem(TLeitorColunas& c) {
    TItemSaida i;
    i.ITEM_SA = c.Inteiro("ITEM_SA");
    i.PROD_SA = c.Texto("PROD_SA");
    i.DESC_SA = c.Texto("DESC_SA");
    i.TAMANHO_SA = c.Texto("TAMANHO_SA");
    i.COR_MPRIMA_SA = c.Texto("COR_MPRIMA_SA");
    i.INFAD_SA = c.Texto("INFAD_SA");
    i.QTDE = c.Exato("QTDE_SA");
    i.QTDE_REAL = c.Exato("QTDE_REAL_SA");
    i.PRECO = c.Exato("PRECO_SA");
    i.UN_SA = c.Texto("UN_SA");
    i.PRREAL = c.Exato("PRREAL_SA");
    i.CST_SA = c.Texto("CST_SA");
    i.CFOP_SA = c.Texto("CFOP_SA");
    i.BICM_SA = c.Exato("BICM_SA");
    i.ALIQICM_SA = c.Exato("ALIQICM_SA");
    i.VRICM_SA = c.Exato("VRICM_SA");
    i.CST_IPI_SA = c.Texto("CST_IPI_SA");
    i.CST_PIS_SA = c.Texto("CST_PIS_SA");
    i.CST_COFINS_SA = c.Texto("CST_COFINS_SA");
    i.ID_PROD_ITEM_ESTOQUE_SA = c.Inteiro("ID_PROD_ITEM_ESTOQUE_SA");
    i.DATA_SA = c.Data("DATA_SA");
    i.CODTRIB_IPI_SA = c.Texto("CODTRIB_IPI_SA");
    i.BASECALCIPI_SA = c.Exato("BASECALCIPI_SA");
    i.ALIQIPI_SA = c.Exato("ALIQIPI_SA");
    i.VRIPI = c.Exato("VRIPI_SA");
    i.ALIQ_PIS_SA = c.Exato("ALIQ_PIS_SA");
    i.VRDESCTO = c.Exato("VRDESCTO_SA");
    i.COD_MPRIMA_SA = c.Inteiro("COD_MPRIMA_SA");
    i.ALIQ_COFINS_SA = c.Exato("ALIQ_COFINS_SA");
    i.VALOR_PIS_SA = c.Exato("VALOR_PIS_SA");
    i.VALOR_COFINS_SA = c.Exato("VALOR_COFINS_SA");
    i.COD_PROD_SA = c.Texto("COD_PROD_SA");
    i.COD_PADRON_SA = c.Texto("COD_PADRON_SA");
    i.VRDESCTO_SUFRAMA = c.Exato("VRDESCTO_SUFRAMA_SA");
    i.VRDESCTO_SUF_PIS = c.Exato("VRDESCTO_SUF_PIS_SA");
    i.VRDESCTO_SUF_COFINS = c.Exato("VRDESCTO_SUF_COFINS_SA");
    i.ALIQ_ICMS_SUBST_SA = c.Exato("ALIQ_ICMS_SUBST_SA");
    i.BASE_ICMS_SUBST_SA = c.Exato("BASE_ICMS_SUBST_SA");
    i.VALOR_ICMS_SUBST = c.Exato("VALOR_ICMS_SUBST_SA");
    i.VRFRETE = c.Exato("VRFRETE_SA");
    i.VRSEGURO = c.Exato("VRSEGURO_SA");
    i.VRDESPESA = c.Exato("VRDESPESA_SA");
    i.BASE_PIS_COFINS = c.Exato("BASE_PIS_COFINS");
    return i;
}

// The economic activity of the payroll contribution of every product and
// raw material, with its rate, read once per run: an item line takes the
// raw material's when it names one (COD_MPRIMA_SA > 0), the product's
// otherwise; neither when the code is not registered.
template <typename Chave>
std::map<Chave, TAtividadeContribuicao> LerAtividades(TdmPrinc& dm, const std::string& sql,
                                                      Chave (*chave)(db::Cursor&)) {
    // emplace keeps the first row when a key repeats; because of the left join, a code whose
    // activity is not registered still gets an entry.
    std::map<Chave, TAtividadeContribuicao> r;
    db::Statement& st = dm.Consulta(sql);
    auto c = st.open(dm.Leitura());
    // Column 0 holds the key handed to the chave function; the reader fetches ATIV_ECON and
    // ALIQ_AE by name for each row.
    TLeitorColunas col(c, "ATIV_ECON_CONTPREV");
    while (c.next()) r.emplace(chave(c), TAtividadeContribuicao{col.Texto("ATIV_ECON"), col.Exato("ALIQ_AE")});
    return r;
}

// Product codes are kept without trailing blanks to match the trimmed COD_PROD_SA used in Proxima,
// so "AB12  " and "AB12" find the same entry.
std::string ChaveProduto(db::Cursor& c) { return std::string(SemBrancosFinais(c.getString(0))); }
std::int64_t ChaveMPrima(db::Cursor& c) { return c.getInt(0); }

}  // namespace

// The first line starts with "where", and the lines are meant to be joined with Juntar; every
// caller binds :DATA_INI and :DATA_FIM. CFOPs from 5000 up pass, as do invoices without a CFOP and
// those below 4000 of type C or N. An NFE needs a non-empty protocol number, and NFS documents are
// left out.
std::vector<std::string> CondicoesNotasSaida(const TParametros& p) {
    return {"where " + FiltroFiliais(p, "FILIAL_NS"),
            "and EMISSAO_NS>=:DATA_INI",
            "and EMISSAO_NS<=:DATA_FIM",
            "and ((CFOP_NS>='5000') or (CFOP_NS is null) or (CFOP_NS<'4000' and TPNOTA_NS in ('C', 'N')))",
            "and ((ESPECIE_DOC_NS <> 'NFE') or (ESPECIE_DOC_NS is null) or (ESPECIE_DOC_NS = 'NFE' and "
            "NUM_PROTOC_NFE_NS <> ''))",
            "and ((ESPECIE_DOC_NS <> 'NFS') OR (ESPECIE_DOC_NS IS NULL))"};
}

// Counts the selected invoices over the whole period; a cursor with no row gives 0.
std::int64_t SelecionarNotasSaida(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo) {
    db::Statement& st = dm.Consulta("select count(*) as QTDE_REG from NOTASAI NS\n" + Juntar(CondicoesNotasSaida(p)));
    st.set("DATA_INI", periodo.Inicio()).set("DATA_FIM", periodo.Fim());
    auto c = st.open(dm.Leitura());
    return c.next() ? c.getInt(0) : 0;
}

// The inner query keeps only the addresses of the rows that pass, in kOrdemNotasSaida order, and
// the outer select joins back by RDB$DB_KEY for the wide columns. The carrier comes by left join,
// so an invoice without one still comes; two correlated subqueries add the freight bill count and
// the establishment's CNPJ.
std::string SqlNotasSaida(const TParametros& p, std::string_view condicaoExtra) {
    constexpr const char* select =
        "select FILIAL_NS, DOCTO_NS, SERIE_NS, EMISSAO_NS, VALOR_NS, CLIFORREP_NS, CODIGO_NS,\n"
        "       CHAVE_NFE_NS, PRAZO_NS, NUMPARC_NS, MODELO_DOC_NS, TPNOTA_NS, FINALIDADE_NFE_NS,\n"
        "       SITUACAO_NS, VRDESCTO_NS, VRDESCTOSUFRAMA_NS, VRDESCTOCOFINS_NS, VRDESCTOPIS_NS,\n"
        "       VRMERC_NS, TPFRETE_NS, VRFRETE_NS, VRSEGURO_NS, VRDESPESA_NS, BICMS_NS, VRICMS_NS,\n"
        "       BSUBSTICM_NS, VALSUBSTICM_NS, VRIPI_NS, VALORPIS_NS, VALORCOFINS_NS, CODSTATUS_NFE_NS,\n"
        "       OBSERVACOES_NS, TRANSP_NS, PESOL_NS, PESOB_NS, PLACA_NS, PLACA_UF_NS, QTVOLUME_NS,\n"
        "       NATOPER_NS, SERFISC_NS, CFOP_NS, DTSAIDA_NS, CNPJ_NS, UF_NS, INDPAG_XML_NS, INSCEST_NS,\n"
        "       FRETEICMS_NS, VRICMFRETE_NS, BICMFRETE_NS, ALIQICMFRETE_NS, DOCTO_FISCAL_NS, \n"
        "       TR.TIPO_TRANSPORTADOR_FO as TIPO_TRANSPORTADOR, TR.CNPJ_FO as CNPJ_TRANSPORTADOR, TR.UF as "
        "UF_TRANSPORTADOR,\n"
        "       (select count(*) from FRETE_NOTAFISCAL FN where FN.TIPONOTA_FN='S' and FN.DOCTONOTA_FN = "
        "NS.DOCTO_NS and FN.SERIENOTA_FN = NS.SERIE_NS and FN.FILIALNOTA_FN = NS.FILIAL_NS) as "
        "QTDE_CONHEC_FRETE,\n"
        "       (select CGC_FI from FILIAL FI where FI.COD_FI = NS.FILIAL_NS) as CNPJ_FILIAL\n"
        "from (%s) S\n"
        "inner join NOTASAI NS on NS.RDB$DB_KEY = S.LINHA\n"
        "left join FORNECEDOR TR on TR.CODIGO = NS.TRANSP_NS\n";
    // condicaoExtra is pasted between the last condition line and the order by, so it has to
    // continue the where clause.
    return db::SqlOrdenadaPorEndereco(select, "select NS.RDB$DB_KEY as LINHA from NOTASAI NS\n" +
                                                  Juntar(CondicoesNotasSaida(p)) + std::string(condicaoExtra) +
                                                  kOrdemNotasSaida);
}

// Reads the complementary lines stored under partner 0 for the invoices that pass the period's
// conditions. They are keyed by establishment, number and series, and each invoice's lines are
// kept in the order the cursor returns them.
TInfComplementarSaida LerInfComplementarSaida(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo) {
    const std::string condicoes = Juntar(CondicoesNotasSaida(p));
    TInfComplementarSaida r;
    db::Statement& st = dm.Consulta(
        "select I.FILIAL_IC, I.DOCTO_IC, I.SERIE_IC, I.COD_INF_IC, I.TIPO_REG_IC, I.TXT_COMPL_IC\n"
        "from INFCOMPL_NF I\n"
        "inner join NOTASAI NS on NS.FILIAL_NS = I.FILIAL_IC and NS.DOCTO_NS = I.DOCTO_IC and NS.SERIE_NS = "
        "I.SERIE_IC and I.FORNEC_IC = 0\n" +
        condicoes);
    st.set("DATA_INI", periodo.Inicio()).set("DATA_FIM", periodo.Fim());
    {
        // The braces close this cursor before the adjustments statement opens its own.
        auto c = st.open(dm.Leitura());
        while (c.next())
            r.linhas[{static_cast<int>(c.getInt(0)), c.getInt(1), c.getString(2)}].push_back(
                {c.getString(3), c.getString(4), c.getString(5)});
    }
    // With no complementary line at all, the adjustments query is skipped and ajustes stays empty.
    if (r.linhas.empty()) return r;
    db::Statement& aj = dm.Consulta(
        "select AJ.FILIAL_AJ, AJ.DOCTO_AJ, AJ.SERIE_AJ, AJ.COD_INF_AJ\n"
        "from INFCOMPL_NF_AJUSTES AJ\n"
        "inner join NOTASAI NS on NS.FILIAL_NS = AJ.FILIAL_AJ and NS.DOCTO_NS = AJ.DOCTO_AJ and NS.SERIE_NS = "
        "AJ.SERIE_AJ and AJ.FORNEC_AJ = 0\n" +
        condicoes);
    aj.set("DATA_INI", periodo.Inicio()).set("DATA_FIM", periodo.Fim());
    // The set drops a code repeated for the same invoice.
    auto c = aj.open(dm.Leitura());
    while (c.next()) r.ajustes[{static_cast<int>(c.getInt(0)), c.getInt(1), c.getString(2)}].insert(c.getString(3));
    return r;
}

// Prepares the three per-slice statements once, each filtered by the same conditions plus
// kFatiaNotasSaida, and reads the two activity maps for the whole run. The items statement is
// ordered by the invoices' keys and then ITEM_SA, and Proxima's pairing rests on that order. The
// natures statement needs no order because its rows go into a map.
TLeitorNotasSaida::TLeitorNotasSaida(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo)
    : dm_(dm),
      sqlNotas_(dm.Consulta(SqlNotasSaida(p, kFatiaNotasSaida))),
      sqlItens_(dm.Consulta(db::SqlOrdenadaPorEndereco(
          kSelectItens,
          "select I.RDB$DB_KEY as LINHA from ITENSNS I\n"
          "inner join NOTASAI NS on NS.FILIAL_NS = I.FILIAL_SA and NS.DOCTO_NS = I.DOCTO_SA and NS.SERIE_NS = "
          "I.SERIE_SA\n" +
              Juntar(CondicoesNotasSaida(p)) + kFatiaNotasSaida +
              "order by NS.FILIAL_NS, NS.EMISSAO_NS, NS.DOCTO_NS, NS.SERIE_NS, I.ITEM_SA"))),
      atividadesProduto_(LerAtividades<std::string>(
          dm,
          "select PR.COD_PR, PR.ATIV_ECON_CONTPREV_PR as ATIV_ECON, AE.ALIQ_AE from PRODUTO PR\n"
          "left join ATIV_ECON_CONTPREV AE on AE.CODIGO_AE = PR.ATIV_ECON_CONTPREV_PR",
          ChaveProduto)),
      atividadesMPrima_(LerAtividades<std::int64_t>(
          dm,
          "select MP.COD_MP, MP.ATIV_ECON_CONTPREV_MP as ATIV_ECON, AE.ALIQ_AE from MPRIMA MP\n"
          "left join ATIV_ECON_CONTPREV AE on AE.CODIGO_AE = MP.ATIV_ECON_CONTPREV_MP",
          ChaveMPrima)),
      sqlNaturezas_(dm.Consulta(
          "select PC.DOCTO_PC, PC.SERIE_PC, PC.CST_PC, PC.PIS_COFINS_PC, PC.COD_NAT_RECEITA_PC, "
          "PC.DESC_NAT_RECEITA_PC\n"
          "from ITENSNS_PISCOFINS PC\n"
          "inner join NOTASAI NS on NS.FILIAL_NS = PC.FILIAL_PC and NS.DOCTO_NS = PC.DOCTO_PC and NS.SERIE_NS = "
          "PC.SERIE_PC\n" +
          Juntar(CondicoesNotasSaida(p)) + kFatiaNotasSaida)),
      fatias_(CodigosFiliais(p), periodo.inicio, periodo.fim) {}

// Drops the previous slice's column readers before the cursors they were built on, then moves to
// the next establishment and day. All three statements are rebound to that establishment and to
// the day from 00:00:00 to 23:59:59.
bool TLeitorNotasSaida::ProximaFatia() {
    colunasNotas_.reset();
    colunasItens_.reset();
    notas_.reset();
    itens_.reset();
    if (!fatias_.Proxima()) return false;
    const DataHora de = FazerDataHora(fatias_.DiaAtual()), ate = FazerDataHora(fatias_.DiaAtual(), 23, 59, 59);
    const auto filial = static_cast<std::int64_t>(fatias_.Filial());
    // The natures of revenue of the day's invoices (at most one per invoice,
    // situation code and contribution), by key.
    naturezas_.clear();
    {
        auto c = sqlNaturezas_.set("DATA_INI", de).set("DATA_FIM", ate).set("FILIAL_FATIA", filial).open(dm_.Leitura());
        // The key holds no establishment because the slice has only one. Series, situation code
        // and kind are trimmed to match the trimmed values Proxima builds, and on a repeated key
        // emplace keeps the first row.
        while (c.next())
            naturezas_.emplace(ChaveNatureza{c.getInt(0), std::string(SemBrancosFinais(c.getString(1))),
                                             std::string(SemBrancosFinais(c.getString(2))),
                                             std::string(SemBrancosFinais(c.getString(3)))},
                               TNaturezaReceita{c.getString(4), c.getString(5)});
    }
    notas_.emplace(sqlNotas_.set("DATA_INI", de).set("DATA_FIM", ate).set("FILIAL_FATIA", filial).open(dm_.Leitura()));
    itens_.emplace(sqlItens_.set("DATA_INI", de).set("DATA_FIM", ate).set("FILIAL_FATIA", filial).open(dm_.Leitura()));
    colunasNotas_.emplace(*notas_, "NOTASAI", std::vector<const char*>{"FILIAL_NS", "DOCTO_NS", "SERIE_NS"});
    colunasItens_.emplace(*itens_, "ITENSNS", std::vector<const char*>{"FILIAL_SA", "DOCTO_SA", "SERIE_SA", "ITEM_SA"});
    // Primes the item cursor. haItem_ says whether a row is at hand, and Proxima reads that row
    // before it advances.
    haItem_ = itens_->next();
    return true;
}

// Hands out the next invoice across all slices, with its lines, activities and revenue natures
// filled; returns false once the slices run out.
bool TLeitorNotasSaida::Proxima(TNotaSaida& nota, std::vector<TItemSaida>& itens) {
    // This is a loop because a slice may have no invoices; it moves on until a slice yields a row
    // or none is left. The first call opens the first slice, since notas_ starts empty.
    while (!notas_ || !notas_->next()) {
        // A line left over means the two statements did not come in the
        // same order: the lines of every later invoice would be lost.
        if (haItem_)
            throw std::runtime_error("Itens de nota de saída fora da ordem das notas: " +
                                     std::to_string(colunasItens_->Inteiro("FILIAL_SA")) + "/" +
                                     std::to_string(colunasItens_->Inteiro("DOCTO_SA")) + "/" +
                                     colunasItens_->Texto("SERIE_SA"));
        // The number check restarts with every slice: numbers only need to rise within one
        // establishment and day.
        ultimoNumero_.reset();
        if (!ProximaFatia()) return false;
    }
    nota = LerNota(*colunasNotas_);
    // One establishment and day: the numbers do not decrease (the series
    // follow the database's collation, which is not checked here).
    if (ultimoNumero_ && nota.DOCTO_NS < *ultimoNumero_)
        throw std::runtime_error("Notas de saída fora da ordem do arquivo: " + std::to_string(nota.FILIAL_NS) + "/" +
                                 std::to_string(nota.DOCTO_NS) + "/" + nota.SERIE_NS);
    ultimoNumero_ = nota.DOCTO_NS;
    // Both statements list the invoices in the same order, and only the
    // selected invoices have lines in the second: an invoice's lines are
    // the run of lines with its key (series compared as the engine joined
    // them, trailing blanks aside).
    itens.clear();
    // The series is trimmed, so invoice series "1  " pairs with item rows whose series is "1".
    const std::string_view serie = SemBrancosFinais(nota.SERIE_NS);
    // Example: with invoice 1/120/"1" at hand and item rows 1/120/"1" items 1 and 2 followed by
    // 1/121/"1", the loop takes the first two rows. It stops on the third, which stays at hand for
    // the next invoice.
    while (haItem_ && static_cast<int>(colunasItens_->Inteiro("FILIAL_SA")) == nota.FILIAL_NS &&
           colunasItens_->Inteiro("DOCTO_SA") == nota.DOCTO_NS &&
           SemBrancosFinais(colunasItens_->Texto("SERIE_SA")) == serie) {
        TItemSaida& i = itens.emplace_back(LerItem(*colunasItens_));
        const TAtividadeContribuicao* a = nullptr;
        // A raw material code above zero selects the raw material's activity and never falls back
        // to the product's; otherwise the trimmed product code is looked up. An unregistered code
        // leaves both fields as LerItem set them.
        if (i.COD_MPRIMA_SA > 0) {
            if (auto it = atividadesMPrima_.find(i.COD_MPRIMA_SA); it != atividadesMPrima_.end()) a = &it->second;
        } else if (auto it = atividadesProduto_.find(std::string(SemBrancosFinais(i.COD_PROD_SA)));
                   it != atividadesProduto_.end()) {
            a = &it->second;
        }
        if (a) {
            i.ATIV_ECON_CONTPREV_PR = a->codigo;
            i.ALIQ_CONTPREV = a->aliquota;
        }
        // Both natures are found by the PIS situation code, as the ERP keeps
        // them; a line without one has neither.
        if (!colunasItens_->Nulo("CST_PIS_SA")) {
            // The number and series come from the invoice, and the slice fixes the establishment.
            // The kind "P" finds the PIS row first; changing it to "C" finds the COFINS row.
            ChaveNatureza chave{nota.DOCTO_NS, std::string(serie), std::string(SemBrancosFinais(i.CST_PIS_SA)), "P"};
            if (auto it = naturezas_.find(chave); it != naturezas_.end()) {
                i.COD_NAT_RECEITA_PIS = it->second.codigo;
                i.DESC_NAT_RECEITA_PIS = it->second.descricao;
            }
            std::get<3>(chave) = "C";
            if (auto it = naturezas_.find(chave); it != naturezas_.end()) {
                i.COD_NAT_RECEITA_COFINS = it->second.codigo;
                i.DESC_NAT_RECEITA_COFINS = it->second.descricao;
            }
        }
        // The cursor advances only after the row is used, so the first row of the next invoice
        // stays at hand.
        haItem_ = itens_->next();
    }
    // Counts the lines actually paired with this invoice, zero when no item row had its key.
    nota.quantidadeItens = itens.size();
    return true;
}

}  // namespace sped
