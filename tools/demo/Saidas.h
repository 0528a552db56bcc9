#pragma once
// Outgoing invoices of the month (NOTASAI, ITENSNS and their nature-of-revenue
// rows, complementary texts and freight links): normal sales, exports, sales to
// representatives and outsourced parties, cancelled, denied, complementary and
// third-party invoices, entries the company issues itself, old model 01
// invoices and service invoices.
#include <cstdint>

#include "Contexto.h"

namespace sped::demo {

class Saidas {
public:
    Saidas(Contexto& ctx, long long notas);
    void gerar();

private:
    enum class Tipo {
        Venda,
        Cancelada,
        Inutilizada,
        Denegada,
        Complementar,
        Terceiros,
        Modelo01,
        Servico,
        Representante,
        RemessaIndustrializacao,
        Industrializacao,
        Entrada  // a return received from a customer, on an invoice the company issues itself
    };
    struct Totais;
    struct Nota;
    Tipo sortearTipo();
    void gerarNota(const FilialDemo& filial, Tipo tipo, Dia emissao, int numero);
    void gerarItens(Nota& nota, Totais& totais);
    void itemProduto(Nota& nota, int item, Totais& totais);
    void itemMateria(Nota& nota, int item, Totais& totais);
    void informacoesComplementares(const Nota& nota);
    Contexto& ctx_;
    long long notas_;
    Insercao notasai_;
    Insercao itens_;
    Insercao pisCofins_;
    Insercao infCompl_;
    Insercao ajustes_;
    Insercao fretes_;
    int proximaSerie2_ = 501;
    int proximaServico_ = 1;
};

}  // namespace sped::demo
