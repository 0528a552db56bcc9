#pragma once
// The item lines of an incoming goods invoice (cdsItensNE): loaded from
// ENTRADAMP (raw materials and products, one row per item and size) or, when
// the invoice has none there, from ENTRADAPROD (finished products grouped by
// item); the size rows of lines not identified by size merged; each line's
// C170, PIS credit and 1011 row.
//
// Amounts are exact: money in ten-thousandths or at its column's places,
// rates in percent with four places.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "blockc/NotaEntrada.h"
#include "blockc/RegrasDocumento.h"
#include "framework/Valor.h"
#include "support/DataHora.h"

namespace sped {

class TdmPrinc;
class TExecucao;
struct TParametros;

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

// How the installation identifies items down to their size.
struct TRegraTamanho {
    std::string formaAgrupItens;  // FORMA_AGRUP_ITENS
    bool gradeMP = false;         // SPED / GERAR_GRADE_MP
};
TRegraTamanho RegraTamanho(const TdmPrinc& dm);

// The incoming goods invoice being declared and what its registers share.
struct TDocumentoEntrada {
    const TNotaEntrada& nota;
    std::string situacao;  // COD_SIT of its C100
    std::string codPart;   // COD_PART of its C100
    int contadorC170 = 0;  // NUM_ITEM of the last C170
};

// The invoice's lines, size rows merged (ENTRADAPROD lines, which have no
// date of their own, take the invoice's entry date).
std::vector<TItemEntrada> AbrirItensEntrada(TdmPrinc& dm, const TNotaEntrada& nota);
bool ItemPorTamanho(const TRegraTamanho& regra, const TItemEntrada& item);
// Sums the size rows of a line that is not identified by size into its first row.
void AgruparItensEntrada(const TRegraTamanho& regra, std::vector<TItemEntrada>& itens);

// The line's C170 (when its quantity asks for one), its 1011 row and its credit.
void GerarItensEntrada(TdmPrinc& dm, TExecucao& run, TDocumentoEntrada& doc, const TItemEntrada& item);
void GerarRegC170Entrada(TdmPrinc& dm, TExecucao& run, TDocumentoEntrada& doc, const TItemEntrada& item);

// The first figure of the lines of an incoming invoice that does not fit in an
// amount, described by its table, columns and values; nothing when all fit.
std::optional<std::string> ValorForaDoLimiteItensEntrada(const TdmPrinc& dm, const std::vector<TItemEntrada>& itens);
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
std::string NaturezaItemEntrada(const TdmPrinc& dm, const TNotaEntrada& nota, const TItemEntrada& item);
// Whether the CFOP is one of the return CFOPs (CFOP_DEVOLUCAO, or the usual ones).
bool CfopDevolucao(const TdmPrinc& dm, const std::string& cfop);

}  // namespace sped
