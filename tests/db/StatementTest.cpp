/*
 * Exercises Statement and Cursor against the suite's database from DbTest. Each test makes its own
 * table with makeTable, begins a Transaction on con(), binds named parameters with set or setNull,
 * and then either calls execute, which returns the affected row count, or open, which returns a
 * Cursor read row by row with next. The tests pin down byte-exact text and blob round trips, NULL
 * reads, how parameters are found in SQL text, numeric scale and rounding, dates, column lookup,
 * and how cursors behave across reopens and fallback reads. Transactions stay uncommitted except
 * where a second transaction has to see the rows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestDatabase.h"

namespace sped::db::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Empty fixture: all setup comes from DbTest, so every test in this suite shares one database and
// differs only in table names.
class StatementTest : public DbTest {};

// Every byte 0x20-0xFF but DEL, in order.
std::string everyTextByte() {
    // Yields 223 bytes: 0x20..0xFF is 224 values, less DEL. Everything from 0x80 up is beyond
    // ASCII.
    std::string s;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F) s += static_cast<char>(b);
    return s;
}

// Columns in the database's WIN1252 and, as older ERP tables have them, in NONE.
TEST_F(StatementTest, SingleByteTextSurvivesUnchanged) {
    const std::string t = makeTable(
        "V varchar(300), B blob sub_type text, VN varchar(300) character set none, "
        "BN blob sub_type text character set none");
    const std::string bytes = everyTextByte();
    Transaction tx = con().begin();
    // :X appears four times, and the one set fills every position.
    Statement(con(), "insert into " + t + " values (:X, :X, :X, :X)").set("X", bytes).execute(tx);

    Statement read(con(), "select V, B, VN, BN from " + t);
    Cursor c = read.open(tx);
    ASSERT_TRUE(c.next());
    // The first check is through the client: each of the four columns reads back as the exact 223
    // bytes. The column name labels any failure.
    for (std::size_t col = 0; col < 4; ++col) EXPECT_EQ(c.getString(col), bytes) << c.columnName(col);

    // The engine holds the same bytes, not a copy converted there and back.
    Statement byteAt(con(),
                     "select ascii_val(substring(V from cast(:I as integer) for 1)), "
                     "ascii_val(substring(B from cast(:I as integer) for 1)), "
                     "ascii_val(substring(VN from cast(:I as integer) for 1)), "
                     "ascii_val(substring(BN from cast(:I as integer) for 1)) from " +
                         t);
    // One query per byte, with positions 1-based for SQL substring: i = 0 asks for position 1,
    // which must be 0x20 in all four columns.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        Cursor b = byteAt.set("I", static_cast<std::int64_t>(i + 1)).open(tx);
        ASSERT_TRUE(b.next());
        // The byte goes through unsigned char so that 0x80..0xFF compare as 128..255 instead of as
        // negative values of a signed char.
        const auto expected = static_cast<std::int64_t>(static_cast<unsigned char>(bytes[i]));
        for (std::size_t col = 0; col < 4; ++col)
            ASSERT_EQ(b.getInt(col), expected) << "column " << col << ", byte " << i;
    }
}

// Sub_type 0 is binary, so NUL and control bytes must round trip too. octet_length confirms that
// the engine stored all 256 and did not cut the value at the first zero byte.
TEST_F(StatementTest, BinaryBlobsKeepEveryByte) {
    const std::string t = makeTable("B blob sub_type 0");
    std::string bytes;
    for (int b = 0; b <= 0xFF; ++b) bytes += static_cast<char>(b);
    Transaction tx = con().begin();
    Statement(con(), "insert into " + t + " values (:B)").set("B", bytes).execute(tx);
    Statement read(con(), "select B, octet_length(B) from " + t);
    Cursor c = read.open(tx);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.getString(0), bytes);
    EXPECT_EQ(c.getInt(1), 256);
}

TEST_F(StatementTest, NullsReadAsNull) {
    const std::string t = makeTable(
        "I integer, N numeric(15,2), D double precision, V varchar(10), C char(3), B blob sub_type text, "
        "DT date, TS timestamp");
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " values (:I, :N, :D, :V, :C, :B, :DT, :TS)");
    // Both ways of binding NULL are used: an empty Value for these five and setNull for the rest.
    ins.set("I", Value{}).set("N", Value{}).set("D", Value{}).set("V", Value{}).set("C", Value{});
    ins.setNull("B").setNull("DT").setNull("TS");
    ins.execute(tx);

    Statement sel(con(), "select * from " + t);
    Cursor c = sel.open(tx);
    ASSERT_TRUE(c.next());
    ASSERT_EQ(c.columnCount(), 8u);
    for (std::size_t i = 0; i < c.columnCount(); ++i) {
        EXPECT_TRUE(c.isNull(i)) << c.columnName(i);
        // get returns the variant, and a NULL is its monostate alternative whatever the column
        // type.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(c.get(i))) << c.columnName(i);
    }
    // The opt accessors report NULL as nullopt. The plain getters below fall back to an empty or
    // zero value instead of throwing.
    EXPECT_FALSE(c.optString("V").has_value());
    EXPECT_FALSE(c.optInt(0).has_value());
    EXPECT_FALSE(c.optDouble(2).has_value());
    EXPECT_EQ(c.getString("B"), "");
    EXPECT_EQ(c.getInt("I"), 0);
    EXPECT_EQ(c.getDecimal("N").raw, 0);
    EXPECT_EQ(c.getDate("DT"), Dia{});
    EXPECT_FALSE(c.next());
}

TEST_F(StatementTest, QuotesAndSqlInValuesAreData) {
    const std::string t = makeTable("ID integer, V varchar(100), B blob sub_type text");
    // Each of these values would change the statement if spliced into SQL text. Bound as
    // parameters they must be stored and matched literally, and the value ":ID" must not be taken
    // for a parameter.
    const std::string nasty[] = {"O'Brien", "x'); delete from " + t + "; --", "' or '1'='1", ":ID", "\"A\" /* :B */"};
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " (ID, V, B) values (:ID, :V, :V)");
    for (std::size_t i = 0; i < std::size(nasty); ++i)
        ins.set("ID", static_cast<std::int64_t>(i)).set("V", nasty[i]).execute(tx);

    Statement sel(con(), "select V, B from " + t + " where V = :V");
    for (const std::string& v : nasty) {
        Cursor c = sel.set("V", v).open(tx);
        ASSERT_TRUE(c.next()) << v;
        EXPECT_EQ(c.getString(0), v);
        EXPECT_EQ(c.getString(1), v);
        EXPECT_FALSE(c.next());
    }
    // The count is still five, so the delete inside the second value never ran.
    EXPECT_EQ(scalarInt(con(), tx, "select count(*) from " + t), static_cast<std::int64_t>(std::size(nasty)));
}

TEST_F(StatementTest, LiteralsAndCommentsKeepTheirColons) {
    Transaction tx = con().begin(true);
    // Colons inside the string literal, the block comment and the line comment are not parameters;
    // only :SIM is.
    Statement s(con(), "select ':NAO' /* :NEM */, cast(:SIM as varchar(5)) from RDB$DATABASE -- :TAMPOUCO");
    EXPECT_THAT(s.parameterNames(), ElementsAre("SIM"));
    // Lowercase "sim" binds SIM, so parameter names match regardless of case.
    Cursor c = s.set("sim", std::string("ok")).open(tx);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.getString(0), ":NAO");
    EXPECT_EQ(c.getString(1), "ok");
}

TEST_F(StatementTest, RepeatedNameFillsEveryPosition) {
    const std::string t = makeTable("A integer, B integer");
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " values (:A, :B)");
    ins.set("A", std::int64_t{1}).set("B", std::int64_t{2}).execute(tx);
    ins.set("A", std::int64_t{2}).set("B", std::int64_t{2}).execute(tx);
    ins.set("A", std::int64_t{3}).set("B", std::int64_t{1}).execute(tx);

    Statement sel(con(), "select count(*) from " + t + " where A = :V or B = :V");
    // Two positions share one name: parameterCount counts positions, while parameterNames lists
    // each name once.
    EXPECT_EQ(sel.parameterCount(), 2u);
    EXPECT_THAT(sel.parameterNames(), ElementsAre("V"));
    // The counts come from the rows (1,2), (2,2) and (3,1): V = 1 matches rows 1 and 3, V = 2
    // matches rows 1 and 2, V = 3 matches row 3 alone, and V = 4 matches none.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{1, 2}, {2, 2}, {3, 1}, {4, 0}};
    for (const auto& [v, count] : cases) {
        Cursor c = sel.set("V", v).open(tx);
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.getInt(0), count) << "V = " << v;
    }
    // An unknown name throws, and so does a positional index of 2 on this two-position statement.
    EXPECT_THROW(sel.set("OUTRO", std::int64_t{1}), DbError);
    EXPECT_THROW(sel.set(2, std::int64_t{1}), DbError);
}

TEST_F(StatementTest, PreparedOnceExecutedManyTimes) {
    const std::string t = makeTable("ID integer, V varchar(20), B blob sub_type text");
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " values (:ID, :V, :B)");
    for (int i = 0; i < 50; ++i) {
        // Text lengths change from row to row, NULLs come and go.
        ins.set("ID", std::int64_t{i});
        // Every seventh V is NULL, and the other lengths cycle through 0..19. For example, i = 14
        // gives NULL and i = 15 gives 15 copies of 'p'. Reusing one prepared statement this way
        // checks that no part of one row's value carries into the next.
        ins.set("V", i % 7 == 0 ? Value{} : Value{std::string(static_cast<std::size_t>(i % 20), 'a' + i % 26)});
        // Every fifth B is NULL; the others are i * 97 bytes long, up to 4753 at i = 49.
        ins.set("B", i % 5 == 0 ? Value{} : Value{std::string(static_cast<std::size_t>(i * 97), 'z')});
        EXPECT_EQ(ins.execute(tx), 1);
    }
    Statement sel(con(), "select ID, V, B from " + t + " order by ID");
    Cursor c = sel.open(tx);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.getInt("ID"), i);
        EXPECT_EQ(c.isNull("V"), i % 7 == 0);
        if (i % 7) {
            EXPECT_EQ(c.getString("V"), std::string(static_cast<std::size_t>(i % 20), 'a' + i % 26));
        }
        EXPECT_EQ(c.isNull("B"), i % 5 == 0);
        if (i % 5) {
            EXPECT_EQ(c.getString("B"), std::string(static_cast<std::size_t>(i * 97), 'z'));
        }
    }
    EXPECT_FALSE(c.next());
    Statement upd(con(), "update " + t + " set V = 'x' where ID < :N");
    // The first update touches IDs 0..9. The second touches IDs 0..2, which the first already
    // changed, and they still count as affected.
    EXPECT_EQ(upd.set("N", std::int64_t{10}).execute(tx), 10);
    EXPECT_EQ(upd.set("N", std::int64_t{3}).execute(tx), 3);
}

TEST_F(StatementTest, NumericsKeepTheirScale) {
    const std::string t = makeTable("ID integer, N numeric(15,2), Q numeric(18,4), S smallint, D double precision");
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " values (:ID, :N, :Q, :S, :D)");
    struct Row {
        Value n, q;
        std::int64_t nRaw, qRaw;
    };
    // Each row gives N and Q in a different form, with the raw integer expected at scales 2 and 4.
    // Decimal{12345,3} is 12.345, which rounds to 12.35, raw 1235. Decimal{-5,5} is -0.00005,
    // which rounds away from zero to -0.0001, raw -1. The integers 7 and -7 become 700 and -70000.
    const Row rows[] = {
        {Decimal{123456, 2}, Decimal{-98765432109876, 4}, 123456, -98765432109876},
        {std::int64_t{7}, std::int64_t{-7}, 700, -70000},
        // Doubles round half away from zero as written: 2.675 is 2.68, not 2.67.
        {2.675, -0.00005, 268, -1},
        {Decimal{12345, 3}, Decimal{-5, 5}, 1235, -1},
        {std::string("42.10"), std::string("-0.1234"), 4210, -1234},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        ins.set("ID", static_cast<std::int64_t>(i)).set("N", rows[i].n).set("Q", rows[i].q);
        // -32768 is the lowest SMALLINT value; D gets 0.1 in every row.
        ins.set("S", std::int64_t{-32768}).set("D", 0.1).execute(tx);
    }
    Statement sel(con(), "select N, Q, S, D from " + t + " order by ID");
    Cursor c = sel.open(tx);
    for (const Row& r : rows) {
        ASSERT_TRUE(c.next());
        const Decimal n = c.getDecimal("N");
        EXPECT_EQ(n.raw, r.nRaw);
        EXPECT_EQ(n.scale, 2);
        EXPECT_EQ(c.getDecimal("Q").raw, r.qRaw);
        EXPECT_EQ(c.getDecimal("Q").scale, 4);
        // getDouble on a numeric gives raw / 10^scale, for example 1235 / 100 = 12.35.
        EXPECT_DOUBLE_EQ(c.getDouble("N"), static_cast<double>(r.nRaw) / 100);
        EXPECT_EQ(c.getInt("S"), -32768);
        EXPECT_DOUBLE_EQ(c.getDouble("D"), 0.1);
        // get yields a Decimal for a numeric column but an int64 for a smallint.
        EXPECT_TRUE(std::holds_alternative<Decimal>(c.get("N")));
        EXPECT_TRUE(std::holds_alternative<std::int64_t>(c.get("S")));
    }
    // Each of these binds must fail at execute: an out-of-range integer, text that is no number,
    // and a date.
    EXPECT_THROW(ins.set("S", std::int64_t{40000}).execute(tx), DbError);  // beyond SMALLINT
    EXPECT_THROW(ins.set("S", std::string("abc")).execute(tx), DbError);
    EXPECT_THROW(ins.set("S", FazerDia(2024, 1, 1)).execute(tx), DbError);
}

TEST_F(StatementTest, DatesAndTimestamps) {
    const std::string t = makeTable("ID integer, D date, TS timestamp");
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " values (:ID, :D, :TS)");
    // Dates spread far apart, including a leap day.
    const Dia days[] = {FazerDia(1858, 11, 17), FazerDia(1899, 12, 31), FazerDia(1970, 1, 1), FazerDia(2024, 2, 29),
                        FazerDia(2099, 12, 31)};
    for (std::size_t i = 0; i < std::size(days); ++i) {
        ins.set("ID", static_cast<std::int64_t>(i)).set("D", days[i]);
        // The last argument is i * 111, so the five rows use 0, 111, 222, 333 and 444.
        ins.set("TS", FazerDataHora(days[i], 23, 59, 58, static_cast<int>(i * 111))).execute(tx);
    }
    Statement sel(con(), "select D, TS, extract(year from D) as Y from " + t + " order by ID");
    Cursor c = sel.open(tx);
    for (std::size_t i = 0; i < std::size(days); ++i) {
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.getDate("D"), days[i]);
        EXPECT_EQ(c.getTimestamp("TS"), FazerDataHora(days[i], 23, 59, 58, static_cast<int>(i * 111)));
        // getDate on a timestamp column yields only its day.
        EXPECT_EQ(c.getDate("TS"), days[i]);
        EXPECT_EQ(c.getInt("Y"), static_cast<int>(std::chrono::year_month_day{days[i]}.year()));
    }
    // A text date is parsed by the engine; a timestamp into a DATE keeps the day.
    Statement count(con(), "select count(*) from " + t + " where D = :D");
    for (const Value& v : {Value{std::string("2024-02-29")}, Value{FazerDataHora(FazerDia(2024, 2, 29), 13)}}) {
        Cursor n = count.set("D", v).open(tx);
        ASSERT_TRUE(n.next());
        EXPECT_EQ(n.getInt(0), 1);
    }
}

TEST_F(StatementTest, CharKeepsItsPadding) {
    const std::string t = makeTable("C char(5), V varchar(5)");
    Transaction tx = con().begin();
    Statement(con(), "insert into " + t + " values (:C, :C)").set("C", std::string("ab")).execute(tx);
    // The unpadded 'ab' still matches the stored CHAR value.
    Statement sel(con(), "select C, V from " + t + " where C = :C");
    Cursor c = sel.set("C", std::string("ab")).open(tx);
    ASSERT_TRUE(c.next());
    // CHAR reads back padded with spaces to its declared length of five; VARCHAR reads back
    // without padding.
    EXPECT_EQ(c.getString("C"), "ab   ");
    EXPECT_EQ(c.getString("V"), "ab");
}

// Text BLOBs around every size limit: the VARCHAR in the message, the
// largest VARCHAR, and far beyond. One cursor reads them all, small ones first.
TEST_F(StatementTest, TextBlobsOfAnyLength) {
    const std::string t = makeTable("ID integer, B blob sub_type text, B2 blob sub_type text");
    // B2 is one byte shorter than B in each row, so each row holds values on both sides of a
    // limit, for example 8192 and 8191. The final 3 makes the cursor read a small row again after
    // the largest one, and order by ID keeps this order.
    const std::size_t sizes[] = {0, 1, 8191, 8192, 8193, 32765, 32766, 100000, 3};
    auto text = [](std::size_t n, char salt) {
        std::string s(n, ' ');
        // Values stay within 0x20..0xFE, because the offset mod 0xDF runs from 0 to 222. The salt
        // shifts the start so that B and B2 differ.
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(0x20 + (i * 7 + salt) % 0xDF);
        return s;
    };
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " values (:ID, :B, :B2)");
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        ins.set("ID", static_cast<std::int64_t>(i)).set("B", text(sizes[i], 'a'));
        ins.set("B2", text(sizes[i] ? sizes[i] - 1 : 0, 'b')).execute(tx);
    }
    Statement sel(con(), "select ID, B, B2, octet_length(B) as L from " + t + " order by ID");
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reads with what the first learned
        Cursor c = sel.open(tx);
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            ASSERT_TRUE(c.next()) << i;
            EXPECT_EQ(c.getInt("L"), static_cast<std::int64_t>(sizes[i]));
            EXPECT_EQ(c.getString("B"), text(sizes[i], 'a')) << sizes[i];
            EXPECT_EQ(c.getString("B2"), text(sizes[i] ? sizes[i] - 1 : 0, 'b')) << sizes[i];
        }
        EXPECT_FALSE(c.next());
    }
    // A 100,000-byte value as a parameter of a query, too.
    Statement find(con(), "select ID from " + t + " where B = :B");
    Cursor f = find.set("B", text(100000, 'a')).open(tx);
    ASSERT_TRUE(f.next());
    // ID 7 is the row whose text came from sizes[7], the 100,000-byte one.
    EXPECT_EQ(f.getInt(0), 7);
}

// Reading falls back to IBlob when a text outgrows the message, which runs the
// query again; rows already handed out must not change under the caller.
TEST_F(StatementTest, FallbackRefusesRowsChangedMeanwhile) {
    const std::string t = makeTable("ID integer, B blob sub_type text");
    {
        Transaction tx = con().begin();
        Statement ins(con(), "insert into " + t + " values (:ID, :B)");
        ins.set("ID", std::int64_t{1}).set("B", std::string("um")).execute(tx);
        ins.set("ID", std::int64_t{2}).set("B", std::string(50000, 'x')).execute(tx);
        tx.commit();
    }
    // The reader begins only after the rows are committed, so it sees both of them.
    Transaction reader = con().begin(true);
    Statement sel(con(), "select ID, B from " + t + " order by ID");
    Cursor c = sel.open(reader);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.getString("B"), "um");
    {
        Transaction writer = con().begin();
        // This change is committed by another transaction while the cursor is still open and
        // before row 2 is fetched. Row 2's 50,000-byte text needs the fallback.
        Statement(con(), "update " + t + " set B = 'outro' where ID = 1").execute(writer);
        writer.commit();
    }
    try {
        // Fetching row 2 runs the query again, and row 1 no longer matches what was handed out, so
        // next must throw a DbError.
        c.next();
        FAIL() << "the changed row went unnoticed";
    } catch (const DbError& e) {
        EXPECT_THAT(e.what(), HasSubstr("mudaram"));
    }
}

TEST_F(StatementTest, ColumnsByNameOrAlias) {
    const std::string t = makeTable("NOME_FI varchar(10)");
    Transaction tx = con().begin();
    Statement(con(), "insert into " + t + " values ('x')").execute(tx);
    Statement sel(con(), "select f.NOME_FI, f.NOME_FI as Apelido from " + t + " f");
    Cursor c = sel.open(tx);
    ASSERT_TRUE(c.next());
    // Lookup ignores case for both column names and aliases, and the qualifier f is not part of
    // the name.
    EXPECT_EQ(c.columnIndex("nome_fi"), 0u);
    EXPECT_EQ(c.columnIndex("APELIDO"), 1u);
    EXPECT_TRUE(c.hasColumn("apelido"));
    EXPECT_FALSE(c.hasColumn("OUTRA"));
    EXPECT_THROW(c.columnIndex("OUTRA"), DbError);
    // Index 2 is out of range for two columns, and getDate on a varchar column is refused.
    EXPECT_THROW(c.getString(2), DbError);
    EXPECT_THROW(c.getDate(0), DbError);
}

TEST_F(StatementTest, CursorsOutliveTheirStatementAndAreReplacedOnReopen) {
    const std::string t = makeTable("A integer");
    Transaction tx = con().begin();
    Statement ins(con(), "insert into " + t + " values (:A)");
    for (std::int64_t a = 1; a <= 3; ++a) ins.set("A", a).execute(tx);

    // The temporary Statement is destroyed at the end of this line, yet the cursor still reads all
    // three rows: 1 + 2 + 3 = 6.
    Cursor c = Statement(con(), "select A from " + t + " order by A").open(tx);
    std::int64_t sum = 0;
    while (c.next()) sum += c.getInt(0);
    EXPECT_EQ(sum, 6);

    Statement sel(con(), "select A from " + t + " where A >= :A order by A");
    Cursor first = sel.set("A", std::int64_t{1}).open(tx);
    ASSERT_TRUE(first.next());  // left unfinished
    // Reopening the same statement replaces the cursor it opened before.
    Cursor second = sel.set("A", std::int64_t{2}).open(tx);
    ASSERT_TRUE(second.next());
    EXPECT_EQ(second.getInt(0), 2);
    EXPECT_FALSE(first.next());  // closed by the reopen
}

TEST_F(StatementTest, ExecuteProcedureReturnsOneRow) {
    // executeImmediate runs outside any Transaction, as makeTable does, so the procedure exists
    // before tx begins.
    con().executeImmediate(
        "create procedure DOBRO (A integer) returns (R integer, T varchar(10)) as begin R = A * 2; T = 'ok'; end");
    Transaction tx = con().begin();
    Statement p(con(), "execute procedure DOBRO(:A)");
    // open on an execute procedure gives a single row holding the output parameters, R = 21 * 2 =
    // 42 and T.
    Cursor c = p.set("A", std::int64_t{21}).open(tx);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.getInt("R"), 42);
    EXPECT_EQ(c.getString("T"), "ok");
    EXPECT_FALSE(c.next());
    // execute refuses a statement that returns rows.
    EXPECT_THROW(Statement(con(), "select 1 from RDB$DATABASE").execute(tx), DbError);
}

}  // namespace
}  // namespace sped::db::test
