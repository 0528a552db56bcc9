#pragma once
// Earlier codes and descriptions of a new item (0205 rows): from the stock
// item's changes and from the raw material's or product's changes, and the
// test that drops a change already reported by documents of earlier months.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Parametros.h"
#include "block0/Bloco0.h"
#include "support/DataHora.h"

namespace sped {

class TdmPrinc;
class TExecucao;

// Appends the item's 0205 rows to cdsReg0205, by the installation settings.
void ColetarHistorico0205(TdmPrinc& dm, TExecucao& run, int id0200, const std::string& codItem,
                          const TEntrada0200& entrada);

// Whether a raw-material/product change that ended at dataFinal is kept
// when VALIDAR_REG_0205 is on: always when it ended in the month (of any
// year) of the period's start; otherwise only when the item occurs in no
// outgoing or incoming document from that day to the day before the period.
bool ManterAlteracao0205(TdmPrinc& dm, TExecucao& run, const TEntrada0200& entrada, DataHora dataFinal);

// The count statement of that test (two parts joined by UNION ALL), for a
// raw material (mprima > 0) or a product.
std::string SqlPesqFaturamento(const TParametros& p, bool materiaPrima);

// Where a statement text is saved for support: SQL beside the executable
// when it can be written, else the user's data folder (sped-efd/SQL). Tries
// each in turn; returns false when none took it. Never raises.
bool SalvarSqlDepuracao(const std::string& nome, const std::string& texto,
                        const std::vector<std::filesystem::path>& pastas);
std::vector<std::filesystem::path> PastasSqlDepuracao();

}  // namespace sped
