#pragma once
// One incoming document of the period as the entry walk reads it from
// NOTAENT (with the columns its selection derives), and the builders of the
// documents that are not goods invoices, which the walk hands them to.
//
// The walk (goods invoices, C100 of entries) lives in this folder; the
// transport, utility and telecom builders live with the other documents and
// reach the walk through TBuildersDocumentos, which the run fills: this
// folder knows nothing of theirs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/Valor.h"
#include "support/DataHora.h"

namespace sped {

struct TNotaEntrada {
    std::int64_t FILIAL_NE = 0;
    std::int64_t DOCTO_NE = 0;
    std::string SERIE_NE;
    std::int64_t FORNEC_NE = 0;
    std::string CLIFOR_NE;  // partner kind letter
    std::optional<DataHora> EMISSAO_NE;
    std::optional<DataHora> ENTRADA_NE;
    std::string TPDOC_NE;
    std::string EMITENTE_NE;  // "S": issued by the company itself
    std::string SERFISC_NE;
    std::string DOCTO_FISCAL_NE;
    std::string CHAVE_NFE_NE;
    std::string SIT_DOC_NE;
    std::string FINALIDADE_NFE_NE;
    std::string NATOPER_NE;
    std::string DESC_NATOPER_NE;
    std::string NATOPER;  // nature text of the general table 17
    std::string PRAZO_NE;
    std::optional<std::int64_t> NUMPARCELAS_NE;
    std::int64_t QTDE_PARC = 0;  // instalments, or the payable titles when none is stored
    std::string INDPAG_XML_NE;
    TValor VALOR_NE, VRDESCTO_NE;
    std::string TPFRETE_NE;
    TValor VRFRETE_NE, VRSEGURO_NE, VRDESPESA_NE;
    TValor BICM_NE, ALIQICMS_NE, VRICM_NE;
    std::string CST_ICMS_NE;
    TValor ISENTOICMS_NE, OUTROSICMS_NE;
    TValor BICMSSUBST_NE, VRICMSSUBST_NE, ALIQ_ICMS_ST_NE;
    std::string CFISIPI_NE;
    TValor VRIPI_NE, VRSERVICO_NE, VALOR_ISS_NE;
    std::string CST_PIS_NE, CST_COFINS_NE;
    TValor ALIQ_PIS_NE, ALIQ_COFINS_NE, VALORPIS_NE, VALORCOFINS_NE;
    std::string NAT_BC_CRED_NE;
    std::string FRETE_ENTSAI_NE;  // "E": the freight belongs to a purchase
    std::string FRETEFORA_NE;
    std::string CTE_COD_MUNICIPIO_INI_NE, CTE_COD_MUNICIPIO_FIM_NE, CTE_COD_MUNICIPIO_ENV_NE;
    std::string COD_GRUPO_TENSAO_ELETRICA_NE, COD_CLASSE_CONSUMO_NE, TIPO_LIGACAO_ELETRICA_NE;
    std::string OBS_NE;
    std::string OBSREGENT_NE;
    std::string CCUSTO_CODCONTAB;  // accounting code of the document's cost-centre entry
    std::string CNPJ_FILIAL;       // the establishment's CNPJ
};

// How messages name an incoming document: "NF entrada num. 123 série 1
// fornecedor 45 filial 2" (number, series and supplier of NOTAENT's key).
inline std::string DescricaoNotaEntrada(const TNotaEntrada& ne) {
    return "NF entrada num. " + std::to_string(ne.DOCTO_NE) + " série " + ne.SERIE_NE + " fornecedor " +
           std::to_string(ne.FORNEC_NE) + " filial " + std::to_string(ne.FILIAL_NE);
}

// Model lists of the entry walk, tested by containment of the model text.
inline constexpr const char* kModelosTransporte = "07-08-8B-09-10-11-26-27-57-67";
inline constexpr const char* kModelosUtilidade = "06-28-29";
inline constexpr const char* kModelosTelecom = "21-22";
inline constexpr const char* kModelosMercadoria = "01-1B-04-55";

// The builders of the other documents. Each is called with the document the
// walk stands on, after the walk made its establishment the current one and
// (except for a telecom bill without credit) asked for its 0140. An empty
// builder leaves its documents out.
struct TBuildersDocumentos {
    std::function<void(const TNotaEntrada&)> transporte;         // GerarDocumentoTransporte
    std::function<void(const TNotaEntrada&)> utilidade;          // GerarDocumentoUtilidade
    std::function<bool(const TNotaEntrada&)> telecomComCredito;  // DocumentoTelecomComCredito
    std::function<void(const TNotaEntrada&)> telecom;            // GerarDocumentoTelecom
};

}  // namespace sped
