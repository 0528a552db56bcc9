#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/ComandoGerar.h"
#include "cli/ComandoValidar.h"
#include "cli/Sinais.h"
#include "support/Codificacao.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << sped::Cp1252ParaUtf8(sped::cli::ComandoGerar::Ajuda()) << '\n'
                  << sped::Cp1252ParaUtf8(sped::cli::ComandoValidar::Ajuda());
        return args.empty() ? sped::cli::SAIDA_PARAMETROS : sped::cli::SAIDA_OK;
    }
    if (args[0] == "generate" || args[0] == "gerar") {
        args.erase(args.begin());
        // Ctrl-C and SIGTERM stop the run cleanly (no partial file, the
        // earlier one intact, the run's SPED_EFD lines removed).
        sped::cli::TratarSinaisDeInterrupcao();
        sped::cli::ComandoGerar comando(std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
        return comando.execute(args);
    }
    if (args[0] == "validar" || args[0] == "validate") {
        args.erase(args.begin());
        return sped::cli::ComandoValidar(std::cout, std::cerr).execute(args);
    }
    std::cerr << "sped-efd: comando desconhecido \"" << args[0] << "\" (veja sped-efd --help)\n";
    return sped::cli::SAIDA_PARAMETROS;
}
