#pragma once
// Reading wide rows in a given order without the engine sorting them whole.
#include <stdexcept>
#include <string>
#include <string_view>

namespace sped::db {

// `select` with its "(%s) S" replaced by `selecao`, a statement that gives
// the address (RDB$DB_KEY as LINHA) of each row to read, already in the
// wanted order. The engine then sorts a few bytes per row instead of every
// column of it (a wide row with its joins can take kilobytes in a sort), and
// `select` fetches each row by its address (join on RDB$DB_KEY = S.LINHA),
// driven by the sorted addresses, so the order holds. A reader that relies
// on the order should still check it.
inline std::string SqlOrdenadaPorEndereco(std::string_view select, std::string_view selecao) {
    constexpr std::string_view marca = "(%s) S";
    std::string s(select);
    const auto onde = s.find(marca);
    if (onde == std::string::npos) throw std::logic_error("SqlOrdenadaPorEndereco: \"(%s) S\" ausente");
    s.replace(onde + 1, 2, selecao);
    return s;
}

}  // namespace sped::db
