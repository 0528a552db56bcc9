/*
 * Checks BatchInsert, which collects rows and sends them to one table in blocks of a chosen size.
 * Each test makes a fresh table through the DbTest fixture and adds rows built by row().
 * expectRows then reads the table back in ID order and compares it against the same generator.
 * Failures must come as DbError naming the table and the row's position, and the rows before the
 * failing one must stay in the transaction. A disabled test times batched inserts against one-row
 * inserts and Statement::execute.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "TestDatabase.h"

namespace sped::db::test {
namespace {

using ::testing::HasSubstr;

class BatchInsertTest : public DbTest {};

// Shared by every test but Speed; OBS is a text BLOB, so each row carries blob data as well as
// scalar columns.
constexpr const char* kColumns =
    "ID integer not null primary key, TXT varchar(60), VALOR numeric(15,2), DIA date, OBS blob sub_type text";

// Deterministic row for an id: TXT is NULL when id % 11 == 0 and OBS is NULL when id % 13 == 0.
// VALOR is id*101 at scale 2 (id 3 gives 3.03) and DIA cycles over January 1 to 28. OBS has id %
// 300 characters, so id 300 (not a multiple of 13) stores an empty, non-NULL text.
std::vector<Value> row(std::int64_t id) {
    return {id, id % 11 == 0 ? Value{} : Value{"linha " + std::to_string(id) + " \xE7\xE3o"}, Decimal{id * 101, 2},
            FazerDia(2024, 1, 1 + static_cast<unsigned>(id % 28)),
            id % 13 == 0 ? Value{} : Value{std::string(static_cast<std::size_t>(id % 300), 'o')}};
}

// Passes only if the table holds exactly ids 1..count in order, each with row(id)'s values; the
// final next() catches any extra row.
void expectRows(Connection& con, Transaction& tx, const std::string& table, std::int64_t count) {
    Statement sel(con, "select ID, TXT, VALOR, DIA, OBS from " + table + " order by ID");
    Cursor c = sel.open(tx);
    for (std::int64_t id = 1; id <= count; ++id) {
        ASSERT_TRUE(c.next()) << id;
        const std::vector<Value> want = row(id);
        ASSERT_EQ(c.getInt(0), id);
        // index() is zero only for the default Value{} that row() uses for NULL, so this maps the
        // expected value to an optional string.
        EXPECT_EQ(c.optString(1), want[1].index() ? std::optional(std::get<std::string>(want[1])) : std::nullopt);
        // The column is numeric(15,2), so the scale is fixed and comparing the raw units is
        // enough.
        EXPECT_EQ(c.getDecimal(2).raw, id * 101);
        EXPECT_EQ(c.getDate(3), std::get<Dia>(want[3]));
        EXPECT_EQ(c.optString(4), want[4].index() ? std::optional(std::get<std::string>(want[4])) : std::nullopt);
    }
    EXPECT_FALSE(c.next());
}

TEST_F(BatchInsertTest, InsertsEveryRowWithItsValues) {
    const std::string t = makeTable(kColumns);
    Transaction tx = con().begin();
    BatchInsert batch(con(), t, {"ID", "TXT", "VALOR", "DIA", "OBS"}, 32);
    for (std::int64_t id = 1; id <= 1000; ++id) batch.add(tx, row(id));
    // After 1000 adds with blocks of 32, fewer than one block may still wait; flush must send them
    // and leave none.
    EXPECT_LT(batch.pending(), 32u);
    batch.flush(tx);
    EXPECT_EQ(batch.pending(), 0u);
    expectRows(con(), tx, t, 1000);
}

TEST_F(BatchInsertTest, ErrorNamesTableAndRowAndKeepsTheRowsBefore) {
    const std::string t = makeTable(kColumns);
    Transaction tx = con().begin();
    BatchInsert batch(con(), t, {"ID", "TXT", "VALOR", "DIA", "OBS"}, 16);
    try {
        // The 45th add reuses key 7, so its block of 16 (adds 33 to 48) fails on the primary key.
        // The message must say "linha 45", the add position, not the ID 7.
        for (std::int64_t id = 1; id <= 100; ++id) batch.add(tx, row(id == 45 ? 7 : id));  // 45 repeats a key
        batch.flush(tx);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_THAT(e.what(), HasSubstr(t));
        EXPECT_THAT(e.what(), HasSubstr("linha 45:"));
        EXPECT_THAT(e.what(), HasSubstr("PRIMARY"));
        EXPECT_EQ(e.location(), con().location());
    }
    // Rows 33 to 44 come from the same block as the failing row, yet they must be kept.
    expectRows(con(), tx, t, 44);
}

TEST_F(BatchInsertTest, ErrorInTheLastPartialBlockNamesTheRow) {
    const std::string t = makeTable(kColumns);
    Transaction tx = con().begin();
    BatchInsert batch(con(), t, {"ID", "TXT", "VALOR", "DIA", "OBS"}, 16);
    for (std::int64_t id = 1; id <= 20; ++id) batch.add(tx, row(id));
    try {
        // Embedded, the row goes in at once; on a server, with the flush.
        batch.add(tx, {std::int64_t{21}, std::string("x"), std::string("nao-numero"), Value{}, Value{}});
        batch.flush(tx);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_THAT(e.what(), HasSubstr("linha 21:"));
    }
    // After the failure nothing stays pending, so the failed block is not resent, while rows 17 to
    // 20 remain stored.
    EXPECT_EQ(batch.pending(), 0u);
    expectRows(con(), tx, t, 20);
}

TEST_F(BatchInsertTest, RejectsWrongRowsAndNames) {
    const std::string t = makeTable(kColumns);
    Transaction tx = con().begin();
    BatchInsert batch(con(), t, {"ID", "TXT"});
    // A row with fewer values than the batch has columns is refused.
    EXPECT_THROW(batch.add(tx, {std::int64_t{1}}), DbError);
    // Column and table names that are not plain identifiers are refused already in the
    // constructor.
    EXPECT_THROW(BatchInsert(con(), t, {"ID; drop table X"}), DbError);
    EXPECT_THROW(BatchInsert(con(), t + " x", {"ID"}), DbError);
}

// Not a test: prints how long 100,000 rows of about 70 bytes (with a text
// BLOB) take, batched, one row per call, and through Statement::execute.
// Run with --gtest_also_run_disabled_tests --gtest_filter=*Speed*.
TEST_F(BatchInsertTest, DISABLED_Speed) {
    constexpr std::int64_t kRows = 100000;
    auto rowOf = [](std::int64_t id) -> std::vector<Value> {
        return {id, "C" + std::to_string(id * 7919), Decimal{id * 13, 2},
                "|C170|" + std::to_string(id) + "|ITEM DE TESTE|1,000|UN|10,00|0,00|0|"};
    };
    auto seconds = [](auto since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    const char* columns = "ID integer, COD varchar(20), VALOR numeric(15,2), OBS blob sub_type text";
    double batched = 0, single = 0, statement = 0, reading = 0;
    // The same workload runs twice, with blocks of 32 and then 1, each in its own table and
    // committed transaction.
    for (std::size_t rowsPerCall : {std::size_t{32}, std::size_t{1}}) {
        const std::string t = makeTable(columns);
        Transaction tx = con().begin();
        const auto start = std::chrono::steady_clock::now();
        BatchInsert batch(con(), t, {"ID", "COD", "VALOR", "OBS"}, rowsPerCall);
        for (std::int64_t id = 1; id <= kRows; ++id) batch.add(tx, rowOf(id));
        batch.flush(tx);
        tx.commit();
        (rowsPerCall == 1 ? single : batched) = seconds(start);
        // Reading back is timed only once, after the batched run.
        if (rowsPerCall == 1) continue;
        Transaction rtx = con().begin(true);
        const auto readStart = std::chrono::steady_clock::now();
        Statement sel(con(), "select ID, COD, VALOR, OBS from " + t + " order by ID");
        Cursor c = sel.open(rtx);
        std::int64_t n = 0;
        while (c.next()) n += c.getString(3).empty() ? 0 : 1;
        reading = seconds(readStart);
        EXPECT_EQ(n, kRows);
    }
    {
        const std::string t = makeTable(columns);
        Transaction tx = con().begin();
        const auto start = std::chrono::steady_clock::now();
        // Baseline: one prepared statement with named parameters, executed once per row.
        Statement ins(con(), "insert into " + t + " values (:ID, :COD, :VALOR, :OBS)");
        for (std::int64_t id = 1; id <= kRows; ++id) {
            const auto r = rowOf(id);
            ins.set("ID", r[0]).set("COD", r[1]).set("VALOR", r[2]).set("OBS", r[3]).execute(tx);
        }
        tx.commit();
        statement = seconds(start);
    }
    // Both ratios are relative to the batched time, so 3.0x means three times slower than
    // BatchInsert.
    std::printf(
        "%s, %lld rows: BatchInsert %.2f s; one row per call %.2f s (%.1fx); Statement::execute %.2f s "
        "(%.1fx); reading them back %.2f s\n",
        con().isRemote() ? "server" : "embedded", static_cast<long long>(kRows), batched, single, single / batched,
        statement, statement / batched, reading);
}

}  // namespace
}  // namespace sped::db::test
