#include "db/NamedParameters.h"

#include <gtest/gtest.h>

namespace sped::db {
namespace {

struct Case {
    const char* sql;
    const char* rewritten;
    std::vector<std::string> names;
    std::vector<std::vector<std::size_t>> where;
};

class NamedParametersCase : public ::testing::TestWithParam<Case> {};

TEST_P(NamedParametersCase, RewritesOnlyRealMarkers) {
    const Case& c = GetParam();
    const NamedParameters p = parseNamedParameters(c.sql);
    EXPECT_EQ(p.sql, c.rewritten);
    EXPECT_EQ(p.names, c.names);
    EXPECT_EQ(p.where, c.where);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NamedParametersCase,
    ::testing::Values(
        Case{"select * from T where A = :DATA_INI and B <= :data_fim",
             "select * from T where A = ? and B <= ?",
             {"DATA_INI", "DATA_FIM"},
             {{0}, {1}}},
        // The same name twice maps to both positions; names compare without case.
        Case{"where (:V is null or X = :v) and Y = :W",
             "where (? is null or X = ?) and Y = ?",
             {"V", "W"},
             {{0, 1}, {2}}},
        // Literals, quoted identifiers and comments keep their colons.
        Case{"select ':A', 'it''s :B', \"C:D\" from T where E = :E",
             "select ':A', 'it''s :B', \"C:D\" from T where E = ?",
             {"E"},
             {{0}}},
        Case{"select 1 -- :A here\nfrom T /* :B\n :C */ where D = :D",
             "select 1 -- :A here\nfrom T /* :B\n :C */ where D = ?",
             {"D"},
             {{0}}},
        Case{"select q'{x :A '}' from T where B = :B", "select q'{x :A '}' from T where B = ?", {"B"}, {{0}}},
        // Plain "?" markers count as positions too.
        Case{"insert into T values (?, :A, ?, :A)", "insert into T values (?, ?, ?, ?)", {"A"}, {{1, 3}}},
        // A colon not followed by a name stays.
        Case{"select a[1:2], ': ' from T", "select a[1:2], ': ' from T", {}, {}},
        Case{"where X = :NOME_FI_2$", "where X = ?", {"NOME_FI_2$"}, {{0}}},
        // An unterminated literal swallows the rest rather than inventing markers.
        Case{"select 'abc :X", "select 'abc :X", {}, {}}));

TEST(NamedParameters, FindIgnoresCase) {
    const NamedParameters p = parseNamedParameters("select :Cod_Item from T");
    EXPECT_EQ(p.find("COD_ITEM"), 0u);
    EXPECT_EQ(p.find("cod_item"), 0u);
    EXPECT_EQ(p.find("COD"), p.names.size());
}

}  // namespace
}  // namespace sped::db
