#pragma once
// Block C: the goods invoices of the period. The outgoing step selects the
// invoices the company issued, writes C010 (once per establishment CNPJ),
// C100 and C110 for each, hands every line to the item step (C170) and feeds
// Blocks M, P and 1 through the accumulators.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "blockc/RegrasDocumento.h"

namespace sped {

class TdmPrinc;
class TExecucao;
struct TPeriodo;

// One selected outgoing invoice (NOTASAI), with what the steps keep for it.
struct TNotaSaida {
    int FILIAL_NS = 0;
    std::int64_t DOCTO_NS = 0;
    std::string SERIE_NS;
    Dia EMISSAO_NS{};
    std::optional<Dia> DTSAIDA_NS;
    TValor VALOR_NS;
    std::string CLIFORREP_NS;
    std::int64_t CODIGO_NS = 0;
    std::string CHAVE_NFE_NS, PRAZO_NS;
    std::int64_t NUMPARC_NS = 0;
    std::string MODELO_DOC_NS, TPNOTA_NS, FINALIDADE_NFE_NS, SITUACAO_NS;
    TValor VRDESCTO_NS, VRDESCTOSUFRAMA_NS, VRDESCTOCOFINS_NS, VRDESCTOPIS_NS, VRMERC_NS;
    std::string TPFRETE_NS;
    TValor VRFRETE_NS, VRSEGURO_NS, VRDESPESA_NS, BICMS_NS, VRICMS_NS, BSUBSTICM_NS, VALSUBSTICM_NS, VRIPI_NS,
        VALORPIS_NS, VALORCOFINS_NS;
    std::string CODSTATUS_NFE_NS, OBSERVACOES_NS, NATOPER_NS, SERFISC_NS, CNPJ_NS, INDPAG_XML_NS, DOCTO_FISCAL_NS,
        CNPJ_FILIAL;

    // Set by the C100 step.
    std::string codSit;
    std::string codPart;
    std::size_t quantidadeItens = 0;

    TDadosSituacao DadosSituacao() const {
        return {TPNOTA_NS, SITUACAO_NS, CODSTATUS_NFE_NS, FINALIDADE_NFE_NS, CNPJ_NS, VALOR_NS};
    }
};

// How messages name an outgoing invoice: "NF saída num. 123 série 1 filial 2"
// (NOTASAI's key).
inline std::string DescricaoNotaSaida(const TNotaSaida& n) {
    return "NF saída num. " + std::to_string(n.DOCTO_NS) + " série " + n.SERIE_NS + " filial " +
           std::to_string(n.FILIAL_NS);
}

// One line of an outgoing invoice (ITENSNS with its product's and its nature
// of revenue's columns).
struct TItemSaida : TFigurasItem {
    std::int64_t ITEM_SA = 0;
    std::string PROD_SA, DESC_SA, TAMANHO_SA, COR_MPRIMA_SA, INFAD_SA, UN_SA, CST_SA, CFOP_SA;
    TValor BICM_SA, ALIQICM_SA, VRICM_SA;
    std::string CST_IPI_SA, CST_PIS_SA, CST_COFINS_SA;
    std::int64_t ID_PROD_ITEM_ESTOQUE_SA = 0;
    std::optional<Dia> DATA_SA;
    std::string CODTRIB_IPI_SA;
    TValor BASECALCIPI_SA, ALIQIPI_SA, ALIQ_PIS_SA, ALIQ_COFINS_SA, VALOR_PIS_SA, VALOR_COFINS_SA;
    std::int64_t COD_MPRIMA_SA = 0;
    std::string COD_PROD_SA, COD_PADRON_SA;
    TValor ALIQ_ICMS_SUBST_SA, BASE_ICMS_SUBST_SA;
    std::string COD_NAT_RECEITA_PIS, DESC_NAT_RECEITA_PIS, COD_NAT_RECEITA_COFINS, DESC_NAT_RECEITA_COFINS;
    TValor BASE_PIS_COFINS;
    std::string ATIV_ECON_CONTPREV_PR;
    TValor ALIQ_CONTPREV;
};

// The run's outgoing-invoice step (GERAR_SAIDAS "S").
void GerarNotasSaida(TdmPrinc& dm, TExecucao& run);
// The condition lines of the selection ("where ..." first), in their order.
std::vector<std::string> CondicoesNotasSaida(const TParametros& p);
// The number of invoices the selection takes.
std::int64_t SelecionarNotasSaida(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo);
// The main statement of the selection, with `condicaoExtra` (a condition
// line) after the selection's own.
std::string SqlNotasSaida(const TParametros& p, std::string_view condicaoExtra = {});

// The first figure of an outgoing invoice or of its lines that does not fit
// in an amount, described by its table, columns and values; nothing when all
// fit (TConferenciaValores).
std::optional<std::string> ValorForaDoLimiteSaida(const TParametros& p, const TNotaSaida& nota,
                                                  const std::vector<TItemSaida>& itens);

// C100 of an outgoing invoice (with its C010 and 0150); sets codSit and codPart.
void GerarRegC100Saida(TdmPrinc& dm, TExecucao& run, TNotaSaida& nota, const std::vector<TItemSaida>& itens);
// One line of an accepted invoice: C170 when due, the revenue without
// contribution, Block P and register 1011, in the run's accumulators.
void GerarItensSaida(TdmPrinc& dm, TExecucao& run, const TNotaSaida& nota, const TItemSaida& item);
// The PIS and COFINS of an outgoing line as its C170 writes them: its base
// without the ICMS when the line's date is in the exclusion window.
TContribuicoesItem ContribuicoesItemSaida(const TParametros& p, const TItemSaida& item);

// C010 of the establishment's CNPJ, once per run (the key is shared with the
// incoming invoices).
void GerarRegC010(TExecucao& run, const std::string& cnpj);
// C110 registers, each with a new 0450, for the pieces of a complementary text.
void GerarRegC110(TdmPrinc& dm, TExecucao& run, const std::string& texto);

// One information line of a document (INFCOMPL_NF), in the database's order.
struct TLinhaInfComplementar {
    std::string COD_INF_IC, TIPO_REG_IC, TXT_COMPL_IC;
};
// The C110 rule over the lines of one document and the codes that have
// adjustment lines: the first line without adjustments before it and not of
// type "C195" becomes C110 registers. True when it wrote a C110.
bool EscreverInfComplementar(TdmPrinc& dm, TExecucao& run, const std::vector<TLinhaInfComplementar>& linhas,
                             const std::set<std::string>& codigosComAjuste);
// The same, reading the document's lines. Direction 'S' outgoing (partner 0),
// 'E' incoming; an incoming invoice the company issued itself
// (`emitidaPelaEmpresa`) without lines of its own is read with partner 0.
bool ProcessarInfComplementar(TdmPrinc& dm, TExecucao& run, int filial, std::int64_t fornec, std::int64_t docto,
                              const std::string& serie, char direcao, bool emitidaPelaEmpresa = false);

}  // namespace sped
