#pragma once
// Checks the generated database: every code that a row names exists in its
// master table, and every CNPJ/CPF of the registrations has correct check digits.
#include <ostream>
#include <string>
#include <vector>

#include "db/Database.h"

namespace sped::demo {

class Conferencia {
public:
    explicit Conferencia(db::Connection& con) : con_(con) {}
    // The descriptions of the failed checks (empty when everything holds).
    std::vector<std::string> executar();
    // Rows per table of the ERP schema, in a fixed order.
    std::vector<std::pair<std::string, std::int64_t>> contagens();

private:
    db::Connection& con_;
};

}  // namespace sped::demo
