#pragma once
// "sped-efd-bench acumuladores [--linhas N]": N C170 registers (a million by
// default) fed to the Block M accumulator, against building the same register
// descriptions without feeding them, measured side by side in the same run.
#include <string>
#include <vector>

namespace sped::bench {

class TBenchAcumuladores {
public:
    // Returns the process exit code.
    int execute(const std::vector<std::string>& args);
};

}  // namespace sped::bench
