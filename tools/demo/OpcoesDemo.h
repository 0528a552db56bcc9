#pragma once
// The command line of sped-efd-demo.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/DataHora.h"

namespace sped::demo {

struct OpcoesDemo {
    std::string saida;
    long long notas = 1000;
    long long produtos = 0;  // 0: in proportion to the invoices
    std::uint64_t semente = 1;
    int ano = 2024;  // fixed default period, so that runs can be compared
    unsigned mes = 3;
    bool substituir = false;
    bool ajuda = false;
};

// Parses the arguments (without the program name); a problem gives its message
// in `erro` and no options.
std::optional<OpcoesDemo> LerOpcoes(const std::vector<std::string>& args, std::string& erro);

// The --help text.
std::string TextoAjuda();

}  // namespace sped::demo
