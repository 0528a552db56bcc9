#pragma once
// The steps both invoice benches take: their options, the demo company of
// March 2024 made by sped-efd-demo, a plain read of the period's rows, a whole
// run of sped-efd over it, and the register store's own write of as many
// lines as the run wrote, on the same database.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Processo.h"
#include "db/Database.h"

namespace sped::bench {

// What "sped-efd-bench MODE [--notas N] [--banco PATH]" asks for: the demo
// company's size, or a database already made.
struct OpcoesDemo {
    long long notas = 100000;
    std::filesystem::path banco;
};
// Reads the options; anything else prints the usage of `modo` and gives none.
std::optional<OpcoesDemo> LerOpcoesDemo(const std::vector<std::string>& args, const char* modo);

// A new folder under the temporary one, named from `prefixo`; none when it
// cannot be made.
std::optional<std::filesystem::path> CriarPastaTemporaria(const std::string& prefixo);

// The database of the options, or the demo company made in `pasta` with
// their number of `documentos` (said on the standard output, with the time).
std::filesystem::path BancoDemo(const OpcoesDemo& opcoes, const std::filesystem::path& pasta, const char* documentos);

// Creates the demo company with `notas` invoices in the file `banco`; the
// generator's output goes to `pasta`. Raises when the generator fails.
Filho CriarEmpresaDemo(const std::filesystem::path& pasta, const std::filesystem::path& banco, long long notas);

// Generates March 2024 of establishment 1 from `banco` into pasta/saida, with
// the regime the benches declare and then the `ajustes` ("NAME=value"
// parameters). Raises when the run fails; exit 3 (file written, errors
// reported) is a finished run.
Filho GerarMarco(const std::filesystem::path& pasta, const std::filesystem::path& banco,
                 const std::vector<std::string>& ajustes);
// The file GerarMarco writes.
std::filesystem::path ArquivoMarco(const std::filesystem::path& pasta);

// Runs `sql` over March 2024 (its :DATA_INI and :DATA_FIM) and reads every
// column of every row: the rows, and the text bytes added to `bytes`.
std::int64_t LerMarco(db::Connection& con, db::Transaction& tx, const std::string& sql, std::int64_t& bytes);

struct Tempo {
    double parede = 0;
    double cpu = 0;  // of this process
};
// What the store takes to write `linhas` (file lines) on the database in
// `banco`; the table is left empty again.
Tempo EscritaDoArmazem(const std::filesystem::path& banco, const std::vector<std::string>& linhas);

}  // namespace sped::bench
