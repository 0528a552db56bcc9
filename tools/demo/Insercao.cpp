/*
 * Sends each row of one table to a batch that the first row opens and concluir flushes.
 */
#include "Insercao.h"

#include <fmt/format.h>

#include <stdexcept>

namespace sped::demo {

void Insercao::inserir(db::Transaction& tx, Linha linha) {
    // The first row fixes the column list; a later row naming other columns, or the same ones in
    // another order, throws logic_error.
    if (!lote_) {
        colunas_ = linha.colunas();
        lote_.emplace(con_, tabela_, std::vector<std::string>(colunas_.begin(), colunas_.end()));
    } else if (linha.colunas() != colunas_) {
        throw std::logic_error(fmt::format("Linha de {} com colunas diferentes das anteriores.", tabela_));
    }
    lote_->add(tx, std::move(linha.valores()));
    ++total_;
}

void Insercao::concluir(db::Transaction& tx) {
    if (lote_) lote_->flush(tx);
}

}  // namespace sped::demo
