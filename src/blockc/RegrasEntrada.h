#pragma once
// The rules of an incoming goods invoice and its lines: plain functions from
// what the reader gives (TNotaEntrada, TItemEntrada) and the parameters to the
// values its registers carry. They know no database, no run and no store; the
// writer (NotasEntrada.cpp, ItensEntrada.cpp) formats and stores what they
// return.
//
// Amounts are exact: money in ten-thousandths or at its column's places,
// rates in percent with four places.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "blockc/NotaEntrada.h"
#include "blockc/RegrasDocumento.h"
#include "support/DataHora.h"
#include "support/Valor.h"

namespace sped {

struct TParametros;

// One line of an incoming goods invoice: a row of ENTRADAMP (raw materials
// and products, one row per item and size) or a grouped row of ENTRADAPROD.
struct TItemEntrada {
    bool entradaMP = true;  // NOME_TABELA: "ENTRADAMP", else "ENTRADAPROD"
    std::int64_t ITEM = 0;
    std::optional<Dia> DATA;
    std::int64_t MPRIMA = 0;
    std::string COR, TAMANHO, PROD, PADRON;
    TValor QTDE_COMERCIAL, QTDE_ENTRADA;
    TValor BASE_PIS_COFINS, PRREAL, PRECO_UNIT;
    std::string CST, CFOP;
    TValor BASEICMS, ALIQICMS, VRICMS;
    std::string CST_IPI, CST_PIS, CST_COFINS;
    TValor BASEIPI, ALIQIPI, VRIPI;
    TValor ALIQ_PIS, ALIQ_COFINS, VALOR_PIS, VALOR_COFINS;
    std::string UN;
    std::string CFISIPI_EMP;
    TValor PERC_DESCTO, VR_DESCTO;
    std::string ATUEST, INFADIC, NAT_BC_CRED, NATOPER, DESCMP_FORNEC, TIPO_FISCAL_MP, GRUPO_PR;
    TValor DESPES_EMP, TOT_DESCTO_SUFRAMA_EMP, VRFRETE_ITEM_EMP, PRECO_TOTAL_EMP;
    std::string CODBARRAS;
    std::optional<std::string> MOV_FISICA_EMP;
    std::int64_t FILIAL_DEVOL = 0, NF_DEVOL = 0;
    std::string SERIE_DEVOL;
    std::int64_t ITEM_DEVOL = 0;
    std::int64_t ID_PROD_ITEM_ESTOQUE_EMP = 0;
};

// One import document of an invoice's lines (ENTRADAMP), with the PIS and
// COFINS of its lines summed.
struct TDocumentoImportacao {
    std::string TPDOC_IMPORT_EMP, NUMDOC_IMPORT_EMP, NUM_ACDRAW_IMPORT_EMP;
    TValor VALOR_PIS, VALOR_COFINS;
};

// The code and description a line of an outgoing invoice was sold with, by
// that invoice's establishment, number and series and the line's item: what a
// returned product is declared under.
struct TItemVendido {
    std::string PROD_SA, DESC_SA;
};
using ChaveItemVendido = std::tuple<std::int64_t, std::int64_t, std::string, std::int64_t>;

// How the installation identifies items down to their size.
struct TRegraTamanho {
    std::string formaAgrupItens;  // FORMA_AGRUP_ITENS
    bool gradeMP = false;         // SPED / GERAR_GRADE_MP
};

bool ItemPorTamanho(const TRegraTamanho& regra, const TItemEntrada& item);
// Sums the size rows of a line that is not identified by size into its first row.
void AgruparItensEntrada(const TRegraTamanho& regra, std::vector<TItemEntrada>& itens);

// "0" when the company issued the entry invoice itself, else "1".
std::string IndicadorEmitente(const TNotaEntrada& nota);

// How the company's own outgoing invoice of the same number stands (NOTASAI),
// for an entry the company issued itself.
struct TNotaPropria {
    std::string TPNOTA_NS, SITUACAO_NS, CODSTATUS_NFE_NS;
};
// COD_SIT of the entry: an entry the company issued keeps the status of its
// outgoing invoice (`propria`, when there is one): cancelled "02", denied
// "04"; else the stored situation, "06" for a complementary invoice, "00".
std::string SituacaoDocumentoEntrada(const TNotaEntrada& nota, const std::optional<TNotaPropria>& propria);

// The item totals of an entry's C100, in ten-thousandths. `ipiComoDespesa`:
// the installation declares the IPI of lines not of fiscal type "01" or "06"
// as expenses.
struct TTotaisItensEntrada {
    TValor mercadoria, desconto, pis, cofins, despesas, suframa, ipi;
};
TTotaisItensEntrada TotaisItensEntrada(const TRegraTamanho& regra, const TParametros& p, bool ipiComoDespesa,
                                       const std::vector<TItemEntrada>& itens);

// What C100 of an entry carries besides the document's own columns.
struct TValoresC100Entrada {
    std::string IND_EMIT;
    std::string SER;      // the fiscal series, with three digits where due
    std::string NUM_DOC;  // NumeroDocumentoEntrada
    std::string CHV_NFE;  // blank for a skipped number, or a cancelled or denied one before 2011
    std::string IND_PGTO;
    std::string IND_FRT;
    TValor VL_DESC, VL_ABAT_NT, VL_MERC, VL_OUT_DA, VL_IPI, VL_PIS, VL_COFINS;
    bool semValores = false;  // cancelled, denied or skipped: identification only, no lines
};
// `modelo` is the document's model, `codInstalacao` the installation's code.
TValoresC100Entrada ValoresC100Entrada(const TNotaEntrada& nota, std::string_view situacao, std::string_view modelo,
                                       const TTotaisItensEntrada& totais, const TParametros& p,
                                       std::string_view codInstalacao);

// Whether a line writes its C170: a quantity above zero; without quantity
// only on a complementary document ("06", "07").
bool GeraC170Entrada(const TItemEntrada& item, std::string_view situacao);

// What C170 of an incoming line carries besides the line's own columns.
struct TValoresC170Entrada {
    std::string DESCR_COMPL;                   // DescricaoItemEntrada
    TValor VL_ITEM;                            // ValorItemEntrada at two places
    TValor VL_DESC;                            // DescontoItemEntrada
    std::string IND_MOV;                       // IndicadorMovimento
    TValor VL_BC_ICMS;                         // zero without an ICMS rate
    std::string CST_IPI, CST_PIS, CST_COFINS;  // two digits
    TContribuicoesItem contribuicoes;          // ContribuicoesItemEntrada
};
TValoresC170Entrada ValoresC170Entrada(const TNotaEntrada& nota, const TItemEntrada& item, const TRegraTamanho& regra,
                                       const TParametros& p);

// The PIS and COFINS of a line as its C170 writes them: its PIS/COFINS base
// without the ICMS when the line's date is in the exclusion window.
TContribuicoesItem ContribuicoesItemEntrada(const TParametros& p, const TItemEntrada& item);
// The nature of the credit base of a line with a credit situation: its own;
// "01" (goods for resale) for a bought finished product without one; "02"
// (goods used as inputs) for a raw material without one.
std::string NaturezaCreditoItem(const TItemEntrada& item);

// Item figures, in ten-thousandths.
TValor ValorItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item);
TValor ValorBrutoItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item);
TValor DescontoItemEntrada(const TRegraTamanho& regra, const TItemEntrada& item);

std::string DescricaoItemEntrada(const TItemEntrada& item);
std::string IndicadorMovimento(const TItemEntrada& item);
std::string CstIpiEntrada(const TNotaEntrada& nota, const TItemEntrada& item);
// Whether the CFOP is one of the return CFOPs (CFOP_DEVOLUCAO, or the usual ones).
bool CfopDevolucao(const TParametros& p, const std::string& cfop);

// The text an entry's C110 carries when its complementary information gives
// none: its observation, else, for a return of goods, its nature's description.
std::string TextoC110Entrada(const TNotaEntrada& nota);

// C120 of an import document: nothing for one without a number; the type "DI"
// is "0", "DSI" "1", any other blank.
struct TValoresC120 {
    std::string COD_DOC_IMP;
};
std::optional<TValoresC120> ValoresC120(const TDocumentoImportacao& d);

}  // namespace sped
