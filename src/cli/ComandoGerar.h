#pragma once
// "sped-efd generate": one run without a window.
#include <iosfwd>
#include <string>
#include <vector>

namespace sped::cli {

// Exit statuses of a run.
enum Saida : int {
    SAIDA_OK = 0,          // file written, no data problem
    SAIDA_FALHA = 1,       // any other failure
    SAIDA_PARAMETROS = 2,  // parameters refused by validation (or bad options)
    SAIDA_COM_ERROS = 3,   // file written and the error list not empty
};

class ComandoGerar {
public:
    // Output streams are given so that tests can capture them; text reaching
    // them is UTF-8.
    ComandoGerar(std::ostream& out, std::ostream& err, bool terminal);
    int execute(const std::vector<std::string>& args);
    static const char* Ajuda();

private:
    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
};

}  // namespace sped::cli
