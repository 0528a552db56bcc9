/*
 * Looks up the earlier codes and descriptions of a raw material or product variant. The first call
 * loads every row of MPRIMA_PRODUTO_ALTERACOES with a final date into the run's Block 0 state,
 * grouped by raw material and trimmed product. Later calls only search that map and filter its
 * rows by colour and size, returning pointers into it.
 */
#include "block0/AlteracoesMPrimaProduto.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "db/LeituraValores.h"
#include "support/Texto.h"

namespace sped {

namespace {

bool Serve(const std::optional<std::string>& guardado, const std::string& valor) {
    // A stored null, empty or "*" value fits any colour or size. Otherwise both sides are compared
    // without trailing blanks, so a stored "AZ  " fits "AZ".
    if (!guardado) return true;
    const std::string_view g = SemBrancosFinais(*guardado);
    return g.empty() || g == "*" || g == SemBrancosFinais(valor);
}

std::optional<std::string> TextoOpcional(const db::Cursor& c, std::string_view coluna) {
    if (c.isNull(coluna)) return std::nullopt;
    return Texto(c, coluna);
}

}  // namespace

std::vector<const TAlteracaoMPrimaProduto*> AlteracoesMPrimaProduto(TdmPrinc& dm, TExecucao& run, std::int64_t mprima,
                                                                    const std::string& prod, const std::string& cor,
                                                                    const std::string& tamanho) {
    auto& todas = run.bloco0.alteracoesMPrimaProduto;
    // This function fills the cache once per run and does not change it afterwards, which keeps
    // the returned pointers pointing at the same rows on later calls.
    if (!todas) {
        todas.emplace();
        db::Statement& st = dm.Consulta(
            "select MPRIMA_MA, PROD_MA, COR_MP_PROD_MA, TAM_MP_PROD_MA, DESC_ANTERIOR_MA, COD_ANT_ITEM_MA,\n"
            "       DATA_INICIAL_MA, DATA_FINAL_MA\n"
            "from MPRIMA_PRODUTO_ALTERACOES\n"
            "where DATA_FINAL_MA is not null\n"
            "order by MPRIMA_MA, PROD_MA, DATA_FINAL_MA");
        auto c = st.open(dm.Leitura());
        while (c.next()) {
            TAlteracaoMPrimaProduto a;
            a.cor = TextoOpcional(c, "COR_MP_PROD_MA");
            a.tamanho = TextoOpcional(c, "TAM_MP_PROD_MA");
            a.descAnterior = Texto(c, "DESC_ANTERIOR_MA");
            a.codAnterior = Texto(c, "COD_ANT_ITEM_MA");
            a.dataInicial = c.optTimestamp("DATA_INICIAL_MA");
            a.dataFinal = c.optTimestamp("DATA_FINAL_MA");
            (*todas)[{c.getInt("MPRIMA_MA"), std::string(SemBrancosFinais(Texto(c, "PROD_MA")))}].push_back(
                std::move(a));
        }
    }
    std::vector<const TAlteracaoMPrimaProduto*> r;
    // The product is trimmed here as the key was when stored, so "0 " and "0" find the same rows.
    // Within a key, rows keep the query's ascending DATA_FINAL_MA order.
    const auto it = todas->find({mprima, std::string(SemBrancosFinais(prod))});
    if (it == todas->end()) return r;
    for (const TAlteracaoMPrimaProduto& a : it->second)
        if (Serve(a.cor, cor) && Serve(a.tamanho, tamanho)) r.push_back(&a);
    return r;
}

}  // namespace sped
