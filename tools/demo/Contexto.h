#pragma once
// What every part of the demo generator works with.
#include <string>
#include <vector>

#include "Aleatorio.h"
#include "Empresa.h"
#include "Insercao.h"
#include "db/Database.h"

namespace sped::demo {

struct Contexto {
    db::Connection& con;
    db::Transaction& tx;
    Aleatorio& rnd;
    Empresa& empresa;
};

// Inserts a handful of rows into one table.
inline void InserirLinhas(Contexto& ctx, const std::string& tabela, std::vector<Linha> linhas) {
    Insercao ins(ctx.con, tabela);
    for (auto& l : linhas) ins.inserir(ctx.tx, std::move(l));
    ins.concluir(ctx.tx);
}

}  // namespace sped::demo
