#pragma once
// "sped-efd-bench geracao": the whole run on the demo company with every
// document kind and its branches, beside what reading the period's rows once
// and storing the file's lines once cost on the same database: the engine's
// count(*) over each family's selection and a bare prepared insert of the
// file's lines in one transaction. Also prints the run's breakdown by step and
// by statement, measured in a second run with the statement statistics on.
#include <string>
#include <vector>

namespace sped::bench {

class TBenchGeracao {
public:
    int execute(const std::vector<std::string>& args);
};

// The measured run itself ("sped-efd-bench geracao-detalhe"), started by the
// bench as a child: a generation in this process with the statement
// statistics on, printing the time of each step and of each statement.
class TGeracaoDetalhada {
public:
    int execute(const std::vector<std::string>& args);
};

}  // namespace sped::bench
