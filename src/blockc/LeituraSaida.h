#pragma once
// Reading the selected outgoing invoices: the statements and the column table
// that give the plain structs the rules take (TNotaSaida, TItemSaida), and
// the complementary information of the invoices.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "blockc/BlocoC.h"
#include "blockc/FatiasLeitura.h"
#include "db/Database.h"
#include "db/LeituraValores.h"

namespace sped {

// An outgoing invoice: establishment, number and series.
using ChaveNotaSaida = std::tuple<int, std::int64_t, std::string>;

// The complementary information of the selected invoices, read once for the
// whole step (outgoing invoices have partner 0).
struct TInfComplementarSaida {
    std::map<ChaveNotaSaida, std::vector<TLinhaInfComplementar>> linhas;
    std::map<ChaveNotaSaida, std::set<std::string>> ajustes;
};
TInfComplementarSaida LerInfComplementarSaida(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo);

// The condition that narrows the selection to one establishment; the day is
// the selection's own DATA_INI and DATA_FIM. "+ 0" keeps the engine from
// carrying the establishment over the join to the lines' index that starts
// with it (establishment, date of the line): that walked every line the
// establishment ever had, for every day. The issue date index narrows.
inline constexpr const char* kFatiaNotasSaida = "and NS.FILIAL_NS + 0 = :FILIAL_FATIA\n";

// The economic activity of the payroll contribution and its rate.
struct TAtividadeContribuicao {
    std::string codigo;
    TValor aliquota;
};

// The nature of revenue of an invoice's lines of one situation code, for
// PIS or COFINS.
struct TNaturezaReceita {
    std::string codigo, descricao;
};

// The selected invoices with their lines, in the order of the invoices: two
// statements, each prepared once, walked side by side. They are run once per
// establishment and day, in the order of the invoices (establishment, then
// date): the engine sorts one day's lines at a time, whatever the size of
// the month, instead of the whole month's at once.
class TLeitorNotasSaida {
public:
    TLeitorNotasSaida(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo);
    TLeitorNotasSaida(const TLeitorNotasSaida&) = delete;
    TLeitorNotasSaida& operator=(const TLeitorNotasSaida&) = delete;

    // The next invoice and its lines (quantidadeItens set); false after the last.
    bool Proxima(TNotaSaida& nota, std::vector<TItemSaida>& itens);

private:
    // Opens the next establishment and day; false after the last.
    bool ProximaFatia();

    TdmPrinc& dm_;
    db::Statement& sqlNotas_;
    db::Statement& sqlItens_;
    const std::map<std::string, TAtividadeContribuicao> atividadesProduto_;  // by code without trailing blanks
    const std::map<std::int64_t, TAtividadeContribuicao> atividadesMPrima_;
    db::Statement& sqlNaturezas_;
    // Number, series, situation code and "P" or "C", without trailing blanks.
    using ChaveNatureza = std::tuple<std::int64_t, std::string, std::string, std::string>;
    std::map<ChaveNatureza, TNaturezaReceita> naturezas_;  // of the slice's invoices
    TFatiasFilialDia fatias_;
    std::optional<db::Cursor> notas_, itens_;
    std::optional<TLeitorColunas> colunasNotas_, colunasItens_;
    bool haItem_ = false;
    std::optional<std::int64_t> ultimoNumero_;  // of the slice's last invoice
};

}  // namespace sped
