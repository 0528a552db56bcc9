#pragma once
// "sped-efd-bench leiaute --linhas N [--arquivo PATH]": the layout check of a
// file of N lines against reading the same file once, measured side by side.
#include <string>
#include <vector>

namespace sped::bench {

class TBenchLeiaute {
public:
    // Returns the process exit code.
    int execute(const std::vector<std::string>& args);
};

}  // namespace sped::bench
