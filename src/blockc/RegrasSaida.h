#pragma once
// The rules of an outgoing invoice and its lines: plain functions from what
// the reader gives (TNotaSaida, TItemSaida) and the parameters to the values
// its registers carry. They know no database, no run and no store; the writer
// (NotasSaida.cpp, ItensSaida.cpp) formats and stores what they return.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blockc/BlocoC.h"

namespace sped {

// What C100 of an outgoing invoice carries besides the invoice's own columns.
struct TValoresC100Saida {
    std::string IND_OPER;       // "0" entry (TPNOTA "E"), else "1"
    std::string IND_EMIT;       // "1" third party (TPNOTA "A"), else "0"
    std::string COD_SIT;        // SituacaoDocumento
    std::string SER;            // the fiscal series, with three digits where due
    std::string NUM_DOC;        // the fiscal number, else the internal one
    std::string CHV_NFE;        // blank for a cancelled or denied invoice before 2011
    std::optional<Dia> DT_E_S;  // the entry date, or an exit date inside the period
    std::string IND_PAGTO;
    std::string IND_FRT;
    TValor VL_DESC, VL_ABAT_NT;
    TValor VL_PIS, VL_COFINS;  // the sums of what the lines' C170 carry
    bool semValores = false;   // cancelled, denied or skipped: identification only, no lines
    bool propria = false;      // the company issued it (not TPNOTA "A")
};
// `codInstalacao` is the installation's code (series digits, discount rule).
TValoresC100Saida ValoresC100Saida(const TNotaSaida& nota, const std::vector<TItemSaida>& itens, const TParametros& p,
                                   std::string_view codInstalacao);

// Whether a line writes its C170: a quantity above zero, or the parameter
// that writes lines without one.
bool GeraC170Saida(const TItemSaida& item, const TParametros& p);

// What C170 of an outgoing line carries besides the line's own columns.
struct TValoresC170Saida {
    TValor QTD;                                // QuantidadeItem, at five places
    TValor VL_ITEM;                            // ValorItem
    TValor VL_DESC;                            // DescontoItem
    TValor VL_BC_ICMS;                         // blank (zero) without an ICMS rate
    std::string CST_IPI, CST_PIS, CST_COFINS;  // two digits
    TContribuicoesItem contribuicoes;          // ContribuicoesItemSaida
};
TValoresC170Saida ValoresC170Saida(const TItemSaida& item, const TParametros& p);

// The revenue a line of an accepted invoice feeds, with or without C170: to
// the revenues without contribution (a zero PIS or COFINS rate) and to Block P.
struct TReceitaItemSaida {
    bool semPis = false, semCofins = false;
    TValor receita;  // ValorReceitaItem
};
// Nothing when the line feeds neither (both rates filled and no Block P).
std::optional<TReceitaItemSaida> ReceitaItemSaida(const TNotaSaida& nota, const TItemSaida& item, const TParametros& p);

// Whether a written line goes to register 1011: the parameter asks for it,
// its CFOP is in the list of the parameters, it has ICMS and a PIS or COFINS rate.
bool VaiParaReg1011Saida(const TItemSaida& item, const TParametros& p);

}  // namespace sped
