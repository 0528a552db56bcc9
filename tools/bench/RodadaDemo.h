#pragma once
// The steps both invoice benches take: the demo company of March 2024 made by
// sped-efd-demo, a whole run of sped-efd over it, and the register store's
// own write of as many lines as the run wrote, on the same database.
#include <filesystem>
#include <string>
#include <vector>

#include "Processo.h"

namespace sped::bench {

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

struct Tempo {
    double parede = 0;
    double cpu = 0;  // of this process
};
// What the store takes to write `linhas` (file lines) on the database in
// `banco`; the table is left empty again.
Tempo EscritaDoArmazem(const std::filesystem::path& banco, const std::vector<std::string>& linhas);

}  // namespace sped::bench
