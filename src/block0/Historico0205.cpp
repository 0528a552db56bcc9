/*
 * Gathers the 0205 history rows of a newly registered item and decides which raw-material or
 * product changes survive validation. ColetarHistorico0205 uses two parameters to choose the
 * stock-item change table, the raw-material/product changes, or both. Each kept row is truncated
 * and appended to cdsReg0205 under its 0200 id. With VALIDAR_REG_0205 on, ManterAlteracao0205
 * counts the item's outgoing and incoming notes from the change's end day to the day before the
 * period, and drops the change when any is found. Each distinct count statement text is saved once
 * to a support folder.
 */
#include "block0/Historico0205.h"

#include "block0/AlteracoesMPrimaProduto.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "db/LeituraValores.h"
#include "support/Datas.h"
#include "support/URotinas.h"

namespace sped {
namespace {

// Cuts the description to 250 and the earlier code to 60 characters; the multimap keeps all rows
// of one item in insertion order under ID_0200.
void Adicionar0205(TExecucao& run, TReg0205 r) {
    r.DESCR_ANT_ITEM = TruncaTexto(r.DESCR_ANT_ITEM, 250);
    r.COD_ANT_ITEM = TruncaTexto(r.COD_ANT_ITEM, 60);
    run.bloco0.cdsReg0205.emplace(r.ID_0200, std::move(r));
}

// Reads changes ended by the period's end, ordered by end date; each row alters one field, and
// only CODIGO_PI or DESCRICAO_PI fill the matching column.
void HistoricoItemEstoque(TdmPrinc& dm, TExecucao& run, int id0200, std::int64_t idItemEstoque) {
    db::Statement& st = dm.Consulta(
        "select * from prod_item_estoque_alt p\n"
        "where p.id_prod_item_estoque_pa = :ID\n"
        "and VALOR_ANTERIOR_PA <> ''\n"
        "and DT_FIM_VR_ANT_PA <= :DATA_FIM\n"
        "order by DT_FIM_VR_ANT_PA");
    st.set("ID", idItemEstoque).set("DATA_FIM", run.periodo.Fim());
    auto cur = st.open(dm.Leitura());
    while (cur.next()) {
        TReg0205 r;
        r.ID_0200 = id0200;
        const std::string campo = Aparar(Texto(cur, "CAMPO_ALT_PA"));
        if (campo == "CODIGO_PI") r.COD_ANT_ITEM = Texto(cur, "VALOR_ANTERIOR_PA");
        if (campo == "DESCRICAO_PI") r.DESCR_ANT_ITEM = Texto(cur, "VALOR_ANTERIOR_PA");
        r.DT_INI = cur.optTimestamp("DT_INICIO_VR_ANT_PA");
        r.DT_FIM = cur.optTimestamp("DT_FIM_VR_ANT_PA");
        Adicionar0205(run, std::move(r));
    }
}

void HistoricoMPrimaProduto(TdmPrinc& dm, TExecucao& run, int id0200, const std::string& codItem,
                            const TEntrada0200& e) {
    // The product counts only when the item code starts with it, e.g. produto "AB" with codItem
    // "AB01"; otherwise "0" is passed, and without a raw material (mprima <= 0) padroniz replaces
    // cor.
    const bool doProduto = !e.produto.empty() && codItem.compare(0, e.produto.size(), e.produto) == 0;
    std::vector<TReg0205> linhas;
    for (const TAlteracaoMPrimaProduto* a :
         AlteracoesMPrimaProduto(dm, run, e.mprima, doProduto ? e.produto : std::string("0"),
                                 e.mprima <= 0 ? e.padroniz : e.cor, e.tamanho)) {
        // Skips changes with no end date or ending after the period.
        if (!a->dataFinal || *a->dataFinal > run.periodo.Fim()) continue;
        TReg0205 r;
        r.ID_0200 = id0200;
        r.COD_ANT_ITEM = a->codAnterior;
        r.DESCR_ANT_ITEM = a->descAnterior;
        r.DT_INI = a->dataInicial;
        r.DT_FIM = a->dataFinal;
        linhas.push_back(std::move(r));
    }
    for (TReg0205& r : linhas) {
        // The statement only returns rows whose end date is set.
        if (run.parametros.VALIDAR_REG_0205 && r.DT_FIM && !ManterAlteracao0205(dm, run, e, *r.DT_FIM)) continue;
        Adicionar0205(run, std::move(r));
    }
}

// A raw material matches by its numeric column or by the product column holding its code as text,
// plus colour; a product matches by code and pattern; coalesce makes a null colour or pattern
// equal ''.
std::string CondicaoItem(bool materiaPrima, const char* mprima, const char* prodMp, const char* cor, const char* prod,
                         const char* padron) {
    if (materiaPrima)
        return std::string("(") + mprima + " = :MPRIMA or " + prodMp + " = :MPRIMA_TXT) and coalesce(" + cor +
               ", '') = :COR";
    return std::string(prod) + " = :PROD and coalesce(" + padron + ", '') = :PADRON";
}

}  // namespace

// With GERAR_DESC_PROD_ITEM_EST both sources are read; otherwise PROD_ITEM_ESTOQUE with a positive
// stock-item id reads only stock changes; any other case reads only raw-material/product changes.
void ColetarHistorico0205(TdmPrinc& dm, TExecucao& run, int id0200, const std::string& codItem,
                          const TEntrada0200& entrada) {
    const TParametros& p = run.parametros;
    if (p.GERAR_DESC_PROD_ITEM_EST) {
        HistoricoItemEstoque(dm, run, id0200, entrada.idProdItemEstoque);
        HistoricoMPrimaProduto(dm, run, id0200, codItem, entrada);
    } else if (p.PROD_ITEM_ESTOQUE && entrada.idProdItemEstoque > 0) {
        HistoricoItemEstoque(dm, run, id0200, entrada.idProdItemEstoque);
    } else {
        HistoricoMPrimaProduto(dm, run, id0200, codItem, entrada);
    }
}

// Yields two rows, 'S' for outgoing and 'E' for incoming notes, each a count of notes in the
// window having a line of the item.
std::string SqlPesqFaturamento(const TParametros& p, bool materiaPrima) {
    // The establishment filters are lists of integer codes built by the
    // program; every other value is a parameter.
    return "select 'S' ENTSAI, count(*) as QTDE_REG from NOTASAI NS\n"
           "where " +
           FiltroFiliais(p, "FILIAL_NS") +
           "\n"
           "and EMISSAO_NS>=:DATA_INI\n"
           "and EMISSAO_NS<=:DATA_FIM\n"
           "and ((CFOP_NS>='5000') or (CFOP_NS is null) or (CFOP_NS<'4000' and TPNOTA_NS in ('C', 'N')))\n"
           "and ((ESPECIE_DOC_NS <> 'NFE') or (ESPECIE_DOC_NS is null) or (ESPECIE_DOC_NS = 'NFE' and "
           "NUM_PROTOC_NFE_NS <> ''))\n"
           "and ((ESPECIE_DOC_NS <> 'NFS') OR (ESPECIE_DOC_NS IS NULL))\n"
           "and TPNOTA_NS not in ('C','N','E')\n"
           "and exists (select 1 from ITENSNS I\n"
           "            where I.FILIAL_SA = NS.FILIAL_NS and I.DOCTO_SA = NS.DOCTO_NS and I.SERIE_SA = NS.SERIE_NS\n"
           "            and " +
           CondicaoItem(materiaPrima, "I.COD_MPRIMA_SA", "I.COD_PROD_SA", "I.COR_MPRIMA_SA", "I.COD_PROD_SA",
                        "I.COD_PADRON_SA") +
           ")\n"
           "UNION ALL\n"
           "select 'E' ENTSAI, count(*) as QTDE_REG from NOTAENT NE\n"
           "where " +
           FiltroFiliais(p, "FILIAL_NE") +
           "\n"
           "and ENTRADA_NE>=:DATA_INI\n"
           "and ENTRADA_NE<=:DATA_FIM\n"
           "and (((TPDOC_NE <> 'NFS') AND (TPDOC_NE <> 'CTRS')) OR (TPDOC_NE IS NULL))\n"
           "and TPNOTA_NE not in ('C','N')\n"
           "and exists (select 1 from ENTRADAMP EMP\n"
           "            where EMP.FILIAL_EMP = NE.FILIAL_NE and EMP.DOCTO_EMP = NE.DOCTO_NE and EMP.SERIE_EMP = "
           "NE.SERIE_NE and EMP.FORNEC_EMP = NE.FORNEC_NE\n"
           "            and " +
           CondicaoItem(materiaPrima, "EMP.MPRIMA_EMP", "EMP.PROD_EMP", "EMP.COR_EMP", "EMP.PROD_EMP",
                        "EMP.PADRON_EMP") +
           ")";
}

bool ManterAlteracao0205(TdmPrinc& dm, TExecucao& run, const TEntrada0200& e, DataHora dataFinal) {
    const TParametros& p = run.parametros;
    if (!p.VALIDAR_REG_0205) return true;
    // Only the month is compared: a change that ended in the same month of
    // another year is kept as well.
    if (TData(dataFinal).Mes() == TData(DataHora{run.periodo.inicio}).Mes()) return true;

    const bool materiaPrima = e.produto.empty();
    const std::string sql = SqlPesqFaturamento(p, materiaPrima);
    // sqlSalvos holds every text already saved, so each distinct statement is written once; the
    // run's folders are used when set, else PastasSqlDepuracao.
    if (run.bloco0.sqlSalvos.insert(sql).second)
        SalvarSqlDepuracao("sqlPesqFaturamento.sql", sql, dm.pastasSql.empty() ? PastasSqlDepuracao() : dm.pastasSql);

    db::Statement& sqlPesqFaturamento = dm.Consulta(sql);
    // The window runs from midnight of the change's end day to 23:59:59 of the day before the
    // period; a change ending on the 14th at 10:00 with a period starting on the 1st gives the
    // 14th at 00:00 to the previous month's last day at 23:59:59. A change ending on or after the
    // period's start gives an empty window, zero counts, and is kept.
    sqlPesqFaturamento.set("DATA_INI", FazerDataHora(std::chrono::floor<std::chrono::days>(dataFinal)))
        .set("DATA_FIM", FazerDataHora(run.periodo.inicio - std::chrono::days{1}, 23, 59, 59));
    if (materiaPrima)
        sqlPesqFaturamento.set("MPRIMA", e.mprima).set("MPRIMA_TXT", std::to_string(e.mprima)).set("COR", e.cor);
    else
        sqlPesqFaturamento.set("PROD", e.produto).set("PADRON", e.padroniz);
    auto cur = sqlPesqFaturamento.open(dm.Leitura());
    // A positive count in either part drops the change.
    while (cur.next())
        if (Inteiro(cur, "QTDE_REG") > 0) return false;
    return true;
}

// Candidates in order: SQL beside the program, then sped-efd/SQL under XDG_DATA_HOME or
// ~/.local/share; failing to find the program folder only drops that candidate, and with neither
// variable set only the first remains.
std::vector<std::filesystem::path> PastasSqlDepuracao() {
    std::vector<std::filesystem::path> pastas;
    try {
        pastas.push_back(std::filesystem::path(PastaPrograma()) / "SQL");
    } catch (...) {
    }
    std::filesystem::path dados;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        dados = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        dados = std::filesystem::path(home) / ".local" / "share";
    if (!dados.empty()) pastas.push_back(dados / "sped-efd" / "SQL");
    return pastas;
}

bool SalvarSqlDepuracao(const std::string& nome, const std::string& texto,
                        const std::vector<std::filesystem::path>& pastas) {
    // The first folder that can be created and written wins; errors and exceptions move on to the
    // next folder.
    for (const auto& pasta : pastas) {
        try {
            std::error_code ec;
            std::filesystem::create_directories(pasta, ec);
            if (ec) continue;
            std::ofstream f(pasta / nome, std::ios::binary | std::ios::trunc);
            if (!f) continue;
            f << texto;
            f.close();
            // Checked after close so that a failed flush also counts as failure.
            if (f) return true;
        } catch (...) {
        }
    }
    return false;
}

}  // namespace sped
