#pragma once
// "sped-efd-bench saidas [--notas N] [--banco PATH]": a whole run of the demo
// company (N outgoing invoices in March 2024) through the command line,
// against a plain read of the same NOTASAI and ITENSNS rows with one prepared
// statement plus the register store's own write of as many lines as the run
// wrote, measured in the same run of this program.
#include <string>
#include <vector>

namespace sped::bench {

class TBenchSaidas {
public:
    // Returns the process exit code.
    int execute(const std::vector<std::string>& args);
};

}  // namespace sped::bench
