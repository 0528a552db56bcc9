#pragma once
// "sped-efd-bench entradas [--notas N] [--banco PATH]": a whole run of the
// demo company (created with N invoices, March 2024) with the incoming
// documents on and the outgoing ones off, through the command line, against a
// plain read of the same NOTAENT, ENTRADAMP and ENTRADAPROD rows plus the
// register store's own write of as many lines as the run wrote, measured in
// the same run of this program.
#include <string>
#include <vector>

namespace sped::bench {

class TBenchEntradas {
public:
    // Returns the process exit code.
    int execute(const std::vector<std::string>& args);
};

}  // namespace sped::bench
