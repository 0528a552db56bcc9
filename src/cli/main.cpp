#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/LinhaComando.h"
#include "cli/Sinais.h"
#include "support/Memoria.h"

int main(int argc, char** argv) {
    sped::UmaArenaDeMemoria();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Ctrl-C and SIGTERM stop a run cleanly (no partial file, the earlier one
    // intact, the run's SPED_EFD lines removed).
    return sped::cli::ExecutarLinhaComando(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0,
                                           [] { sped::cli::TratarSinaisDeInterrupcao(); });
}
