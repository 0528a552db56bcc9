#pragma once
// Reading the selected outgoing invoices: the statements and the column table
// that give the plain structs the rules take (TNotaSaida, TItemSaida), and
// the complementary information of the invoices.
#include <cstdint>
#include <map>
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
TInfComplementarSaida LerInfComplementarSaida(TdmPrinc& dm, const TPeriodo& periodo);

// The selected invoices with their lines, in the order of the invoices: two
// statements, each prepared once, walked side by side.
class TLeitorNotasSaida {
public:
    TLeitorNotasSaida(TdmPrinc& dm, const TPeriodo& periodo);
    TLeitorNotasSaida(const TLeitorNotasSaida&) = delete;
    TLeitorNotasSaida& operator=(const TLeitorNotasSaida&) = delete;

    // The next invoice and its lines (quantidadeItens set); false after the last.
    bool Proxima(TNotaSaida& nota, std::vector<TItemSaida>& itens);

private:
    db::Cursor notas_, itens_;
    TLeitorColunas colunasNotas_, colunasItens_;
    bool haItem_ = false;
};

}  // namespace sped
