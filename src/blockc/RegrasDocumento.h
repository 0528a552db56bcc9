#pragma once
// Rules shared by the goods-invoice producers (outgoing and incoming) and by
// the blocks they feed: document situation, series, payment and freight
// indicators, the revenue test of a CFOP and its account, the two-digit CST,
// the ICMS exclusion window and the item figures.
//
// Money here is exact: amounts read from the database become TValor, item
// figures are whole ten-thousandths (TValor at kDezMilesimos places) and are
// written at two places, half away from zero.
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "support/DataHora.h"
#include "support/Valor.h"

namespace sped {

class TdmPrinc;
class TExecucao;
class TRegistroEFD;
struct TParametros;
struct TCaches;
struct TReg1011;

// The value at whole ten-thousandths: exact when it has four places or
// fewer, otherwise rounded to the nearest, a tie going to the even digit.
TValor ParaDezMilesimos(TValor v);

// What the situation of an invoice depends on.
struct TDadosSituacao {
    std::string TPNOTA;         // "C" cancelled, "N" denied, "A" third party, ...
    std::string SITUACAO;       // "I" with "C": skipped number
    std::string CODSTATUS_NFE;  // the electronic invoice's status
    std::string FINALIDADE_NFE;
    std::string CNPJ;  // the recipient's CNPJ as stored
    TValor VALOR;
};
// COD_SIT of the invoice. `cnpjFil` is the declared establishment's CNPJ
// (its digits are compared with the recipient's CNPJ as stored).
std::string SituacaoDocumento(const TDadosSituacao& nota, std::string_view cnpjFil);
// "02", "03", "04" or "05": a document that carries no values or items.
bool SituacaoSemValores(std::string_view codSit);

// Whether the series of a document of that model is written with three digits:
// always for the NF-e and NFC-e the company issues itself (`propria`), which
// the layout asks for; for the other electronic models as the parameter or the
// installation says.
bool SerieComTresDigitos(std::string_view modelo, bool propria, const TParametros& p, std::string_view codInstalacao);
// IND_PAGTO from the term text, the electronic invoice's indicator and the
// number of instalments; `dataIni` is the start of the period.
std::string IndicadorPagamento(std::string_view prazo, std::string_view indPagXml, std::int64_t parcelas, Dia dataIni);
// IND_FRT from the ERP's freight type.
std::string IndicadorFrete(std::string_view tpFrete);

// Whether an operation of that CFOP is revenue: the CFOP table says so, or
// by default every CFOP whose second digit is not "9".
bool CfopGeraReceita(const TCaches& caches, std::string_view cfop);
// The account of a line: the item's account is kept when it is filled and
// the record says so; otherwise the CFOP's SPED account, when the CFOP has one.
void ContaDoCfop(const TCaches& caches, const TParametros& p, std::string_view cfop, std::string& conta);

// The pieces of a complementary text, each a C110 with its own note code:
// the text trimmed, without the empty information element an electronic
// invoice may leave, cut at the last blank of each piece of 255 characters
// (or at 255 when the piece has none); blank pieces are dropped.
std::vector<std::string> PedacosInfComplementar(const std::string& texto);

// A CST of three characters (origin + situation) loses its first one;
// shorter texts are returned unchanged.
std::string CstDoisDigitos(std::string_view cst);

// Whether the day lies in the ICMS exclusion window of the parameters (both
// ends filled and included). The window is whole days: its ends' hours, and
// the hour of a document's entry, do not count.
bool NaJanelaExclusaoIcms(const TParametros& p, Dia data);
bool NaJanelaExclusaoIcms(const TParametros& p, DataHora momento);
// The PIS/COFINS base: without the ICMS inside the window.
TValor BaseSemIcms(bool janela, TValor icms, TValor base);
// PIS or COFINS on a base: base × rate / 100 at two places, half away from
// zero (zero without a rate).
TValor ValorContribuicao(TValor base, TValor aliquota);

// The PIS and COFINS of a goods line as its C170 writes them: each base is
// the line's base at two places when its rate is above zero, else zero, and
// each amount that base × rate / 100 (ValorContribuicao).
struct TContribuicoesItem {
    TValor VL_BC_PIS, VL_PIS, VL_BC_COFINS, VL_COFINS;
};
TContribuicoesItem ContribuicoesItem(TValor base, TValor aliqPis, TValor aliqCofins);
// Whether an amount the ERP stored differs from the computed one by more than
// one cent.
bool DivergeDoCalculado(TValor armazenado, TValor calculado);
// Reports under `reg` a stored PIS or COFINS (`tributo`) that differs from
// the computed one by more than one cent; `onde` names the document and
// item ("do item 2 da NF saída num. 101").
void ConferirContribuicao(TdmPrinc& dm, std::string_view reg, std::string_view tributo, std::string_view onde,
                          TValor armazenado, TValor calculado, TValor base, TValor aliquota);
// The suspended half of the 1011 row of a C170 whose ICMS left the PIS/COFINS
// base, from its ordinary half: the bases less `icms`, the contributions on
// them (as inside the window) and the same CSTs and rates.
void SuspenderIcms1011(TReg1011& r, TValor icms);
// Reports, under "C170", a window date in PARAM that could not be read (the
// record then has no date and the window is off). Called once per run.
void VerificarJanelaExclusaoIcms(TdmPrinc& dm, const TParametros& p);

// The figures of a goods line that the revenue rules read.
struct TFigurasItem {
    TValor QTDE, QTDE_REAL, PRECO, PRREAL, VRDESCTO, VRDESCTO_SUFRAMA, VRDESCTO_SUF_PIS, VRDESCTO_SUF_COFINS, VRFRETE,
        VRSEGURO, VRDESPESA, VRIPI, VALOR_ICMS_SUBST;
};
// QTDE_REAL when it is above zero, else QTDE.
TValor QuantidadeItem(const TFigurasItem& f);
// Quantity × unit price, in ten-thousandths.
TValor ValorItem(const TFigurasItem& f);
// The line's discounts, in ten-thousandths.
TValor DescontoItem(const TFigurasItem& f);
// The revenue of the line, in ten-thousandths. `complementarUnico`: the
// invoice is a complementary one with this single line, whose revenue is
// then the invoice's merchandise value `vrMercNota` when it has no price.
TValor ValorReceitaItem(const TFigurasItem& f, bool complementarUnico, TValor vrMercNota);

// An amount at two places, half away from zero ("1234,56").
inline std::string Valor2(TValor v) { return v.Formatar(2); }

// Whether every figure of a document fits before anything of it is written:
// each check runs the writer's own rule and, the first time one does not fit
// in an amount (std::overflow_error), keeps its description (the table, the
// columns and their values), which the error entry names.
class TConferenciaValores {
public:
    template <typename Calculo>
    void operator()(const std::string& descricao, Calculo&& calculo) {
        if (problema_) return;
        try {
            calculo();
        } catch (const std::overflow_error&) {
            problema_ = descricao;
        }
    }
    const std::optional<std::string>& problema() const { return problema_; }

private:
    std::optional<std::string> problema_;
};

// "<documento>: <problema> passa do limite de um valor; o documento ficou fora
// do arquivo." for the first figure of a document that does not fit.
std::string MensagemValorForaDoLimite(std::string_view documento, std::string_view problema);
// A document whose writing still met an amount that does not fit (after its
// check): the entry names it and says it may be incomplete in the file.
std::string MensagemValorForaDoLimiteAoGravar(std::string_view documento, std::string_view erro);

// Whether the document is the same fiscal document as one already written in
// this run under another internal number: the same `identidade`
// (establishment, issuer, participant, model, series, number and key). Then
// it is reported under `registro` naming both, and the caller leaves it out,
// so that it is written, and its credit counted, once. Otherwise the document
// is remembered as written under `descricao`.
bool DocumentoRepetido(TdmPrinc& dm, TExecucao& run, std::string_view registro,
                       std::initializer_list<std::string_view> identidade, const std::string& descricao);

// What a document register must hold before it is written, each fault an
// error entry under the register naming the document (and the line) and the
// field: an amount, a rate or a quantity ("VL_", "ALIQ_", "QTD", "QUANT_")
// that is negative; a code (situation, model, indicator, tax situation,
// nature of the credit base) that is not in the official table of its field,
// or not for the period. The register is still written: its problem is known.
// `formaPropria`: the fields whose length the caller checks and reports itself
// (an item's situations): one of them of another length than the layout's is
// left to that report.
void ConferirRegistroDocumento(TdmPrinc& dm, const TParametros& p, const TRegistroEFD& reg, std::string_view documento,
                               std::initializer_list<std::string_view> formaPropria = {});
// The code check alone, for a value that a register of another block takes
// from the document (M105's NAT_BC_CRED from an incoming line): reports under
// `registro` when `valor` may not stand in `campo` of `registro`.
void ConferirCodigoDocumento(TdmPrinc& dm, const TParametros& p, std::string_view registro, std::string_view campo,
                             std::string_view valor, std::string_view documento);

}  // namespace sped
