#pragma once
// The company's establishments and accountant, and the people it deals with:
// customers, suppliers (goods, imports, carriers, utilities, telecom), sales
// representatives and outsourced parties.
#include <string>

#include "Contexto.h"

namespace sped::demo {

class Participantes {
public:
    Participantes(Contexto& ctx, long long notas) : ctx_(ctx), notas_(notas) {}
    // The establishments come first: the CFOP table is kept per establishment.
    void gerarFiliais();
    void gerar();

private:
    void contabilista();
    void clientes();
    void fornecedores();
    void representantesETerceirizados();
    std::string documentoPj();
    std::string documentoPf();
    std::string inscricaoEstadual();
    Contexto& ctx_;
    long long notas_;
};

}  // namespace sped::demo
