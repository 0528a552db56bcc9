#pragma once
// The rules of the freight, utility and telecom documents: plain functions
// from the document as the entry walk reads it (TNotaEntrada), what the
// reader found about it and the parameters to the values their registers
// carry. They know no database, no run and no store; the writers
// (Transporte.cpp, Utilidade.cpp, Telecom.cpp) format and store what they
// return.
#include <optional>
#include <string>
#include <string_view>

#include "blockc/NotaEntrada.h"
#include "support/Valor.h"

namespace sped {

struct TParametros;

namespace documentos {

// The PIS and COFINS of a freight, utility or telecom document: its value is
// the base of both, less its ICMS when its entry falls in the ICMS exclusion
// window (by the day); each amount is base × rate / 100 at two places, half
// away from zero.
struct TContribuicoesDocumento {
    TValor base, pis, cofins;
};
TContribuicoesDocumento ContribuicoesDocumento(const TNotaEntrada& ne, const TParametros& p);

// The first piece of a complementary text that a 0450 holds, trimmed: the
// whole text up to 255 characters, else up to the last blank among its first
// 255 (or those 255 when there is none). The empty infCpl element of an
// electronic invoice is not part of the text.
std::string PrimeiraParteNota(std::string_view texto);

// The sale a freight document carries (NOTASAI by its freight columns).
struct TVendaTransportada {
    std::string CFOP_NS, TPFRETE_NS;
};
// The purchase a freight document carries (NOTAENT by its freight columns).
struct TCompraTransportada {
    TValor VALORPIS_NE, VALORCOFINS_NE;
};
// IND_NAT_FRT of a freight document: "0"/"1" sale with the freight borne by
// the seller / the buyer, "2"/"3" purchase with / without PIS or COFINS,
// "9" other (the carried sale is not found or is not a sale). A document
// whose FRETE_ENTSAI_NE is "E" carries a purchase, any other a sale; the
// other one of `venda` and `compra` is not looked at.
std::string NaturezaFrete(std::string_view freteEntSai, const std::optional<TVendaTransportada>& venda,
                          const std::optional<TCompraTransportada>& compra);

// What D100 carries besides the document's own columns. `modelo` is the
// document's model (from its TPDOC_NE).
struct TValoresD100 {
    std::string SER;     // the fiscal series, with three digits where due
    std::string TP_CTE;  // "0" for a CT-e (model 57), else blank
    std::string IND_FRT;
    TValor VL_NT;  // exempt plus other ICMS
    // A CT-e's key is checked against the number the ERP keeps for it.
    bool conferirChave = false;
    std::string numeroChave;
};
TValoresD100 ValoresD100(const TNotaEntrada& ne, const std::string& modelo, const TParametros& p,
                         std::string_view codInstalacao);

// Whether a PIS or COFINS situation gives right to credit, by its
// DIREITO_CRED_PF in the situation table; no value: the situation is not in
// the table.
bool SituacaoDaDireitoACredito(const std::optional<std::string>& direitoCredito);

// What a document whose situation gives credit does with it.
enum class TCreditoDocumento {
    nenhum,       // neither situation gives credit
    semNatureza,  // credit without a nature of the credit base: not counted, reported
    apurado,      // counted in Block M
};
TCreditoDocumento CreditoDocumento(bool pisCredita, bool cofinsCredita, std::string_view natBcCred);

}  // namespace documentos
}  // namespace sped
