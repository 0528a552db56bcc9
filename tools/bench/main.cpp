// Benchmarks of the generator's heavy paths. Each prints its own figures and
// the ratios to references measured side by side in the same run.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchAcumuladores.h"
#include "BenchArmazem.h"
#include "BenchEntradas.h"
#include "BenchGeracao.h"
#include "BenchLeiaute.h"
#include "BenchSaidas.h"
#include "support/Memoria.h"

// Dispatches on the first argument only, compared exactly, so case matters. A known mode word is
// removed and the remaining arguments go to that bench's execute, whose result becomes the exit
// code. No argument, or an unknown word, prints the usage to stderr and exits with 2.
// UmaArenaDeMemoria is called before any bench runs. Standard output is switched to line buffering
// so each figure shows as soon as its line ends, even when output is piped to a file.
int main(int argc, char** argv) {
    sped::UmaArenaDeMemoria();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures appear as they are measured
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "store") {
        args.erase(args.begin());
        return sped::bench::TBenchArmazem().execute(args);
    }
    if (!args.empty() && args.front() == "acumuladores") {
        args.erase(args.begin());
        return sped::bench::TBenchAcumuladores().execute(args);
    }
    if (!args.empty() && args.front() == "entradas") {
        args.erase(args.begin());
        return sped::bench::TBenchEntradas().execute(args);
    }
    if (!args.empty() && args.front() == "saidas") {
        args.erase(args.begin());
        return sped::bench::TBenchSaidas().execute(args);
    }
    if (!args.empty() && args.front() == "geracao") {
        args.erase(args.begin());
        return sped::bench::TBenchGeracao().execute(args);
    }
    if (!args.empty() && args.front() == "geracao-detalhe") {
        args.erase(args.begin());
        return sped::bench::TGeracaoDetalhada().execute(args);
    }
    if (!args.empty() && args.front() == "leiaute") {
        args.erase(args.begin());
        return sped::bench::TBenchLeiaute().execute(args);
    }
    std::fprintf(stderr,
                 "uso: sped-efd-bench store --linhas N [--banco PATH] [--sem-forced-writes]\n"
                 "     sped-efd-bench acumuladores [--linhas N]\n"
                 "     sped-efd-bench saidas [--notas N] [--banco PATH]\n"
                 "     sped-efd-bench entradas [--notas N] [--banco PATH]\n"
                 "     sped-efd-bench geracao [--notas N] [--banco PATH] [--sem-filiais] [--sem-detalhe]\n"
                 "     sped-efd-bench leiaute [--linhas N] [--arquivo PATH] [--manter PATH]\n");
    return 2;
}
