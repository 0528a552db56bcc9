#pragma once
// The inputs of Blocks M and P, fed while the documents of the period are
// processed and written by the Block M and Block P steps at the end of the
// run. One object per run: a new run starts from empty tables.
//
// Feeds:
//   - every stored C170 (outgoing and incoming) reaches
//     AcumularContribuicaoC170 through the run's writer (TExecucao::Gravar);
//   - incoming goods lines, transport and utility documents call
//     AcumularCredito;
//   - outgoing lines without contribution call
//     AcumularReceitaSemContribuicao;
//   - outgoing lines call AcumularItemBlocoP when Block P is asked for.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "framework/RegistroEFD.h"
#include "support/DataHora.h"
#include "support/Valor.h"

namespace sped {

class TListaErros;

// What the accumulators read of the parameter record.
struct TParametrosAcumulacao {
    std::string INCID_TRIB;    // "1", "2" or "3"
    std::string TIPO_CONTRIB;  // "1" or "2"
    Dia DATA_INI{};
    Dia DATA_FIM{};
    std::string CODCONT_PREV;  // account of every P100
};

// cdsRegM100 / cdsRegM500 line, key (COD_CRED, rate): a credit type at one
// rate, its base the sum of the bases its documents declare.
struct TRegM100 {
    std::string COD_CRED;
    std::string IND_CRED_ORI = "0";
    TValor ALIQ;
    TValor VL_BC;
};

// cdsRegM105 / cdsRegM505 line, key (COD_CRED, rate, NAT_BC_CRED, CST): each
// belongs to the M100 / M500 of its credit code and rate.
struct TRegM105 {
    std::string NAT_BC_CRED;
    std::string CST;
    TValor VL_BC_TOT;
};

// cdsRegM210 / cdsRegM610 line, key (COD_CONT, rate). Its contribution is
// computed from the summed base when the block is written.
struct TLinhaContribuicao {
    std::string COD_CONT;
    TValor ALIQ;
    TValor VL_REC_BRT, VL_BC_CONT, VL_AJUS_REDUC;
};

// cdsRegM220 / cdsRegM620 line, key (COD_CONT, rate, IND_AJ, COD_AJ, NUM_DOC,
// COD_FORNEC): each adjustment belongs to the contribution line it adjusts,
// under which it is written.
struct TAjusteContribuicao {
    std::string IND_AJ, COD_AJ, NUM_DOC;
    std::int64_t COD_FORNEC = 0;
    TValor VL_AJ;
    std::string DESCR_AJ;
    DataHora DT_REF{};
};

// cdsRegM400_M800 (total per CST) and cdsRegM410_M810 (detail per nature of
// the revenue and account).
struct TReceitaSemContribuicao {
    TValor VL_TOT_REC;
    std::string DESC_COMPL;
    std::string CST_ORIGEM;  // the CST as the first line gave it (the key holds it as written)
};
struct TDetalheReceitaSemContribuicao {
    TValor VL_REC;
    std::string DESC_COMPL;
};

// cdsRegP100 line, key COD_ATIV_ECON.
struct TRegP100 {
    Dia DT_INI{}, DT_FIM{};
    std::string COD_ATIV_ECON;
    TValor VL_REC_ATIV_ESTAB;  // ten-thousandths
    TValor ALIQ_CONT;
    std::string COD_CTA;
};

// One outgoing item line as Block P sees it.
struct TItemBlocoP {
    bool cfopGeraReceita = false;  // CfopGeraReceita of CFOP_SA
    std::string ATIV_ECON_CONTPREV_PR;
    TValor ALIQ_CONTPREV;
    std::string DOCTO_NS, ITEM_SA, PROD_SA;
    TValor receita;  // ValorReceitaItem, ten-thousandths
};

class TAcumuladoresM {
public:
    explicit TAcumuladoresM(TParametrosAcumulacao p);

    const TParametrosAcumulacao& parametros() const { return params_; }

    // "01"/"02" for a non-cumulative-only run, "51"/"52" otherwise.
    std::string CodContPadrao() const;
    // The contribution code of a PIS ('P') or COFINS ('C') line at `aliq`:
    // in a run of both regimes the non-cumulative rates (1,65 / 7,60) take
    // "0" + TIPO_CONTRIB and the cumulative ones (0,65 / 3,00) "5" +
    // TIPO_CONTRIB; any other rate, and every rate of a single-regime run,
    // the default code.
    std::string CodCont(char pisCofins, TValor aliq) const;
    // COD_CRED of a credit: the group by the tax situation ("1" for 50, 53,
    // 54, 56, 60, 63, 64, 66; "2" for 51, 55, 61, 65; "3" for 52, 62), then
    // "08" for imported goods, else "0" + TIPO_CONTRIB. Empty for a situation
    // that gives no credit.
    std::string CodCred(std::string_view cst, bool importacao) const;

    // A stored C170: adds its PIS and COFINS to the contribution lines.
    void AcumularContribuicaoC170(const TRegistroEFD& c170);
    // Whether AcumularContribuicaoC170 takes an amount of that tax situation
    // (01 to 05) into M210/M610.
    static bool CstComContribuicao(std::string_view cst);
    // One credit of PIS ('P') or COFINS ('C'): the nature of its base, its
    // tax situation, rate (percent) and base as the document declares them;
    // `importacao` for imported goods. Credit situations only (CodCred).
    void AcumularCredito(char pisCofins, std::string_view natBcCred, std::string_view cst, TValor aliq, TValor vlBc,
                         bool importacao = false);
    // Revenue of an outgoing item without PIS ("P") or COFINS ("C");
    // `codCta` the account the item's C170 carries (as written, with its 0500).
    void AcumularReceitaSemContribuicao(TListaErros& erros, std::string_view documento, char pisCofins,
                                        std::string_view cst, std::string_view natRec, std::string_view descCompl,
                                        TValor valor, std::string_view codCta = {});
    // An outgoing item for Block P (only called when Block P is asked for).
    void AcumularItemBlocoP(TListaErros& erros, const TItemBlocoP& item);
    // One row of the period's sales returns, PIS ("P") or COFINS ("C"): adds
    // `valor` to the reduction adjustment of the document and supplier under
    // the contribution line of its code (CodCont) and `aliq` (the first row's
    // entry date stays its date) and, when positive, to that line's
    // reductions. The line is created when missing, so that every adjustment
    // is written under its own line.
    void AcumularDevolucao(char pisCofins, std::string_view numDoc, std::int64_t codFornec, DataHora entrada,
                           TValor aliq, TValor valor);

    // True when a table that makes Block M non-empty holds a line.
    bool BlocoMComMovimento() const;

    // The tables, in their index order.
    using TabelaCreditos = std::map<std::tuple<std::string, TValor>, TRegM100>;
    using TabelaBasesCredito = std::map<std::tuple<std::string, TValor, std::string, std::string>, TRegM105>;
    TabelaCreditos cdsRegM100, cdsRegM500;
    TabelaBasesCredito cdsRegM105, cdsRegM505;
    std::map<std::tuple<std::string, TValor>, TLinhaContribuicao> cdsRegM210, cdsRegM610;
    using ChaveAjuste = std::tuple<std::string, TValor, std::string, std::string, std::string, std::int64_t>;
    std::map<ChaveAjuste, TAjusteContribuicao> cdsRegM220, cdsRegM620;
    std::map<std::tuple<char, std::string>, TReceitaSemContribuicao> cdsRegM400_M800;
    // Key: PIS_COFINS, CST, NAT_REC, COD_CTA.
    std::map<std::tuple<char, std::string, std::string, std::string>, TDetalheReceitaSemContribuicao> cdsRegM410_M810;
    std::map<std::string, TRegP100> cdsRegP100;
    // Bought finished-product lines with a credit situation, from the table
    // that has no nature of the credit base: they took "01".
    std::int64_t linhasRevendaSemNatureza = 0;

private:
    TParametrosAcumulacao params_;
    std::string codContPadrao_;
};

}  // namespace sped
