#pragma once
// The register store done the plain way, as the reference the bench compares
// against: every line inserted and committed on its own, the duplicate test a
// count query on the table, the place a single integer with fixed gaps.
#include <cstdint>
#include <string_view>

#include "db/Database.h"
#include "framework/ArmazemRegistros.h"
#include "framework/RegistroEFD.h"

namespace sped::bench {

class TArmazemLiteral {
public:
    // `regras` gives the grouping keys and branch numbers (it writes nothing).
    TArmazemLiteral(db::Connection& con, TArmazemRegistros& regras, std::int64_t chave);

    void GravarRegistro(const TRegistroEFD& reg, int codFilial);
    std::int64_t linhas() const { return sequencia_; }

private:
    std::int64_t OrdemRegistro(std::string_view cod, int codFilial);
    bool RegistroExiste(std::string_view cod, std::string_view chave);

    db::Connection& con_;
    TArmazemRegistros& regras_;
    std::int64_t chave_;
    std::int64_t sequencia_ = 0;
    db::Statement existe_;
    db::Statement insere_;
};

}  // namespace sped::bench
