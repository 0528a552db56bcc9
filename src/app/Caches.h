#pragma once
// Master data of the ERP read once per program start (at the first run) and
// searched in memory by the producers, and the commercial units of a period.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/Database.h"
#include "support/Valor.h"

namespace sped {

struct TMPrima {
    std::int64_t COD_MP = 0;
    std::string DESC_MP, UN_MP, TIPO_FISCAL_MP, COD_SERVICO_MP, CNBM_MP, CODEX_TIPI_MP, GENERO_MP, CODCONTABIL_MP;
    std::optional<TValor> ICM_MP;
    std::string CEST_MP;
};

struct TPadronizProduto {
    std::string PROD_PP, PADRONIZ_PP, DESC_PP, NCM_PP;
};

struct TProduto {
    std::string COD_PR, DESC_PR, DESCNF_PR, UN_PR, TIPO_FISCAL_PR, COD_SERVICO_PR, CNBM_PR, CODEX_TIPI_PR, GENERO_PR,
        CODCONTABIL_PR, COD_MPRIMA_PR, CEST_PR;
    std::optional<TValor> ALIQ_ICMS_INTERNA_PR;
};

struct TCstPisCofins {
    std::string CST_PF, DIREITO_CRED_PF;
};

// A row of a "select *" cache: every column by name.
class TLinhaGenerica {
public:
    std::string Texto(std::string_view coluna) const;
    std::int64_t Inteiro(std::string_view coluna) const;
    bool Tem(std::string_view coluna) const;
    std::map<std::string, db::Value, std::less<>> colunas;
};

struct TCFOP {
    std::int64_t FILIAL_CF = 0;
    std::string CFOP_CF;
    std::string OPERACAO_GERA_RECEITA_CF;
    std::string CODCONTAB_SPED_CF;
    std::string DESC_NATOPER_NFENT_SPED_CF;
    TLinhaGenerica linha;  // the other columns
};

struct TTabelaGeral {
    std::string COD_TA, DESC_TA;
};

struct TPais {
    std::string COD_PA, COD_BACEN_PA;
};

struct TTipoDocFiscal {
    std::string COD_TD, MODELO_DOC_TD;
};

struct TContaContabil {
    std::string COD_CC, DESC_CC, AS_CC, CODCONTAB_SPED_CC, COD_NATUREZA_CC, COD_CONTA_REF_CC, NIVEL_CC;
};

struct TCaches {
    std::map<std::int64_t, TMPrima> cdsMPrima;
    std::map<std::pair<std::string, std::string>, TPadronizProduto> cdsPadronizProduto;
    std::map<std::string, TProduto> cdsProduto;
    std::map<std::string, TCstPisCofins> cdsCstPisCofins;
    std::map<std::pair<std::int64_t, std::string>, TCFOP> cdsCFOP;
    std::map<std::string, const TCFOP*> cfopPorCodigo;  // first of each CFOP_CF in index order
    std::map<std::string, TTabelaGeral> cdsTabUN;
    std::map<std::string, TTabelaGeral> cdsTabCor;
    std::map<std::string, TPais> cdsPais;
    std::map<std::string, TTipoDocFiscal> cdsTipoDocFiscal;
    std::map<std::string, TContaContabil> cdsCodContab;

    // Lookups; nullptr when absent.
    const TProduto* Produto(const std::string& cod) const;
    const TMPrima* MPrima(std::int64_t cod) const;
    const TPadronizProduto* Padroniz(const std::string& prod, const std::string& padroniz) const;
    const TCFOP* CFOP(std::int64_t filial, const std::string& cfop) const;
    const TCFOP* CFOPPorCodigo(const std::string& cfop) const;  // the establishment is not searched
    const TCstPisCofins* CstPisCofins(const std::string& cst) const;
    const TPais* Pais(const std::string& cod) const;
    const TTipoDocFiscal* TipoDocFiscal(const std::string& cod) const;
    const TContaContabil* ContaContabil(const std::string& cod) const;
    const TTabelaGeral* Unidade(const std::string& cod) const;
    const TTabelaGeral* Cor(const std::string& cod) const;
};

// Loads every master-data cache into `caches`, which the caller gives empty
// (each run takes its own snapshot).
void CarregarCaches(TCaches& caches, db::Connection& con, db::Transaction& tx);

// cdsUnComercNF: each distinct (raw material, product, commercial unit) of the
// period's invoices of the declared establishments.
class TUnidadesComerciais {
public:
    struct Linha {
        std::int64_t MPRIMA = 0;
        std::string PROD;
        std::string UN_COMERCIAL;
        auto operator<=>(const Linha&) const = default;
    };
    void Limpar() { linhas_.clear(); }
    void Adicionar(Linha l) { linhas_.insert(std::move(l)); }
    // The first row of (raw material, product) in index order.
    const Linha* Localizar(std::int64_t mprima, const std::string& prod) const;
    const std::set<Linha>& linhas() const { return linhas_; }

private:
    std::set<Linha> linhas_;
};

// The two statements read the incoming and outgoing items of the period.
void CarregarUnidadesComerciais(TUnidadesComerciais& un, db::Connection& con, db::Transaction& tx,
                                const std::string& filtroEntrada, const std::string& filtroSaida, DataHora dataIni,
                                DataHora dataFim);

}  // namespace sped
