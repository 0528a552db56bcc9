#pragma once
// What the benches that run our programs beside this one share: starting a
// program and timing it, the CPU time of this process and reading back the
// file a run wrote.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace sped::bench {

using Relogio = std::chrono::steady_clock;
using Segundos = std::chrono::duration<double>;

// What a finished program leaves: its exit status (-1 when it did not exit),
// wall and CPU time, and peak memory.
struct Filho {
    int status = -1;
    double segundos = 0;
    double cpu = 0;
    long picoKb = 0;
};

// Runs a program, its standard output and error into `saidaPadrao`, and
// waits for it. Raises when it cannot be started.
Filho Executar(const std::vector<std::string>& argv, const std::filesystem::path& saidaPadrao);

// CPU time of this process (the embedded engine runs in it).
double CpuProcesso();

// A program installed beside this one.
std::filesystem::path Irmao(const char* nome);

// The lines of a file, without their line ends (LF or CR LF).
std::vector<std::string> LinhasArquivo(const std::filesystem::path& arquivo);

}  // namespace sped::bench
