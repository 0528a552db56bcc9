#pragma once
// Row-by-row filling of one table through db::BatchInsert, with the values
// named by column so that wide rows stay readable. Every row of a table must
// name the same columns in the same order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/Database.h"

namespace sped::demo {

// Exact amounts for NUMERIC columns.
inline db::Decimal Centavos(std::int64_t c) { return db::Decimal{c, 2}; }
inline db::Decimal DecimosMilesimos(std::int64_t v) { return db::Decimal{v, 4}; }

class Linha {
public:
    Linha& com(std::string_view coluna, db::Value valor) {
        colunas_.push_back(coluna);
        valores_.push_back(std::move(valor));
        return *this;
    }
    // Empty text is stored as NULL, as the ERP leaves unused columns.
    Linha& texto(std::string_view coluna, std::string_view valor) {
        return com(coluna, valor.empty() ? db::Value{} : db::Value{std::string(valor)});
    }
    const std::vector<std::string_view>& colunas() const { return colunas_; }
    std::vector<db::Value>& valores() { return valores_; }

private:
    std::vector<std::string_view> colunas_;
    std::vector<db::Value> valores_;
};

class Insercao {
public:
    Insercao(db::Connection& con, std::string tabela) : con_(con), tabela_(std::move(tabela)) {}
    void inserir(db::Transaction& tx, Linha linha);
    void concluir(db::Transaction& tx);
    std::int64_t total() const { return total_; }

private:
    db::Connection& con_;
    std::string tabela_;
    std::vector<std::string_view> colunas_;
    std::optional<db::BatchInsert> lote_;
    std::int64_t total_ = 0;
};

}  // namespace sped::demo
