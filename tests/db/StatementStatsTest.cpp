/*
 * Checks statement statistics kept per SQL text: prepares, executions, fetched rows and seconds.
 * Collection is off until enableStatementStats(true), and figures are summed over every Statement
 * prepared with the same text. TearDown switches collection off and resets the figures, so no test
 * sees another's counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "TestDatabase.h"

namespace sped::db::test {
namespace {

class StatementStatsTest : public DbTest {
protected:
    void TearDown() override {
        enableStatementStats(false);
        resetStatementStats();
    }
};

// Returns a pointer into the given vector, so it stays valid only while that vector lives; the
// tests keep the snapshot in a local for that reason.
const StatementStats* find(const std::vector<StatementStats>& all, const std::string& sql) {
    auto it = std::find_if(all.begin(), all.end(), [&](const StatementStats& s) { return s.sql == sql; });
    return it == all.end() ? nullptr : &*it;
}

TEST_F(StatementStatsTest, OffByDefaultCountsNothing) {
    const std::string t = makeTable("ID integer");
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " (ID) values (:ID)");
    ins.set("ID", std::int64_t{1}).execute(tx);
    EXPECT_FALSE(statementStatsEnabled());
    EXPECT_EQ(find(statementStats(), ins.sql()), nullptr);
}

// Prepares, executions and rows per statement text, summed over every
// statement prepared with that text; a reset zeroes them.
TEST_F(StatementStatsTest, CountsPreparesExecutionsAndRowsPerText) {
    const std::string t = makeTable("ID integer");
    enableStatementStats(true);
    Transaction tx = con().begin();
    const std::string insert = "insert into " + t + " (ID) values (:ID)";
    Statement ins(con(), insert);
    // One prepare and five executions; an insert fetches nothing, so its row count stays 0.
    for (std::int64_t i = 1; i <= 5; ++i) ins.set("ID", i).execute(tx);
    const std::string select = "select ID from " + t + " where ID <= :N";
    // Preparing per loop gives two prepares of the select text; N=2 fetches 2 rows and N=3 fetches
    // 3, 5 in all.
    for (std::int64_t n : {2, 3}) {
        Statement sel(con(), select);  // prepared per use, as a look-up per item would
        Cursor c = sel.set("N", n).open(tx);
        while (c.next()) {
        }
    }
    auto all = statementStats();
    const StatementStats* i = find(all, insert);
    const StatementStats* s = find(all, select);
    ASSERT_NE(i, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(i->prepares, 1);
    EXPECT_EQ(i->executions, 5);
    EXPECT_EQ(i->rows, 0);
    EXPECT_EQ(s->prepares, 2);
    EXPECT_EQ(s->executions, 2);
    EXPECT_EQ(s->rows, 5);
    EXPECT_GT(i->seconds, 0.0);

    // A reset drops the entry entirely, rather than leaving it at zero.
    resetStatementStats();
    EXPECT_EQ(find(statementStats(), insert), nullptr);
    ins.set("ID", std::int64_t{6}).execute(tx);  // a statement prepared before the reset still counts
    all = statementStats();
    ASSERT_NE(find(all, insert), nullptr);
    // After the reset only this one execution counts, and no new prepare is recorded.
    EXPECT_EQ(find(all, insert)->executions, 1);
}

}  // namespace
}  // namespace sped::db::test
