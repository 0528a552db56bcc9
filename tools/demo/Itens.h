#pragma once
// Products (with padronizações, sizes, bar codes and billing codes), raw
// materials (with colours and sizes), stock items and the history of their
// codes and descriptions.
#include "Contexto.h"

namespace sped::demo {

class Itens {
public:
    Itens(Contexto& ctx, long long notas, long long produtos = 0) : ctx_(ctx), notas_(notas), produtos_(produtos) {}
    void gerar();

private:
    void materias();
    void produtos();
    void codigosDeBarras();
    void itensEstoque();
    void historico();
    Contexto& ctx_;
    long long notas_;
    long long produtos_;
};

}  // namespace sped::demo
