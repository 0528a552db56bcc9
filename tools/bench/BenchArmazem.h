#pragma once
// "sped-efd-bench store --linhas N [--banco PATH] [--sem-forced-writes]":
// the register store, the block frames, Block 9 and the file writer on N
// synthetic registers, against two references measured in the same run on
// the same rows.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sped::bench {

class TBenchArmazem {
public:
    // Returns the process exit code.
    int execute(const std::vector<std::string>& args);

    struct Opcoes {
        std::int64_t registros = 100000;
        std::filesystem::path banco;
        std::filesystem::path esquema;
        bool forcedWrites = true;
    };

private:
    void Executar(const Opcoes& opcoes, const std::filesystem::path& banco, const std::filesystem::path& pasta);
};

}  // namespace sped::bench
