#pragma once
// The inputs of Blocks M and P, fed while the documents of the period are
// processed and written by the Block M and Block P steps at the end of the
// run. One object per run: a new run starts from empty tables.
//
// Feeds:
//   - every stored C170 (outgoing and incoming) reaches
//     AcumularContribuicaoC170 through the store's C170 hook;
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
#include "framework/Valor.h"
#include "support/DataHora.h"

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

// cdsRegM100 line, key (COD_CRED, ALIQ_PIS).
struct TRegM100 {
    std::string COD_CRED;
    std::string IND_CRED_ORI = "0";
    TValor VL_BC_PIS, ALIQ_PIS, VL_CRED;
};

// cdsRegM105 line, key (COD_CRED, ALIQ_PIS, NAT_BC_CRED, CST_PIS): each M105
// belongs to the M100 of its credit code and rate.
struct TRegM105 {
    std::string NAT_BC_CRED;
    std::string CST_PIS;
    TValor VL_BC_PIS_TOT;
};

// cdsRegM210 / cdsRegM610 line, key (COD_CONT, rate).
struct TLinhaContribuicao {
    std::string COD_CONT;
    TValor ALIQ;
    TValor VL_REC_BRT, VL_BC_CONT, VL_CONT_APUR, VL_AJUS_REDUC;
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

    // A stored C170: adds its PIS and COFINS to the contribution lines.
    void AcumularContribuicaoC170(const TRegistroEFD& c170);
    // One credit (rate in percent, base, credit amount); CSTs 50 to 66 only.
    void AcumularCredito(std::string_view natBcCred, std::string_view cst, TValor aliq, TValor vlBc, TValor vlCred);
    // Revenue of an outgoing item without PIS ("P") or COFINS ("C");
    // `codCta` the account the item's C170 carries (as written, with its 0500).
    void AcumularReceitaSemContribuicao(TListaErros& erros, std::string_view documento, char pisCofins,
                                        std::string_view cst, std::string_view natRec, std::string_view descCompl,
                                        TValor valor, std::string_view codCta = {});
    // An outgoing item for Block P (only called when Block P is asked for).
    void AcumularItemBlocoP(TListaErros& erros, const TItemBlocoP& item);
    // One row of the period's sales returns, PIS ("P") or COFINS ("C"): adds
    // `valor` to the reduction adjustment of the document and supplier under
    // the contribution line of the default code and `aliq` (the first row's
    // entry date stays its date) and, when positive, to that line's
    // reductions. The line is created when missing, so that every adjustment
    // is written under its own line.
    void AcumularDevolucao(char pisCofins, std::string_view numDoc, std::int64_t codFornec, DataHora entrada,
                           TValor aliq, TValor valor);

    // True when a table that makes Block M non-empty holds a line.
    bool BlocoMComMovimento() const;

    // The tables, in their index order.
    std::map<std::tuple<std::string, TValor>, TRegM100> cdsRegM100;
    std::map<std::tuple<std::string, TValor, std::string, std::string>, TRegM105> cdsRegM105;
    std::map<std::tuple<std::string, TValor>, TLinhaContribuicao> cdsRegM210, cdsRegM610;
    using ChaveAjuste = std::tuple<std::string, TValor, std::string, std::string, std::string, std::int64_t>;
    std::map<ChaveAjuste, TAjusteContribuicao> cdsRegM220, cdsRegM620;
    std::map<std::tuple<char, std::string>, TReceitaSemContribuicao> cdsRegM400_M800;
    // Key: PIS_COFINS, CST, NAT_REC, COD_CTA.
    std::map<std::tuple<char, std::string, std::string, std::string>, TDetalheReceitaSemContribuicao> cdsRegM410_M810;
    std::map<std::string, TRegP100> cdsRegP100;

private:
    TParametrosAcumulacao params_;
    std::string codContPadrao_;
};

}  // namespace sped
