/*
 * Loads ERP master tables into the ordered maps of TCaches, reading each with one statement walked
 * row by row, and answers keyed lookups with pointers into those maps. CFOP rows also keep every
 * column in a generic row, and they get a second index by code alone, which points at entries of
 * the first map. Separately, the distinct (raw material, product, commercial unit) triples of a
 * period's incoming and outgoing invoices are collected into a sorted set. The map nodes never
 * move on insertion, so returned pointers stay valid while their entries remain.
 */
#include "app/Caches.h"

#include "db/LeituraValores.h"

namespace sped {
namespace {

// Prepares the statement, opens it in the given transaction and calls the callback once per row.
// Statement and cursor are local, so both end when the walk returns.
template <typename F>
void Percorrer(db::Connection& con, db::Transaction& tx, const char* sql, F&& porLinha) {
    db::Statement st(con, sql);
    auto c = st.open(tx);
    while (c.next()) porLinha(c);
}

// Copies every column keyed by its name. If two columns share a name, emplace keeps the first.
TLinhaGenerica LinhaGenerica(const db::Cursor& c) {
    TLinhaGenerica l;
    for (std::size_t i = 0; i < c.columnCount(); ++i) l.colunas.emplace(c.columnName(i), c.get(i));
    return l;
}

// Shared by the lookups: returns a pointer to the mapped value, or nullptr when the key is
// missing.
template <typename M>
const typename M::mapped_type* Achar(const M& m, const typename M::key_type& k) {
    auto it = m.find(k);
    return it == m.end() ? nullptr : &it->second;
}

}  // namespace

// A missing column reads as an empty string here and as 0 in Inteiro. Use Tem to tell a missing
// column apart from an empty value.
std::string TLinhaGenerica::Texto(std::string_view coluna) const {
    auto it = colunas.find(coluna);
    return it == colunas.end() ? std::string() : TextoDeValor(it->second);
}
std::int64_t TLinhaGenerica::Inteiro(std::string_view coluna) const {
    auto it = colunas.find(coluna);
    return it == colunas.end() ? 0 : InteiroDeValor(it->second);
}
bool TLinhaGenerica::Tem(std::string_view coluna) const { return colunas.find(coluna) != colunas.end(); }

const TProduto* TCaches::Produto(const std::string& cod) const { return Achar(cdsProduto, cod); }
const TMPrima* TCaches::MPrima(std::int64_t cod) const { return Achar(cdsMPrima, cod); }
const TPadronizProduto* TCaches::Padroniz(const std::string& prod, const std::string& padroniz) const {
    return Achar(cdsPadronizProduto, {prod, padroniz});
}
const TCFOP* TCaches::CFOP(std::int64_t filial, const std::string& cfop) const {
    return Achar(cdsCFOP, {filial, cfop});
}
// Searches the code-only index built in CarregarCfops, so the establishment plays no part.
const TCFOP* TCaches::CFOPPorCodigo(const std::string& cfop) const {
    auto it = cfopPorCodigo.find(cfop);
    return it == cfopPorCodigo.end() ? nullptr : it->second;
}
const TCstPisCofins* TCaches::CstPisCofins(const std::string& cst) const { return Achar(cdsCstPisCofins, cst); }
const TPais* TCaches::Pais(const std::string& cod) const { return Achar(cdsPais, cod); }
const TTipoDocFiscal* TCaches::TipoDocFiscal(const std::string& cod) const { return Achar(cdsTipoDocFiscal, cod); }
const TContaContabil* TCaches::ContaContabil(const std::string& cod) const { return Achar(cdsCodContab, cod); }
const TTabelaGeral* TCaches::Unidade(const std::string& cod) const { return Achar(cdsTabUN, cod); }
const TTabelaGeral* TCaches::Cor(const std::string& cod) const { return Achar(cdsTabCor, cod); }

namespace {

// The raw materials (MPRIMA).
void CarregarMPrima(TCaches& k, db::Connection& con, db::Transaction& tx) {
    Percorrer(con, tx,
              "select COD_MP, DESC_MP, UN_MP, TIPO_FISCAL_MP, COD_SERVICO_MP, CNBM_MP, CODEX_TIPI_MP, GENERO_MP, "
              "CODCONTABIL_MP, ICM_MP, CEST_MP from MPRIMA ",
              [&](const db::Cursor& c) {
                  TMPrima m;
                  m.COD_MP = Inteiro(c, "COD_MP");
                  m.DESC_MP = Texto(c, "DESC_MP");
                  m.UN_MP = Texto(c, "UN_MP");
                  m.TIPO_FISCAL_MP = Texto(c, "TIPO_FISCAL_MP");
                  m.COD_SERVICO_MP = Texto(c, "COD_SERVICO_MP");
                  m.CNBM_MP = Texto(c, "CNBM_MP");
                  m.CODEX_TIPI_MP = Texto(c, "CODEX_TIPI_MP");
                  m.GENERO_MP = Texto(c, "GENERO_MP");
                  m.CODCONTABIL_MP = Texto(c, "CODCONTABIL_MP");
                  // The rate is kept optional, so a raw material can carry no ICMS value.
                  m.ICM_MP = TLeitorColunas(c, "MPRIMA", {"COD_MP"}).ExatoOpcional("ICM_MP");
                  m.CEST_MP = Texto(c, "CEST_MP");
                  // emplace never overwrites, so for a repeated COD_MP the first row read stays in
                  // the map.
                  k.cdsMPrima.emplace(m.COD_MP, std::move(m));
              });
}

// The product variants (PADRONIZ_PRODUTO).
void CarregarPadronizacoes(TCaches& k, db::Connection& con, db::Transaction& tx) {
    Percorrer(
        con, tx, "SELECT P.PROD_PP, P.PADRONIZ_PP, P.DESC_PP, P.NCM_PP FROM PADRONIZ_PRODUTO P",
        [&](const db::Cursor& c) {
            // The braced list follows the field order of TPadronizProduto: product, variant,
            // description, NCM.
            TPadronizProduto p{Texto(c, "PROD_PP"), Texto(c, "PADRONIZ_PP"), Texto(c, "DESC_PP"), Texto(c, "NCM_PP")};
            // The key pair is built from p's codes before emplace moves p into the node, so the
            // key holds the codes and not moved-from strings.
            k.cdsPadronizProduto.emplace(std::pair{p.PROD_PP, p.PADRONIZ_PP}, std::move(p));
        });
}

// The products (PRODUTO).
void CarregarProdutos(TCaches& k, db::Connection& con, db::Transaction& tx) {
    Percorrer(con, tx,
              "select COD_PR, DESC_PR, DESCNF_PR, UN_PR, TIPO_FISCAL_PR, COD_SERVICO_PR, CNBM_PR, CODEX_TIPI_PR, "
              "GENERO_PR, CODCONTABIL_PR, COD_MPRIMA_PR, CEST_PR, ALIQ_ICMS_INTERNA_PR from PRODUTO ",
              [&](const db::Cursor& c) {
                  TProduto p;
                  p.COD_PR = Texto(c, "COD_PR");
                  p.DESC_PR = Texto(c, "DESC_PR");
                  p.DESCNF_PR = Texto(c, "DESCNF_PR");
                  p.UN_PR = Texto(c, "UN_PR");
                  p.TIPO_FISCAL_PR = Texto(c, "TIPO_FISCAL_PR");
                  p.COD_SERVICO_PR = Texto(c, "COD_SERVICO_PR");
                  p.CNBM_PR = Texto(c, "CNBM_PR");
                  p.CODEX_TIPI_PR = Texto(c, "CODEX_TIPI_PR");
                  p.GENERO_PR = Texto(c, "GENERO_PR");
                  p.CODCONTABIL_PR = Texto(c, "CODCONTABIL_PR");
                  p.COD_MPRIMA_PR = Texto(c, "COD_MPRIMA_PR");
                  p.CEST_PR = Texto(c, "CEST_PR");
                  p.ALIQ_ICMS_INTERNA_PR =
                      TLeitorColunas(c, "PRODUTO", {"COD_PR"}).ExatoOpcional("ALIQ_ICMS_INTERNA_PR");
                  // The map node copies the key into pair.first before moving p into pair.second,
                  // because pair members initialise in declaration order.
                  k.cdsProduto.emplace(p.COD_PR, std::move(p));
              });
}

// The PIS/COFINS situation codes (CST_PIS_COFINS).
void CarregarCstPisCofins(TCaches& k, db::Connection& con, db::Transaction& tx) {
    // The map orders by key whatever order the rows arrive in.
    Percorrer(con, tx, "select CST_PF, DIREITO_CRED_PF from CST_PIS_COFINS order by CST_PF ", [&](const db::Cursor& c) {
        TCstPisCofins t{Texto(c, "CST_PF"), Texto(c, "DIREITO_CRED_PF")};
        k.cdsCstPisCofins.emplace(t.CST_PF, std::move(t));
    });
}

// The CFOPs per establishment (CFOP), with the index by code.
void CarregarCfops(TCaches& k, db::Connection& con, db::Transaction& tx) {
    // Every column goes into linha, and the named fields are then read back out of it.
    Percorrer(con, tx, "select * from CFOP ", [&](const db::Cursor& c) {
        TCFOP f;
        f.linha = LinhaGenerica(c);
        f.FILIAL_CF = f.linha.Inteiro("FILIAL_CF");
        f.CFOP_CF = f.linha.Texto("CFOP_CF");
        f.OPERACAO_GERA_RECEITA_CF = f.linha.Texto("OPERACAO_GERA_RECEITA_CF");
        f.CODCONTAB_SPED_CF = f.linha.Texto("CODCONTAB_SPED_CF");
        f.DESC_NATOPER_NFENT_SPED_CF = f.linha.Texto("DESC_NATOPER_NFENT_SPED_CF");
        k.cdsCFOP.emplace(std::pair{f.FILIAL_CF, f.CFOP_CF}, std::move(f));
    });
    // Built after every CFOP row is loaded, walking cdsCFOP in key order, where emplace keeps the
    // first entry. So each code points to the row with the lowest establishment: with (1,"5102")
    // and (3,"5102"), "5102" resolves to establishment 1.
    for (const auto& [chave, f] : k.cdsCFOP) k.cfopPorCodigo.emplace(f.CFOP_CF, &f);
}

// The units (TABELA 07).
void CarregarUnidades(TCaches& k, db::Connection& con, db::Transaction& tx) {
    Percorrer(con, tx, "select COD_TA, DESC_TA from TABELA where NUM_TA='07' ", [&](const db::Cursor& c) {
        TTabelaGeral t{Texto(c, "COD_TA"), Texto(c, "DESC_TA")};
        k.cdsTabUN.emplace(t.COD_TA, std::move(t));
    });
}

// The colours (TABELA 23).
void CarregarCores(TCaches& k, db::Connection& con, db::Transaction& tx) {
    Percorrer(con, tx, "select COD_TA, DESC_TA from TABELA where NUM_TA='23' ", [&](const db::Cursor& c) {
        TTabelaGeral t{Texto(c, "COD_TA"), Texto(c, "DESC_TA")};
        k.cdsTabCor.emplace(t.COD_TA, std::move(t));
    });
}

// The countries (PAIS).
void CarregarPaises(TCaches& k, db::Connection& con, db::Transaction& tx) {
    Percorrer(con, tx, "select COD_PA, COD_BACEN_PA from PAIS order by COD_PA ", [&](const db::Cursor& c) {
        TPais p{Texto(c, "COD_PA"), Texto(c, "COD_BACEN_PA")};
        k.cdsPais.emplace(p.COD_PA, std::move(p));
    });
}

// The fiscal document types (TIPO_DOCTO_FISCAL).
void CarregarTiposDocFiscal(TCaches& k, db::Connection& con, db::Transaction& tx) {
    Percorrer(con, tx, "select COD_TD, MODELO_DOC_TD from TIPO_DOCTO_FISCAL order by COD_TD", [&](const db::Cursor& c) {
        TTipoDocFiscal t{Texto(c, "COD_TD"), Texto(c, "MODELO_DOC_TD")};
        k.cdsTipoDocFiscal.emplace(t.COD_TD, std::move(t));
    });
}

// The accounts (CONTACONTABIL).
void CarregarContasContabeis(TCaches& k, db::Connection& con, db::Transaction& tx) {
    Percorrer(con, tx,
              "select COD_CC, DESC_CC, AS_CC, CODCONTAB_SPED_CC, COD_NATUREZA_CC, COD_CONTA_REF_CC, NIVEL_CC from "
              "CONTACONTABIL order by COD_CC",
              [&](const db::Cursor& c) {
                  TContaContabil t{Texto(c, "COD_CC"),          Texto(c, "DESC_CC"),
                                   Texto(c, "AS_CC"),           Texto(c, "CODCONTAB_SPED_CC"),
                                   Texto(c, "COD_NATUREZA_CC"), Texto(c, "COD_CONTA_REF_CC"),
                                   Texto(c, "NIVEL_CC")};
                  k.cdsCodContab.emplace(t.COD_CC, std::move(t));
              });
}

}  // namespace

// The loaders do not depend on each other. Maps that are already filled keep their old rows for
// repeated keys, because emplace does not replace them.
void CarregarCaches(TCaches& k, db::Connection& con, db::Transaction& tx) {
    CarregarMPrima(k, con, tx);
    CarregarPadronizacoes(k, con, tx);
    CarregarProdutos(k, con, tx);
    CarregarCstPisCofins(k, con, tx);
    CarregarCfops(k, con, tx);
    CarregarUnidades(k, con, tx);
    CarregarCores(k, con, tx);
    CarregarPaises(k, con, tx);
    CarregarTiposDocFiscal(k, con, tx);
    CarregarContasContabeis(k, con, tx);
}

// An empty UN_COMERCIAL sorts before any other unit, so lower_bound lands on the first row of the
// pair. With (5,"A","KG") and (5,"A","UN"), the result is the "KG" row. Any other first match
// means the pair is absent.
const TUnidadesComerciais::Linha* TUnidadesComerciais::Localizar(std::int64_t mprima, const std::string& prod) const {
    auto it = linhas_.lower_bound(Linha{mprima, prod, {}});
    if (it == linhas_.end() || it->MPRIMA != mprima || it->PROD != prod) return nullptr;
    return &*it;
}

void CarregarUnidadesComerciais(TUnidadesComerciais& un, db::Connection& con, db::Transaction& tx,
                                const std::string& filtroEntrada, const std::string& filtroSaida, DataHora dataIni,
                                DataHora dataFim) {
    // Clears first, so each call replaces the previous period's rows.
    un.Limpar();
    // The establishment filters are lists of integer codes built by the
    // program, never operator text.
    const std::string entradas =
        "select distinct MPRIMA_EMP as MPRIMA, PROD_EMP as PROD, UN_COMERCIAL_EMP as UN_COMERCIAL\n"
        "from ENTRADAMP EMP\n"
        "inner join NOTAENT NE on NE.FILIAL_NE = EMP.FILIAL_EMP and NE.FORNEC_NE = EMP.FORNEC_EMP and NE.DOCTO_NE "
        "= EMP.DOCTO_EMP and NE.SERIE_NE = EMP.SERIE_EMP\n"
        "where FORNEC_EMP > 0\n"
        "and DATA_EMP>=:DATA_INI\n"
        "and DATA_EMP<=:DATA_FIM\n"
        "and " +
        filtroEntrada +
        "\n"
        "and ( (NE.EMITENTE_NE is null) or (NE.EMITENTE_NE <> 'S') )\n"
        "order by MPRIMA_EMP, PROD_EMP, UN_COMERCIAL_EMP";
    const std::string saidas =
        "select distinct COD_MPRIMA_SA as MPRIMA, COD_PROD_SA as PROD, UN_SA as UN_COMERCIAL\n"
        "from ITENSNS I\n"
        "inner join NOTASAI NS on NS.FILIAL_NS = I.FILIAL_SA and NS.DOCTO_NS = I.DOCTO_SA and NS.SERIE_NS = "
        "I.SERIE_SA\n"
        "where DATA_SA>=:DATA_INI\n"
        "and DATA_SA<=:DATA_FIM\n"
        "and " +
        filtroSaida +
        "\n"
        "order by COD_MPRIMA_SA, COD_PROD_SA, UN_SA";
    // The aliases MPRIMA, PROD and UN_COMERCIAL let one reader serve both statements. They feed
    // the same set, so a triple found in both incoming and outgoing items is stored once.
    for (const auto* sql : {&entradas, &saidas}) {
        db::Statement st(con, *sql);
        // The same period bounds are bound to both statements.
        st.set("DATA_INI", dataIni).set("DATA_FIM", dataFim);
        auto c = st.open(tx);
        while (c.next()) un.Adicionar({Inteiro(c, "MPRIMA"), Texto(c, "PROD"), Texto(c, "UN_COMERCIAL")});
    }
}

}  // namespace sped
