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
#include <vector>

#include "blockc/BlocoC.h"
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
// the selection's own DATA_INI and DATA_FIM.
inline constexpr const char* kFatiaNotasSaida = "and FILIAL_NS = :FILIAL_FATIA\n";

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
    std::vector<int> filiais_;
    Dia inicio_{}, fim_{};
    std::size_t filial_ = 0;
    Dia dia_{};
    bool aberta_ = false;
    std::optional<db::Cursor> notas_, itens_;
    std::optional<TLeitorColunas> colunasNotas_, colunasItens_;
    bool haItem_ = false;
};

}  // namespace sped
